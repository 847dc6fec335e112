import QtQuick 2.15
import QtQuick.Layouts 1.15

// The frame of a step's parameter editor: `param` is the step's parameter
// text (JSON) coming in, `result` the text after an edit, `outSync` called
// after each edit. `values` holds the shown parameters; write() stores one
// of them and hands all of them on as text.
ColumnLayout {
    id: editor
    spacing: 4
    property string param: ""
    property string result: ""
    property var outSync: null
    // The program whose step is edited (the jump editor lists its rows).
    property var program: null
    property var values: ({})
    // Editors of steps without parameters hand on the empty object.
    property bool noParameters: false

    onParamChanged: {
        var o = {}
        if (param !== "") {
            try { o = JSON.parse(param) } catch (e) { o = {} }
            if (o === null || typeof o !== "object" || Array.isArray(o))
                o = {}
        }
        values = o
        result = noParameters ? "{}" : param
    }
    function value(key, fallback) {
        var v = values[key]
        return v === undefined || v === null ? fallback : String(v)
    }
    function write(key, text) {
        var o = {}
        for (var k in values)
            o[k] = String(values[k])
        o[key] = String(text)
        values = o
        result = JSON.stringify(o)
        if (outSync)
            outSync()
    }
}
