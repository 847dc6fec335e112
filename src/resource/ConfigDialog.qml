import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource/config"
import "qrc:/src/resource/io"

// "系统设置": the pages of the machine configuration.
KWindow {
    id: root
    objectName: "ConfigDialog"
    title: qsTr("系统设置")
    width: 640
    height: 720

    property alias currentPage: pages.currentIndex

    // Shows the page of the given tab title.
    function showPage(title) {
        for (var i = 0; i < pages.count; ++i) {
            if (pages.itemAt(i).text === title)
                pages.currentIndex = i
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            TabBar {
                id: pages
                objectName: "configPages"
                Layout.fillWidth: true
                TabButton { objectName: "cardTab"; text: qsTr("板卡"); font.pixelSize: 12 }
                TabButton { objectName: "verticalityTab"; text: qsTr("垂直度矫正"); font.pixelSize: 12 }
                TabButton { objectName: "returnHomeTab"; text: qsTr("回原点"); font.pixelSize: 12 }
                TabButton { objectName: "wReturnHomeTab"; text: qsTr("W轴回原点"); font.pixelSize: 12 }
                TabButton { objectName: "ioTab"; text: qsTr("输入输出"); font.pixelSize: 12 }
            }
            KButton {
                objectName: "debugToolButton"
                text: qsTr("调机工具")
                onClicked: {
                    var d = mainWindow.dialog("MccDebugTool")
                    if (d)
                        d.openWindow()
                }
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: pages.currentIndex
            CardSettingPage { }
            VerticalityCorrectionPage { }
            ReturnHomeConfig { }
            WAxisReturnHomeConfig { }
            IOPages { }
        }
    }
}
