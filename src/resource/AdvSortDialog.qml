import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "高级排序": the parts in one order, the contours inside each part in another.
KWindow {
    id: root
    objectName: "AdvSortDialog"
    title: qsTr("高级排序")
    width: 300
    height: 160

    // In the numbering of userSetting.advSortOutterType and advSortInnerType.
    readonly property var types: [qsTr("局部最近"), qsTr("从左到右"), qsTr("从右到左"), qsTr("从上到下"),
                                  qsTr("从下到上"), qsTr("从大到小"), qsTr("从内到外"), qsTr("从外到内")]

    onOpenWindow: {
        outer.currentIndex = Math.max(0, Math.min(types.length - 1, userSetting.advSortOutterType))
        inner.currentIndex = Math.max(0, Math.min(types.length - 1, userSetting.advSortInnerType))
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        KComboBox {
            id: outer
            objectName: "outerType"
            caption: qsTr("零件间排序：")
            model: root.types
            onActivated: userSetting.advSortOutterType = index
        }
        KComboBox {
            id: inner
            objectName: "innerType"
            caption: qsTr("零件内排序：")
            model: root.types
            onActivated: userSetting.advSortInnerType = index
        }
        Row {
            spacing: 8
            KButton {
                objectName: "advSortRun"
                text: qsTr("排序")
                onClicked: {
                    actionDispatch.advSort()
                    root.closeWindow()
                }
            }
            KButton { objectName: "advSortCancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
