import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0
import "qrc:/src/resource/io"

// The input and output picker's drop-down: every shown row has a label tall
// enough for its text (a row whose label the style's padding squeezed to no
// height draws nothing) and reads the number it stands for.
TestCase {
    id: test
    name: "IOPicker"
    when: windowShown
    width: 300
    height: 500

    Component { id: picker; KIOComboBox { x: 10; y: 10 } }

    function test_dropDownRowsShowTheirNumbers_data() {
        return [{ tag: "outputs", inputs: false }, { tag: "inputs", inputs: true }]
    }
    function test_dropDownRowsShowTheirNumbers(data) {
        var box = createTemporaryObject(picker, test, { inputs: data.inputs })
        verify(box)
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        var list = box.popup.contentItem
        verify(list.count > 1, "rows: " + list.count)
        var rows = list.contentItem.children
        var seen = 0
        for (var i = 0; i < rows.length; ++i) {
            var row = rows[i]
            if (row.text === undefined || !row.visible)
                continue
            ++seen
            var label = row.contentItem
            verify(label.height >= label.implicitHeight && label.height > 0,
                   "row " + row.text + ": label " + label.height + " of " + label.implicitHeight)
            compare(label.text, row.text)
        }
        verify(seen > 1)
        compare(rows[0].text !== undefined ? box.label(-1) : "", "不使用")
        box.popup.close()
    }
}
