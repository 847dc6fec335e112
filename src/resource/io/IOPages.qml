import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The IO pages of the configuration: the registry's inputs and outputs, the
// extension boards, the custom outputs, the input actions, the alarm
// inputs, the handwheel's keys and the split zones.
Item {
    id: root
    objectName: "IOPages"
    property alias currentPage: tabs.currentIndex

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        TabBar {
            id: tabs
            objectName: "ioTabs"
            Layout.fillWidth: true
            Repeater {
                model: [qsTr("输入口"), qsTr("输出口"), qsTr("扩展IO"), qsTr("自定义输出"), qsTr("自定义输入"), qsTr("报警"),
                        qsTr("无线手持盒"), qsTr("分区输出")]
                TabButton { text: modelData; font.pixelSize: 12 }
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex
            IOListPage { inputs: true }
            IOListPage { inputs: false }
            IOConfigList { }
            KOutputActionList { }
            KInputActionList { }
            KAlarmList { }
            HandwheelPage { }
            KSplitZoneControl { }
        }
    }
}
