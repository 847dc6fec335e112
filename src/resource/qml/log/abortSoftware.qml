import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Varnex 1.0

// The About dialog: maker, control system and computer.
Window {
    id: root
    objectName: "aboutDialog"
    title: qsTr("关于Varnex")
    width: 650
    height: 690
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog
    modality: Qt.WindowModal
    visible: false

    signal openWindow()
    signal closeWindow()

    onOpenWindow: {
        show()
        raise()
        requestActivate()
    }
    onCloseWindow: close()
    onVisibleChanged: if (visible) verInfo.getAllinformation()

    // The record's text, or the settings' text of the same name when empty.
    // (a built-in default text shows in the operator's language)
    function pick(own, fallback) {
        var text = own !== undefined && own !== null && own.length > 0 ? own : fallback
        return text === undefined || text === null ? "" : KShownText.text(String(text))
    }

    component InfoRow: RowLayout {
        property alias label: labelText.text
        property alias value: valueText.text
        property alias valueName: valueText.objectName
        Layout.fillWidth: true
        spacing: 10
        Text {
            id: labelText
            Layout.preferredWidth: 110
            font.pixelSize: 13
            color: "#333333"
        }
        Text {
            id: valueText
            Layout.fillWidth: true
            font.pixelSize: 13
            wrapMode: Text.WrapAnywhere
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 90
            radius: 4
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#0078D4" }
                GradientStop { position: 1.0; color: "#3F51B5" }
            }
            Text {
                objectName: "softwareName"
                anchors.centerIn: parent
                text: root.pick(verInfo.softwareNameInfo, userSetting.softwareNameInfo)
                color: "white"
                font.pixelSize: 24
                font.bold: true
            }
        }

        GroupBox {
            title: qsTr("制造商")
            Layout.fillWidth: true
            ColumnLayout {
                anchors.fill: parent
                InfoRow { label: qsTr("公司名称:"); valueName: "companyValue"; value: root.pick(verInfo.companyNameInfo, userSetting.companyNameInfo) }
                InfoRow { label: qsTr("传真:"); valueName: "faxValue"; value: root.pick(verInfo.companyFaxInfo, userSetting.companyFaxInfo) }
                InfoRow { label: qsTr("技术支持:"); valueName: "supportValue"; value: root.pick(verInfo.technicalSupportInfo, userSetting.technicalSupportInfo) }
                InfoRow { label: qsTr("地址:"); valueName: "addressValue"; value: root.pick(verInfo.companyAddressInfo, userSetting.companyAddressInfo) }
            }
        }

        GroupBox {
            title: qsTr("数控系统")
            Layout.fillWidth: true
            ColumnLayout {
                anchors.fill: parent
                InfoRow { label: qsTr("ROM版本 :"); valueName: "romValue"; value: verInfo.romInfo }
                InfoRow { label: qsTr("板卡SN版本:"); valueName: "snValue"; value: verInfo.snInfo }
                InfoRow { label: qsTr("HW版本   :"); valueName: "hwValue"; value: verInfo.hwInfo }
                InfoRow { label: qsTr("MCCX版本 :"); valueName: "mccxValue"; value: verInfo.mccxInfo }
                InfoRow { label: qsTr("FPGA版本:"); valueName: "fpgaValue"; value: verInfo.fpgaInfo }
                InfoRow { label: qsTr("调高器版本 :"); valueName: "heightControllerValue"; value: verInfo.heightControllerVerInfo }
                InfoRow { label: qsTr("软件版本   :"); valueName: "releaseVersionValue"; value: verInfo.releaseVersion }
                InfoRow { label: qsTr("发布时间    :"); valueName: "releaseDateValue"; value: verInfo.releaseDate }
            }
        }

        GroupBox {
            title: qsTr("计算机")
            Layout.fillWidth: true
            ColumnLayout {
                anchors.fill: parent
                InfoRow { label: qsTr("系统名称:"); valueName: "systemNameValue"; value: verInfo.windowsInfo }
                InfoRow { label: qsTr("系统版本  :"); valueName: "systemVersionValue"; value: verInfo.processorRank }
                InfoRow { label: qsTr("系统内存:"); valueName: "memoryValue"; value: verInfo.memorySize }
                InfoRow { label: qsTr("CPU型号:"); valueName: "cpuValue"; value: verInfo.cpuInfo }
                InfoRow { label: qsTr("显卡版本:"); valueName: "graphicsValue"; value: verInfo.graphicsCardInfo }
            }
        }

        Item { Layout.fillHeight: true }
    }
}
