import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "圆弧飞切": the selected circles (and, with the fuzzy recognition, the
// polylines that are nearly circles) cut in runs with flights between them.
KWindow {
    id: root
    objectName: "EditCircleFlyCutDialog"
    title: qsTr("圆弧飞切")
    width: 340
    height: 300

    onOpenWindow: {
        maxSpacing.text = String(userSetting.circleFlyCutMaxSpacing)
        sortFirst.checked = userSetting.circleFlyCutIsSort
        sortType.currentIndex = Math.max(0, Math.min(5, userSetting.circleFlyCutSortType))
        fuzzy.checked = userSetting.circleFlyCutIsFuzzyRecog
        fuzzyTol.text = String(userSetting.circleFlyCutFuzzyRecogTol)
        safe.checked = userSetting.circleFlyCutIsDoSafe
        byPart.checked = userSetting.circleFlyCutIsDoCompoment
    }
    function apply() {
        userSetting.circleFlyCutMaxSpacing = Number(maxSpacing.text)
        userSetting.circleFlyCutIsSort = sortFirst.checked
        userSetting.circleFlyCutSortType = sortType.currentIndex
        userSetting.circleFlyCutIsFuzzyRecog = fuzzy.checked
        userSetting.circleFlyCutFuzzyRecogTol = Number(fuzzyTol.text)
        userSetting.circleFlyCutIsDoSafe = safe.checked
        userSetting.circleFlyCutIsDoCompoment = byPart.checked
        actionDispatch.circleFlyCut()
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6
        KTextEdit { id: maxSpacing; objectName: "maxSpacing"; caption: qsTr("飞行连接两圆最大间距"); unit: "mm" }
        KCheckBox { id: sortFirst; objectName: "sortFirst"; text: qsTr("圆弧先排序在飞切") }
        KComboBox {
            id: sortType
            objectName: "sortType"
            enabled: sortFirst.checked
            model: [qsTr("局部最短空移"), qsTr("从内到外"), qsTr("从左到右"), qsTr("从右到左"), qsTr("从上到下"),
                    qsTr("从下到上")]
        }
        KCheckBox { id: fuzzy; objectName: "fuzzy"; text: qsTr("模糊识别整圆") }
        KTextEdit { id: fuzzyTol; objectName: "fuzzyTol"; enabled: fuzzy.checked; caption: qsTr("识别偏差："); unit: "mm" }
        KCheckBox { id: safe; objectName: "safe"; text: qsTr("安全飞切") }
        KCheckBox { id: byPart; objectName: "byPart"; text: qsTr("按零件飞切") }
        Row {
            spacing: 8
            KButton { objectName: "runButton"; text: qsTr("确定"); onClicked: root.apply() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
