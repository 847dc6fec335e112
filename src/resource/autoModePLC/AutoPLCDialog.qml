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

    // The step menu's entries; the platform steps follow the shown program.
    function menuKeys() {
        var own = userSetting.currentPLCModel === 1
                ? ["切割X1Y2", "切割X2Y2", "等待Y1平台切割/裂片"]
                : ["切割X1Y1", "切割X2Y1", "等待Y2平台切割/裂片"]
        return ["单轴运动", "单轴运动(不等待)", "输出口控制", "延时", "等待多个输入"].concat(own)
                .concat(["循环", "跳转", "打印字符"])
    }
    function insert(key) {
        if (insertAfter)
            program.addBack(program.currentIndex, key)
        else
            program.addFront(program.currentIndex, key)
    }
    // The parameters of the selected step as rows of key and text.
    function paramRows() {
        var text = program.getEncode(program.currentIndex)
        if (text === "")
            return []
        var o = {}
        try { o = JSON.parse(text) } catch (e) { return [] }
        var rows = []
        for (var k in o)
            rows.push({ key: k, value: String(o[k]) })
        return rows
    }
    function writeParam(key, value) {
        var text = program.getEncode(program.currentIndex)
        var o = {}
        try { o = JSON.parse(text) } catch (e) { o = {} }
        o[key] = value
        program.sync(program.currentIndex, JSON.stringify(o))
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        enabled: !root.locked

        RowLayout {
            TabBar {
                id: tabs
                currentIndex: userSetting.currentPLCModel
                TabButton { objectName: "tabY1"; text: qsTr("Y1轴"); onClicked: userSetting.currentPLCModel = 0 }
                TabButton { objectName: "tabY2"; text: qsTr("Y2轴"); onClicked: userSetting.currentPLCModel = 1 }
            }
            Label { text: qsTr("当前编辑PLC") }
            ComboBox {
                objectName: "usedEntry"
                model: autoPlcManager.names
                currentIndex: autoPlcManager.currentUsedIndex
                onActivated: {
                    autoPlcManager.currentPLCToManager(autoPlcManager.currentUsedIndex)
                    autoPlcManager.manageToCurrentPLC(index)
                }
            }
            Label { text: qsTr("导入") }
            ComboBox {
                objectName: "importEntry"
                model: autoPlcManager.names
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
            Button { text: qsTr("向左"); onClicked: program.toLeft(program.currentIndex) }
            Button { text: qsTr("向右"); onClicked: program.toRight(program.currentIndex) }
            Button { text: qsTr("向上"); onClicked: program.toUp(program.currentIndex) }
            Button { text: qsTr("向下"); onClicked: program.toDown(program.currentIndex) }
            Button { text: qsTr("清除一步"); onClicked: program.erase(program.currentIndex) }
            Button { text: qsTr("清除所有"); onClicked: program.eraseAll() }
            Menu {
                id: stepMenu
                objectName: "stepMenu"
                Repeater {
                    model: root.menuKeys()
                    MenuItem { text: qsTr(modelData); onTriggered: root.insert(modelData) }
                }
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
                Label { text: qsTr("系统名字: ") + root.program.getName(root.program.currentIndex) }
                RowLayout {
                    Label { text: qsTr("用户名字: ") }
                    TextField {
                        id: userNameField
                        Layout.fillWidth: true
                        text: root.program.getUserName(root.program.currentIndex)
                        onTextEdited: root.program.setUserName(root.program.currentIndex, text)
                    }
                }
                Repeater {
                    id: params
                    model: root.paramRows()
                    RowLayout {
                        Label { text: modelData.key }
                        TextField {
                            Layout.fillWidth: true
                            text: modelData.value
                            onEditingFinished: root.writeParam(modelData.key, text)
                        }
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
            params.model = root.paramRows()
            userNameField.text = root.program.getUserName(root.program.currentIndex)
        }
        // A parameter set from elsewhere (or a reload) shows at once.
        function onDataChanged() { params.model = root.paramRows() }
        function onModelReset() { params.model = root.paramRows() }
    }
    onProgramChanged: params.model = paramRows()
}
