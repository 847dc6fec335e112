import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "切碎": chop lines that cut the scrap inside the selected closed contours
// into pieces, by spacing or by counts of lines in both directions. "确定"
// takes the fields and sets the break-up craft, "取消切碎" takes it off.
KWindow {
    id: root
    objectName: "CraftBreakUpDialog"
    title: qsTr("切碎")
    width: 420
    height: 230

    onOpenWindow: {
        identify.checked = userSetting.breakUpIsIdentityNegative
        mode.currentIndex = userSetting.breakUpIsUsePartCount ? 1 : 0
        spacingField.text = String(userSetting.breakUpSpacing)
        xCount.text = String(userSetting.breakUpXPartCount)
        yCount.text = String(userSetting.breakUpYPartCount)
        spacingField.lastValidText = spacingField.text
        xCount.lastValidText = xCount.text
        yCount.lastValidText = yCount.text
    }
    // Takes the fields; false (a field warns) when one holds no usable value.
    function take() {
        var byCount = mode.currentIndex === 1
        if (byCount) {
            if (!xCount.check() || !yCount.check())
                return false
        } else if (!spacingField.check()) {
            return false
        }
        userSetting.breakUpIsIdentityNegative = identify.checked
        userSetting.breakUpIsUsePartCount = byCount
        if (byCount) {
            userSetting.breakUpXPartCount = Math.round(Number(xCount.text))
            userSetting.breakUpYPartCount = Math.round(Number(yCount.text))
        } else {
            userSetting.breakUpSpacing = Number(spacingField.text)
        }
        return true
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6
        KCheckBox { id: identify; objectName: "identify"; text: qsTr("先区分内外模") }
        KComboBox {
            id: mode
            objectName: "mode"
            caption: qsTr("方式：")
            model: [qsTr("按切碎线间距"), qsTr("按切碎线数量")]
            boxWidth: 180
        }
        KRangeTextEdit {
            id: spacingField
            objectName: "spacing"
            caption: qsTr("切碎间距：")
            unit: "mm"
            visible: mode.currentIndex === 0
            minValue: 0.01
            maxValue: 100000
        }
        KRangeTextEdit {
            id: xCount
            objectName: "xCount"
            caption: qsTr("纬线数量：")
            visible: mode.currentIndex === 1
            minValue: 1
            maxValue: 1000
        }
        KRangeTextEdit {
            id: yCount
            objectName: "yCount"
            caption: qsTr("经线数量：")
            visible: mode.currentIndex === 1
            minValue: 1
            maxValue: 1000
        }
        Row {
            spacing: 8
            KButton {
                objectName: "applyButton"
                text: qsTr("确定")
                onClicked: {
                    if (!root.take())
                        return
                    actionDispatch.craftBreakUpSelected(true)
                    root.closeWindow()
                }
            }
            KButton {
                objectName: "removeButton"
                text: qsTr("取消切碎")
                onClicked: {
                    actionDispatch.craftBreakUpSelected(false)
                    root.closeWindow()
                }
            }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
