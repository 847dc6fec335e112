import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource"
import "qrc:/src/resource/config"
import "qrc:/src/resource/io"

// "平台配置工具": the machine configuration, one page per topic. The row of
// buttons at the top and the list on the left choose the page (the settings
// property configCurrentTab names it); "保存" writes the card configuration
// and saves the platform setup.
KWindow {
    id: root
    objectName: "ConfigDialog"
    title: qsTr("平台配置工具")
    width: 1100
    height: 720

    readonly property bool multiPlatform: userSetting.enableDoubleInterp || userSetting.isEnableDoublePlace
                                          || userSetting.isEnableDoubleX
    readonly property bool jobRunning: typeof cutter !== "undefined" && !!cutter && !!cutter.isRunning
    // The page list: entries beginning with "#" are section headings.
    readonly property var pageList: {
        var l = ["#" + qsTr("机械结构"), "机床", "板卡", "回原点设置", "#" + qsTr("控制设备"), "激光器", "调高器", "辅助气体",
                 "焦点控制", "#" + qsTr("输入输出"), "报警", "通用输入", "通用输出", "分区输出"]
        if (!multiPlatform)
            l.push("垂直度矫正")
        l.push("#" + qsTr("手持盒"), "无线手持盒", "视觉配置", "高级功能")
        if (multiPlatform)
            l.push("#" + qsTr("多平台多轴配置"), "双平台X机床", "双平台Y机床", "双平台Z机床", "双平台配置", "双平台激光配置")
        l.push("w轴回零参数", "#" + qsTr("用户配置"), "密码设置")
        return l
    }
    // The shown text of a page caption (captions stay the page keys).
    function pageText(caption) {
        var t = {
            "总览": qsTr("总览"), "机床": qsTr("机床"), "板卡": qsTr("板卡"), "回原点设置": qsTr("回原点设置"),
            "激光器": qsTr("激光器"), "调高器": qsTr("调高器"), "辅助气体": qsTr("辅助气体"), "焦点控制": qsTr("焦点控制"),
            "报警": qsTr("报警"), "IO列表": qsTr("IO列表"), "通用输入": qsTr("通用输入"), "通用输出": qsTr("通用输出"),
            "扩展IO": qsTr("扩展IO"), "分区输出": qsTr("分区输出"), "垂直度矫正": qsTr("垂直度矫正"),
            "无线手持盒": qsTr("无线手持盒"), "视觉配置": qsTr("视觉配置"), "高级功能": qsTr("高级功能"),
            "双平台X机床": qsTr("双平台X机床"), "双平台Y机床": qsTr("双平台Y机床"), "双平台Z机床": qsTr("双平台Z机床"),
            "双平台配置": qsTr("双平台配置"), "双平台激光配置": qsTr("双平台激光配置"), "w轴回零参数": qsTr("w轴回零参数"),
            "密码设置": qsTr("密码设置"), "调机工具": qsTr("调机工具"), "导入配置": qsTr("导入配置"),
            "导出配置": qsTr("导出配置"), "保存": qsTr("保存")
        }
        return t[caption] !== undefined ? t[caption] : caption
    }
    // Shows a page by its caption; the homing entries of the main window name
    // the homing pages by their short titles.
    function showPage(caption) {
        var aliases = {}
        aliases["回原点"] = "回原点设置"
        aliases[qsTr("回原点")] = "回原点设置"
        aliases["W轴回原点"] = "w轴回零参数"
        aliases[qsTr("W轴回原点")] = "w轴回零参数"
        userSetting.configCurrentTab = aliases[caption] !== undefined ? aliases[caption] : caption
    }
    function topButton(caption) {
        if (caption === "保存") {
            actionDispatch.setMccConfig()
            actionDispatch.saveSetup()
        } else if (caption === "调机工具") {
            var d = mainWindow.dialog("MccDebugTool")
            if (d)
                d.openWindow()
        } else if (caption === "导入配置") {
            actionDispatch.importPlatformConfig()
        } else if (caption === "导出配置") {
            actionDispatch.exportPlatformConfig()
        } else {
            showPage(caption)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 6
        // The top row; it wraps where the captions are longer than the window.
        Flow {
            objectName: "topButtons"
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: ["保存", "总览", "机床", "/", "回原点设置", "/", "激光器", "调高器", "辅助气体", "焦点控制", "/",
                        "报警", "IO列表", "通用输入", "通用输出", "扩展IO", "/", "调机工具", "导入配置", "导出配置"]
                delegate: Loader {
                    sourceComponent: modelData === "/" ? separator : topKey
                    property string caption: modelData
                    Component {
                        id: separator
                        Rectangle { width: 1; height: 26; color: "#B0B0B0" }
                    }
                    Component {
                        id: topKey
                        KButton {
                            objectName: "top_" + caption
                            width: Math.max(60, implicitContentWidth + 16)
                            text: root.pageText(caption)
                            checkable: false
                            highlighted: userSetting.configCurrentTab === caption
                            onClicked: root.topButton(caption)
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 6
            // The page list.
            ListView {
                id: list
                objectName: "pageList"
                // the Russian captions are the longest
                Layout.preferredWidth: userSetting.languageType === 2 ? 240 : 170
                Layout.fillHeight: true
                clip: true
                model: root.pageList
                delegate: Rectangle {
                    readonly property bool heading: modelData.charAt(0) === "#"
                    objectName: "list_" + modelData
                    width: list.width
                    height: 26
                    color: !heading && userSetting.configCurrentTab === modelData ? "#CCE4F7" : "transparent"
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: parent.heading ? 4 : 16
                        font.pixelSize: 12
                        font.bold: parent.heading
                        text: parent.heading ? modelData.substring(1) : root.pageText(modelData)
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !parent.heading
                        onClicked: root.showPage(modelData)
                    }
                }
            }
            Rectangle { Layout.fillHeight: true; width: 1; color: "#C9C9C9" }
            Item {
                id: pages
                objectName: "pages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                // Each page is built the first time it is shown.
                ConfigPages { anchors.fill: parent; tool: root }
                KLazyPage { anchors.fill: parent; caption: "板卡"; sourceComponent: Component { CardSettingPage { } } }
                KLazyPage {
                    anchors.fill: parent
                    caption: "垂直度矫正"
                    sourceComponent: Component { VerticalityCorrectionPage { } }
                }
                KLazyPage { anchors.fill: parent; caption: "回原点设置"; sourceComponent: Component { ReturnHomeConfig { } } }
                KLazyPage { anchors.fill: parent; caption: "IO列表"; sourceComponent: Component { IOPages { } } }
                KLazyPage {
                    anchors.fill: parent
                    caption: "w轴回零参数"
                    sourceComponent: Component { WAxisReturnHomeConfig { } }
                }
            }
        }
    }
}
