import QtQuick 2.15
import QtQuick.Controls 2.15

// A two-column table of speed and value pairs with editable cells. Entries
// outside 0..xMaxValue or 0..yMaxValue are not taken.
ListView {
    id: root
    clip: true
    property real xMaxValue: 1e9
    property real yMaxValue: 1e9

    signal cellEdited(int row, int column, real value)

    delegate: Row {
        spacing: 2
        KTextEdit {
            fieldWidth: root.width / 2 - 2
            text: model.x !== undefined ? String(model.x) : "0"
            onAccepted: {
                var v = Number(text)
                if (v >= 0 && v <= root.xMaxValue)
                    root.cellEdited(index, 0, v)
            }
        }
        KTextEdit {
            fieldWidth: root.width / 2 - 2
            text: model.y !== undefined ? String(model.y) : "0"
            onAccepted: {
                var v = Number(text)
                if (v >= 0 && v <= root.yMaxValue)
                    root.cellEdited(index, 1, v)
            }
        }
    }
}
