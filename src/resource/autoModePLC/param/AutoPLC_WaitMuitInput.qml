import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

ParamEditor {
    id: e
    function list(key) {
        var l = []
        try { l = JSON.parse(e.value(key, "[]")) } catch (x) { l = [] }
        return Array.isArray(l) ? l : []
    }
    readonly property var pins: list("waitInputs")
    readonly property var levels: list("waitAlwaysHighs")
    function store(p, l) {
        var o = {}
        for (var k in e.values)
            o[k] = String(e.values[k])
        o.waitInputs = JSON.stringify(p)
        o.waitAlwaysHighs = JSON.stringify(l)
        e.values = o
        e.result = JSON.stringify(o)
        if (e.outSync)
            e.outSync()
    }
    function setCount(n) {
        var p = pins.slice(0, n), l = []
        for (var i = 0; i < n; ++i)
            l.push(i < levels.length ? levels[i] === true || levels[i] === "true" : false)
        while (p.length < n)
            p.push(1)
        store(p, l)
    }
    ParamNumber {
        objectName: "count"
        Layout.fillWidth: true
        label: qsTr("数量")
        text: String(e.pins.length)
        minimum: 0
        maximum: 32
        onAccepted: e.setCount(parseInt(value, 10))
    }
    Repeater {
        model: e.pins.length
        GridLayout {
            readonly property int row: index
            columns: 2
            Label { text: qsTr("输入口") }
            ParamIOPicker {
                Layout.fillWidth: true
                objectName: "input" + index
                inputs: true
                number: parseInt(e.pins[row], 10) || 0
                onChosen: {
                    var p = e.pins.slice()
                    p[row] = number
                    e.store(p, e.levels.slice(0, p.length))
                }
            }
            Item { width: 1; height: 1 }
            ComboBox {
                objectName: "level" + index
                Layout.fillWidth: true
                model: [qsTr("常开"), qsTr("常闭")]
                currentIndex: e.levels[row] === true || e.levels[row] === "true" ? 1 : 0
                onActivated: {
                    var l = []
                    for (var i = 0; i < e.pins.length; ++i)
                        l.push(e.levels[i] === true || e.levels[i] === "true")
                    l[row] = currentIndex === 1
                    e.store(e.pins.slice(), l)
                }
            }
        }
    }
}
