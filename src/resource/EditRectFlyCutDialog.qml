import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "矩形飞切": the straight edges of the selection (the sides of a grid of
// rectangles) cut column by column in a serpentine order.
KWindow {
    id: root
    objectName: "EditRectFlyCutDialog"
    title: qsTr("矩形飞切")
    width: 320
    height: 180

    onOpenWindow: {
        startType.currentIndex = Math.max(0, Math.min(3, userSetting.rectFlyCutStartType))
        disTol.text = String(userSetting.rectFlyCutDisTol)
        joinTol.text = String(userSetting.rectFlyCutCornerJoinTol)
    }
    function apply() {
        userSetting.rectFlyCutStartType = startType.currentIndex
        // free text: the command refuses what its sweep cannot work with
        userSetting.rectFlyCutDisTol = Number(disTol.text)
        userSetting.rectFlyCutCornerJoinTol = Math.max(0.01, Math.min(999, Number(joinTol.text)))
        actionDispatch.lineFlyCut()
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KComboBox {
            id: startType
            objectName: "startType"
            caption: qsTr("类型")
            model: [qsTr("左上"), qsTr("右上"), qsTr("左下"), qsTr("右下")]
        }
        KTextEdit { id: disTol; objectName: "disTol"; caption: qsTr("允许距离偏差："); unit: "mm" }
        KTextEdit { id: joinTol; objectName: "joinTol"; caption: qsTr("光滑连接最大距离："); unit: "mm" }
        Row {
            spacing: 8
            KButton { objectName: "runButton"; text: qsTr("确定"); onClicked: root.apply() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
