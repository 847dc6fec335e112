import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "双Y轴参数": each feeding platform's work, load and unload points, and
// buttons that move the platform to one of them.
KWindow {
    id: root
    objectName: "DoublePlatFormDebug"
    title: qsTr("双Y轴参数")
    width: 420
    height: 330

    // A finite position from the text, or NaN.
    function position(text) {
        var t = String(text).trim()
        var v = t === "" ? NaN : Number(t)
        return isFinite(v) && Math.abs(v) <= 100000 ? v : NaN
    }
    function reload() {
        aLoad.text = String(userSetting.platformALoadPoint)
        aWork.text = String(userSetting.platformAWorkPoint)
        aUnload.text = String(userSetting.platformAUnLoadPoint)
        bLoad.text = String(userSetting.platformBLoadPoint)
        bWork.text = String(userSetting.platformBWorkPoint)
        bUnload.text = String(userSetting.platformBUnLoadPoint)
    }
    // Stores an accepted position; a text that is no position is put back.
    function store(field, name) {
        var v = position(field.text)
        if (!isNaN(v))
            userSetting[name] = v
        field.text = String(userSetting[name])
    }
    onOpenWindow: reload()
    Component.onCompleted: reload()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        Repeater {
            model: [qsTr("送料轴Y1"), qsTr("送料轴Y2")]
            KGroupBox {
                title: modelData
                Layout.fillWidth: true
                Row {
                    spacing: 6
                    KButton {
                        objectName: "toWork" + index
                        text: qsTr("工作点")
                        enabled: !cutter.isRunning
                        onClicked: cutter.toPlatformPoint(index, 0)
                    }
                    KButton {
                        objectName: "toLoad" + index
                        text: qsTr("上料点")
                        enabled: !cutter.isRunning
                        onClicked: cutter.toPlatformPoint(index, 1)
                    }
                    KButton {
                        objectName: "toUnload" + index
                        text: qsTr("下料点")
                        enabled: !cutter.isRunning
                        onClicked: cutter.toPlatformPoint(index, 2)
                    }
                }
            }
        }
        Row {
            spacing: 6
            KTextEdit { id: aLoad; objectName: "aLoad"; caption: qsTr("Y1上料点："); fieldWidth: 70; onAccepted: root.store(aLoad, "platformALoadPoint") }
            KTextEdit { id: aWork; objectName: "aWork"; caption: qsTr(" 工作点："); fieldWidth: 70; onAccepted: root.store(aWork, "platformAWorkPoint") }
            KTextEdit { id: aUnload; objectName: "aUnload"; caption: qsTr(" 下料点："); fieldWidth: 70; onAccepted: root.store(aUnload, "platformAUnLoadPoint") }
        }
        Row {
            spacing: 6
            KTextEdit { id: bLoad; objectName: "bLoad"; caption: qsTr("Y2上料点："); fieldWidth: 70; onAccepted: root.store(bLoad, "platformBLoadPoint") }
            KTextEdit { id: bWork; objectName: "bWork"; caption: qsTr(" 工作点："); fieldWidth: 70; onAccepted: root.store(bWork, "platformBWorkPoint") }
            KTextEdit { id: bUnload; objectName: "bUnload"; caption: qsTr(" 下料点："); fieldWidth: 70; onAccepted: root.store(bUnload, "platformBUnLoadPoint") }
        }
        Item { Layout.fillHeight: true }
        KButton {
            Layout.alignment: Qt.AlignRight
            objectName: "okButton"
            text: qsTr("确定")
            onClicked: root.closeWindow()
        }
    }
}
