import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "跑道型飞切": the selected slots cut row by row in a serpentine order, each
// starting on one of its straight sides.
KWindow {
    id: root
    objectName: "EditRunwayFlyCutDialog"
    title: qsTr("跑道型飞切")
    width: 320
    height: 210

    onOpenWindow: {
        startType.currentIndex = Math.max(0, Math.min(3, userSetting.rectFlyCutStartType))
        disTol.text = String(userSetting.rectFlyCutDisTol)
        joinTol.text = String(userSetting.rectFlyCutCornerJoinTol)
        maxSpacing.text = String(userSetting.circleFlyCutMaxSpacing)
    }
    function apply() {
        userSetting.rectFlyCutStartType = startType.currentIndex
        userSetting.rectFlyCutDisTol = Math.max(0.01, Math.min(1000, Number(disTol.text)))
        userSetting.rectFlyCutCornerJoinTol = Math.max(0.01, Math.min(999, Number(joinTol.text)))
        userSetting.circleFlyCutMaxSpacing = Number(maxSpacing.text)
        actionDispatch.runwayFlyCut()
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
        KTextEdit { id: maxSpacing; objectName: "maxSpacing"; caption: qsTr("最大飞行线长度"); unit: "mm" }
        Row {
            spacing: 8
            KButton { objectName: "runButton"; text: qsTr("确定"); onClicked: root.apply() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
