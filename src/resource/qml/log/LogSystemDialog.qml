import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Varnex 1.0

// The log window: the runs of the program as a month / day / run tree on the
// left, the rows of the chosen run on the right.
ApplicationWindow {
    id: root
    objectName: "logSystemDialog"
    title: qsTr("日志系统")
    width: 1100
    height: 680
    minimumWidth: 800
    minimumHeight: 480
    flags: Qt.Dialog
    visible: false

    signal openWindow()
    signal closeWindow()

    readonly property bool busy: logRecord.queryState === 1
    readonly property var typeColors: ["green", "black", "blue", "red"]
    readonly property var typeMarks: [qsTr("绘"), qsTr("信"), qsTr("警"), qsTr("异")]

    onOpenWindow: {
        show()
        raise()
        requestActivate()
    }
    onCloseWindow: close()

    onVisibleChanged: {
        if (!visible)
            return
        logRecord.sync()
        var rows = logContentModel.rowCount()
        if (rows > 0) {
            logContentModel.currentIndex = rows - 1
            logContentModel.setSelectTimeStamp(rows - 1)
        }
    }
    // A running query keeps the window open.
    onClosing: function(close) {
        if (busy)
            close.accepted = false
    }

    function refresh() {
        logContentModel.querySQL()
    }
    function setType(flag, on) {
        logRecord[flag] = on
        if (!on)
            logRecord.allQuery = false
        refresh()
    }
    function showAll() {
        logRecord.drawQuery = true
        logRecord.infoQuery = true
        logRecord.warningQuery = true
        logRecord.debugQuery = true
        logRecord.allQuery = true
        refresh()
    }

    Shortcut {
        sequence: "Ctrl+Shift+S"
        enabled: !root.busy
        onActivated: logInformationModel.saveToFile()
    }

    menuBar: MenuBar {
        enabled: !root.busy
        Menu {
            title: qsTr("文件(F)")
            Action {
                objectName: "saveAction"
                text: qsTr("另存为(ctrl+shift+S)")
                onTriggered: logInformationModel.saveToFile()
            }
        }
        Menu {
            title: qsTr("查看(V)")
            Action {
                objectName: "refreshAction"
                text: qsTr("立即刷新")
                onTriggered: {
                    logRecord.sync()
                    root.refresh()
                }
            }
            MenuSeparator {}
            Action {
                objectName: "drawAction"
                text: qsTr("绘图")
                checkable: true
                checked: logRecord.drawQuery
                onTriggered: root.setType("drawQuery", checked)
            }
            Action {
                objectName: "infoAction"
                text: qsTr("信息")
                checkable: true
                checked: logRecord.infoQuery
                onTriggered: root.setType("infoQuery", checked)
            }
            Action {
                objectName: "warningAction"
                text: qsTr("报警")
                checkable: true
                checked: logRecord.warningQuery
                onTriggered: root.setType("warningQuery", checked)
            }
            Action {
                objectName: "abnormalAction"
                text: qsTr("异常")
                checkable: true
                checked: logRecord.debugQuery
                onTriggered: root.setType("debugQuery", checked)
            }
            Action {
                objectName: "allAction"
                text: qsTr("全部(Z)")
                // The mnemonic of the caption: Alt+Z; a plain Z is left to typing.
                shortcut: "Alt+Z"
                onTriggered: root.showAll()
            }
        }
    }

    SplitView {
        anchors.fill: parent
        enabled: !root.busy

        // Runs: month, day and run rows, indented by their kind.
        ListView {
            id: treeList
            objectName: "treeList"
            SplitView.preferredWidth: 230
            SplitView.minimumWidth: 160
            clip: true
            model: logContentModel
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                width: ListView.view.width
                height: isVisible ? 26 : 0
                visible: isVisible
                color: index === logContentModel.currentIndex && itemType === 2 ? "#D8E6F1" : "transparent"
                readonly property bool expanded: index + 1 < logContentModel.isVisibles.length
                                                 && logContentModel.isVisibles[index + 1]
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 6 + itemType * 16
                    text: (itemType < 2 ? (expanded ? "▾ " : "▸ ") : "") + date
                    font.pixelSize: 13
                    font.bold: itemType === 0
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (itemType < 2) {
                            logContentModel.flats(index, !expanded)
                        } else {
                            logContentModel.currentIndex = index
                            logContentModel.setSelectTimeStamp(index)
                        }
                    }
                }
            }
        }

        ColumnLayout {
            spacing: 0

            ListView {
                id: rowList
                objectName: "rowList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: logInformationModel
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    width: ListView.view.width
                    height: 22
                    color: index === logRecord.logSelectIndex ? "#D8E6F1" : "transparent"
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 6
                        spacing: 8
                        Text {
                            text: msgDate
                            font.pixelSize: 12
                            color: "#555555"
                        }
                        Rectangle {
                            width: 16
                            height: 16
                            radius: 8
                            color: root.typeColors[Math.max(0, Math.min(3, msgType))]
                            Text {
                                anchors.centerIn: parent
                                text: root.typeMarks[Math.max(0, Math.min(3, msgType))]
                                color: "white"
                                font.pixelSize: 10
                            }
                        }
                        Text {
                            // stored as the program wrote it, shown in the operator's language
                            text: KShownText.text(msgData || "")
                            font.pixelSize: 12
                            color: root.typeColors[Math.max(0, Math.min(3, msgType))]
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: {
                            logRecord.logSelectIndex = index
                            if (mouse.button === Qt.RightButton)
                                rowMenu.popup()
                        }
                    }
                }
                Menu {
                    id: rowMenu
                    MenuItem {
                        text: qsTr("复制当前行")
                        onTriggered: logInformationModel.getCurrentSelectContentToClipboard(logRecord.logSelectIndex)
                    }
                    MenuItem {
                        text: qsTr("复制全部日志")
                        onTriggered: logInformationModel.getAllContentToClipboard()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 26
                color: "#F0F0F0"
                Text {
                    objectName: "statusText"
                    anchors.verticalCenter: parent.verticalCenter
                    x: 6
                    width: parent.width - 12
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    text: rowList.count >= 0 ? KShownText.text(logInformationModel.getCurSelContent(logRecord.logSelectIndex)) : ""
                }
            }
        }
    }

    // Progress of a running query; the window is disabled meanwhile.
    Rectangle {
        objectName: "queryProgressPane"
        visible: root.busy
        anchors.centerIn: parent
        width: 360
        height: 70
        color: "white"
        border.color: "#C9C9C9"
        radius: 3
        Column {
            anchors.centerIn: parent
            spacing: 6
            ProgressBar {
                width: 300
                from: 0
                to: 1
                value: logRecord.queryProgress
            }
            Text {
                objectName: "queryProgressText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: (logRecord.queryProgress * 100).toFixed(2) + "%"
            }
        }
    }
}
