import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource/TransformLogic.js" as TransformLogic

// "阵列": copies the selection into rows and columns. The fields live in the
// settings: columns in regularArrayRowCount, rows in regularArrayColumnCount,
// column spacing in regularArrayRowDis, row spacing in regularArrayColumnDis.
KWindow {
    id: root
    objectName: "EditRegularArray"
    title: qsTr("矩形阵列")
    width: 330
    height: 270

    property alias rowsText: rowsEdit.text
    property alias rowDisText: rowDisEdit.text
    property alias colsText: colsEdit.text
    property alias colDisText: colDisEdit.text

    // A count field: a whole number from 1 to 100.
    function count(text) {
        var v = Math.round(TransformLogic.fieldValue(text))
        return Math.max(1, Math.min(100, v))
    }
    // A spacing field: -9999 to 9999.
    function spacing(text) {
        var v = TransformLogic.fieldValue(text)
        return Math.max(-9999, Math.min(9999, v))
    }
    function confirm() {
        userSetting.regularArrayColumnCount = count(rowsEdit.text)
        userSetting.regularArrayColumnDis = spacing(rowDisEdit.text)
        userSetting.regularArrayRowCount = count(colsEdit.text)
        userSetting.regularArrayRowDis = spacing(colDisEdit.text)
        userSetting.regularArraySpanType = spanType.currentIndex
        userSetting.regularArrayRowType = colDir.currentIndex
        userSetting.regularArrayColumnType = rowDir.currentIndex
        actionDispatch.regularArray(userSetting.regularArrayRowCount, userSetting.regularArrayColumnCount,
                                    userSetting.regularArrayRowDis, userSetting.regularArrayColumnDis,
                                    userSetting.regularArraySpanType, userSetting.regularArrayRowType,
                                    userSetting.regularArrayColumnType)
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        KTextEdit { id: rowsEdit; objectName: "rowsEdit"; caption: qsTr("行数"); text: userSetting.regularArrayColumnCount }
        KTextEdit { id: rowDisEdit; objectName: "rowDisEdit"; caption: qsTr("行距"); unit: "mm"; text: userSetting.regularArrayColumnDis }
        KTextEdit { id: colsEdit; objectName: "colsEdit"; caption: qsTr("列数"); text: userSetting.regularArrayRowCount }
        KTextEdit { id: colDisEdit; objectName: "colDisEdit"; caption: qsTr("列距"); unit: "mm"; text: userSetting.regularArrayRowDis }
        KComboBox {
            id: spanType
            objectName: "spanType"
            caption: qsTr("间距类型")
            model: [qsTr("间距"), qsTr("偏移")]
            currentIndex: userSetting.regularArraySpanType
        }
        Row {
            spacing: 10
            KComboBox {
                id: colDir
                objectName: "colDir"
                model: [qsTr("向左"), qsTr("向右")]
                currentIndex: userSetting.regularArrayRowType
            }
            KComboBox {
                id: rowDir
                objectName: "rowDir"
                model: [qsTr("向上"), qsTr("向下")]
                currentIndex: userSetting.regularArrayColumnType
            }
        }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
