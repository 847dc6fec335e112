import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "分区输出": the zone grid of the table, its counts, the drag of its
// boundaries and the output of each zone (right click).
Item {
    id: root
    objectName: "KSplitZoneControl"
    property point menuAt: Qt.point(0, 0)

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        RowLayout {
            CheckBox {
                text: qsTr("使用分区输出")
                checked: userSetting.isEnableSplitZoneOutput
                onToggled: userSetting.isEnableSplitZoneOutput = checked
            }
            CheckBox {
                text: qsTr("仅在切割时打开分区输出")
                checked: userSetting.isOnlyCutOpenSplitZoneOutput
                onToggled: userSetting.isOnlyCutOpenSplitZoneOutput = checked
            }
            CheckBox {
                text: qsTr("延时关闭输入口")
                checked: userSetting.isDelaySplitZoneOutput
                onToggled: userSetting.isDelaySplitZoneOutput = checked
            }
            TextField {
                implicitWidth: 60
                text: userSetting.delaySplitZoneOutputTimeMs
                validator: DoubleValidator { bottom: 0; top: 3600000 }
                onEditingFinished: userSetting.delaySplitZoneOutputTimeMs = parseFloat(text)
            }
            Text { text: qsTr("ms"); font.pixelSize: 12 }
        }
        RowLayout {
            SpinBox {
                objectName: "zoneRows"
                from: 1; to: 10
                value: splitZoneView.rowCount
                onValueModified: { splitZoneView.setRowColumn(value, splitZoneView.columnCount); splitZoneView.update() }
            }
            Text { text: qsTr("行"); font.pixelSize: 12 }
            SpinBox {
                objectName: "zoneColumns"
                from: 1; to: 10
                value: splitZoneView.columnCount
                onValueModified: { splitZoneView.setRowColumn(splitZoneView.rowCount, value); splitZoneView.update() }
            }
            Text { text: qsTr("列"); font.pixelSize: 12 }
        }
        Item {
            id: holder
            objectName: "zoneHolder"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Component.onCompleted: {
                splitZoneView.parent = holder
                splitZoneView.anchors.fill = holder
                splitZoneView.fillColor = "transparent"
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                hoverEnabled: true
                cursorShape: splitZoneView.currentCursor
                onPressed: {
                    if (mouse.button === Qt.RightButton) {
                        root.menuAt = Qt.point(mouse.x, mouse.y)
                        outputMenu.popup()
                        return
                    }
                    splitZoneView.mousePress(Qt.point(mouse.x, mouse.y))
                }
                onReleased: if (mouse.button === Qt.LeftButton) splitZoneView.mouseRelease(Qt.point(mouse.x, mouse.y))
                onPositionChanged: splitZoneView.mouseMove(Qt.point(mouse.x, mouse.y), pressedButtons & Qt.LeftButton)
                onDoubleClicked: splitZoneView.mouseDoubleClick(Qt.point(mouse.x, mouse.y))
            }
        }
        Text { font.pixelSize: 12; color: "gray"; text: qsTr("请先设置XY原点方向，与XY行程范围，再设置分区输出") }
        Text { font.pixelSize: 12; color: "gray"; text: qsTr("修改XY原点方向，XY行程范围，请检查分区输出") }
        Text { font.pixelSize: 12; color: "gray"; text: qsTr("设置完毕后，回原点时会统一坐标系") }
    }
    Menu {
        id: outputMenu
        objectName: "zoneOutputMenu"
        Instantiator {
            model: outputModel
            delegate: MenuItem {
                text: value < 0 ? qsTr("不使用") : qsTr("输出: ") + value
                onTriggered: splitZoneView.setOutput(root.menuAt.x, root.menuAt.y, value)
            }
            onObjectAdded: outputMenu.insertItem(index, object)
            onObjectRemoved: outputMenu.removeItem(object)
        }
    }
}
