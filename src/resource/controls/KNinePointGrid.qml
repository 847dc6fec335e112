import QtQuick 2.15
import QtQuick.Controls 2.15

// The reference point of a transform: nine radio buttons in a 3 x 3 grid,
// read row by row from the top-left ("左上" 0 ... "中" 4 ... "右下" 8).
Grid {
    id: root
    columns: 3
    spacing: 2
    opacity: enabled ? 1.0 : 0.4

    property int type: 4
    readonly property var names: [qsTr("左上"), qsTr("上"), qsTr("右上"), qsTr("左"), qsTr("中"), qsTr("右"),
                                  qsTr("左下"), qsTr("下"), qsTr("右下")]

    ButtonGroup { id: group }
    Repeater {
        model: 9
        RadioButton {
            id: button
            objectName: "point" + index
            width: 64
            height: 22
            text: root.names[index]
            font.pixelSize: 12
            focusPolicy: Qt.NoFocus
            padding: 2
            ButtonGroup.group: group
            checked: root.type === index
            onToggled: if (checked) root.type = index
            indicator: Rectangle {
                x: button.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 7
                border.color: button.checked ? "#0078D4" : "#808080"
                Rectangle {
                    anchors.centerIn: parent
                    width: 6
                    height: 6
                    radius: 3
                    color: "#0078D4"
                    visible: button.checked
                }
            }
            contentItem: Text {
                leftPadding: 18
                text: button.text
                font: button.font
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
