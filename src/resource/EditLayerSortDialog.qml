import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "图层排序": the order in which the layers are cut and the order within
// each layer. "确定" sorts the drawing layer by layer; "取消" gives the rows
// back as they were when the dialog opened.
KWindow {
    id: root
    objectName: "EditLayerSortDialog"
    title: qsTr("图层排序")
    width: 360
    height: 480

    // The layer sort types (0 to 8).
    readonly property var types: [qsTr("从左到右"), qsTr("从右到左"), qsTr("从小到大"), qsTr("从上到下"),
                                  qsTr("从下到上"), qsTr("从大到小"), qsTr("从内到外"), qsTr("从外到内"),
                                  qsTr("局部最近")]

    onOpenWindow: {
        layerSortModel.updateEntitysCount()
        layerSortModel.beginEdit()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        ListView {
            id: rows
            objectName: "layerRows"
            width: parent.width
            height: parent.height - 40
            clip: true
            model: layerSortModel
            currentIndex: layerSortModel.currentIndex
            delegate: Rectangle {
                id: row
                readonly property int rowIndex: index
                width: rows.width
                height: index > 0 ? 24 : 0
                // The mark layer is not cut: it stays in the first row.
                visible: index > 0
                color: index === layerSortModel.currentIndex ? "#CCE4F7" : "transparent"
                MouseArea {
                    anchors.fill: parent
                    onClicked: layerSortModel.currentIndex = index
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Text { width: 70; text: qsTr("工艺") + layerIndex; font.pixelSize: 12 }
                    Text { width: 60; text: entityCount; font.pixelSize: 12 }
                    KComboBox {
                        model: root.types
                        currentIndex: sortType
                        onActivated: layerSortModel.setSortType(row.rowIndex, currentIndex)
                    }
                }
            }
        }
        Row {
            spacing: 8
            KButton { objectName: "layerUp"; text: qsTr("上移"); onClicked: layerSortModel.toUp() }
            KButton { objectName: "layerDown"; text: qsTr("下移"); onClicked: layerSortModel.toDown() }
            KButton {
                objectName: "layerSortOk"
                text: qsTr("确定")
                onClicked: {
                    actionDispatch.layerSort()
                    root.closeWindow()
                }
            }
            KButton {
                objectName: "layerSortCancel"
                text: qsTr("取消")
                onClicked: {
                    layerSortModel.cancelEdit()
                    root.closeWindow()
                }
            }
        }
    }
}
