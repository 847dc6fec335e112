import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The automation program editor: the program of the chosen platform, its
// step commands, the step list and the selected step's name and parameters.
KWindow {
    id: root
    objectName: "AutoPLCDialog"
    title: qsTr("多Y轴PLC编辑")
    width: 850
    height: 600

    readonly property var program: userSetting.currentPLCModel === 1 ? autoPlc2 : autoPlc
    readonly property bool locked: cutter.isRunning
    property bool insertAfter: true

    // The step menu's platform steps follow the shown program.
    function platformKeys() {
        return userSetting.currentPLCModel === 1
                ? ["切割X1Y2", "切割X2Y2", "等待Y1平台切割/裂片"]
                : ["切割X1Y1", "切割X2Y1", "等待Y2平台切割/裂片"]
    }
    function insert(key) {
        if (insertAfter)
            program.addBack(program.currentIndex, key)
        else
            program.addFront(program.currentIndex, key)
    }
    // The parameter editor of the selected step, made anew from its class
    // whenever another step is selected, the tab changes or the program is
    // replaced.
    function reloadEditor() {
        var i = program.currentIndex
        var cls = program.getClassName(i)
        paramEditor.source = ""
        paramEditor.editedRow = i
        paramEditor.source = cls === "" ? "" : "param/" + cls + ".qml"
    }
    function reloadUserName() {
        userNameField.text = program.getUserName(program.currentIndex)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        enabled: !root.locked

        RowLayout {
            TabBar {
                id: tabs
                objectName: "tabs"
                currentIndex: userSetting.currentPLCModel
                TabButton { objectName: "tabY1"; text: qsTr("Y1轴"); onClicked: userSetting.currentPLCModel = 0 }
                TabButton { objectName: "tabY2"; text: qsTr("Y2轴"); onClicked: userSetting.currentPLCModel = 1 }
            }
            Label { text: qsTr("当前编辑PLC") }
            ComboBox {
                objectName: "usedEntry"
                model: (autoPlcManager.names || []).map(function (name) { return KShownText.text(name) })
                currentIndex: autoPlcManager.currentUsedIndex
                onActivated: {
                    autoPlcManager.currentPLCToManager(autoPlcManager.currentUsedIndex)
                    autoPlcManager.manageToCurrentPLC(index)
                }
            }
            Label { text: qsTr("导入") }
            ComboBox {
                objectName: "importEntry"
                model: (autoPlcManager.names || []).map(function (name) { return KShownText.text(name) })
                onActivated: autoPlcManager.copyToCurrent(index)
            }
            Button {
                objectName: "copyPlatform"
                text: userSetting.currentPLCModel === 1 ? qsTr("复制Y1到Y2") : qsTr("复制Y2到Y1")
                onClicked: autoPlcManager.yCopyToY(userSetting.currentPLCModel === 1)
            }
        }

        RowLayout {
            Button { objectName: "addAfter"; text: qsTr("之后添加"); onClicked: { root.insertAfter = true; stepMenu.popup() } }
            Button { objectName: "addBefore"; text: qsTr("之前添加"); onClicked: { root.insertAfter = false; stepMenu.popup() } }
            Button { objectName: "toLeft"; text: qsTr("向左"); onClicked: program.toLeft(program.currentIndex) }
            Button { objectName: "toRight"; text: qsTr("向右"); onClicked: program.toRight(program.currentIndex) }
            Button { objectName: "toUp"; text: qsTr("向上"); onClicked: program.toUp(program.currentIndex) }
            Button { objectName: "toDown"; text: qsTr("向下"); onClicked: program.toDown(program.currentIndex) }
            Button { objectName: "erase"; text: qsTr("清除一步"); onClicked: program.erase(program.currentIndex) }
            Button { objectName: "eraseAll"; text: qsTr("清除所有"); onClicked: program.eraseAll() }
            Menu {
                id: stepMenu
                objectName: "stepMenu"
                Menu {
                    title: qsTr("轴运动")
                    MenuItem { text: qsTr("单轴运动"); onTriggered: root.insert("单轴运动") }
                    MenuItem { text: qsTr("单轴运动(不等待)"); onTriggered: root.insert("单轴运动(不等待)") }
                }
                MenuItem { text: qsTr("输出口控制"); onTriggered: root.insert("输出口控制") }
                MenuItem { text: qsTr("延时"); onTriggered: root.insert("延时") }
                Menu {
                    title: qsTr("输入口控制")
                    MenuItem { text: qsTr("等待多个输入"); onTriggered: root.insert("等待多个输入") }
                }
                MenuItem { text: qsTr(root.platformKeys()[0]); onTriggered: root.insert(root.platformKeys()[0]) }
                MenuItem { text: qsTr(root.platformKeys()[1]); onTriggered: root.insert(root.platformKeys()[1]) }
                MenuItem { text: qsTr(root.platformKeys()[2]); onTriggered: root.insert(root.platformKeys()[2]) }
                MenuItem { text: qsTr("循环"); onTriggered: root.insert("循环") }
                MenuItem { text: qsTr("跳转"); onTriggered: root.insert("跳转") }
                MenuItem { text: qsTr("打印字符"); onTriggered: root.insert("打印字符") }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: stepList
                objectName: "stepList"
                Layout.preferredWidth: root.width * 3 / 4
                Layout.fillHeight: true
                clip: true
                model: root.program
                delegate: Rectangle {
                    width: stepList.width
                    height: 20
                    color: index === root.program.currentIndex ? "#CCE8FF" : "transparent"
                    Row {
                        spacing: 4
                        Rectangle {
                            width: 28; height: 18; color: "lightblue"
                            Text { anchors.centerIn: parent; text: index }
                        }
                        Text {
                            text: (deepth < 20 ? "    ".repeat(Math.max(0, deepth)) : "")
                                  + (userName !== "" ? userName : name) + showParam
                            color: userName !== "" ? "blue" : "black"
                        }
                    }
                    MouseArea { anchors.fill: parent; onPressed: root.program.currentIndex = index }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.maximumWidth: root.width / 4
                clip: true
                Label { text: qsTr("系统名字: ") + root.program.getName(root.program.currentIndex) }
                RowLayout {
                    Label { text: qsTr("用户名字: ") }
                    TextField {
                        id: userNameField
                        objectName: "userName"
                        Layout.fillWidth: true
                        text: root.program.getUserName(root.program.currentIndex)
                        onTextEdited: root.program.setUserName(root.program.currentIndex, text)
                    }
                }
                Loader {
                    id: paramEditor
                    objectName: "paramEditor"
                    Layout.fillWidth: true
                    property int editedRow: -1
                    onLoaded: {
                        var row = editedRow
                        var shown = root.program
                        item.program = shown
                        item.param = shown.getEncode(row)
                        item.outSync = function() { shown.sync(row, paramEditor.item.result) }
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }

        Button {
            objectName: "save"
            text: qsTr("保存")
            onClicked: autoPlcManager.currentPLCToManager(autoPlcManager.currentUsedIndex)
        }
    }

    Connections {
        target: root.program
        function onCurrentIndexChanged() {
            root.reloadEditor()
            root.reloadUserName()
        }
        function onModelReset() {
            root.reloadEditor()
            root.reloadUserName()
        }
    }
    onProgramChanged: {
        reloadEditor()
        reloadUserName()
    }
    Component.onCompleted: reloadEditor()
}
