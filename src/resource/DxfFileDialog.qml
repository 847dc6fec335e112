import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Qt.labs.folderlistmodel 2.15
import Varnex.Preview 1.0

// The open dialog: a file browser on the left, the preview of the file under
// the cursor on the right. finished(path) ends it; selectedFile is empty when
// the operator cancelled or closed it.
Window {
    id: root
    width: 1000
    height: 500
    minimumWidth: 1000
    maximumWidth: 1000
    minimumHeight: 500
    maximumHeight: 500
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    color: "#f0f0f0"

    // The folder shown. The browser and the path line follow it; the folder
    // model announces no change of its own folder, so nothing binds to that.
    property url folder
    property var nameFilters: []
    property string selectedFile: ""
    signal finished(string path)

    function patterns(filter) {
        var m = /\(([^)]*)\)/.exec(filter)
        return m ? m[1].split(" ") : ["*"]
    }
    function accept() {
        var current = list.currentIndex >= 0 && !folders.isFolder(list.currentIndex)
                ? folders.get(list.currentIndex, "filePath") : ""
        var file = dxfFileDialog.acceptedFile(dxfFileDialog.localPath(root.folder), nameEdit.text, current)
        if (file === "")
            return
        preview.showPreview(file)
        selectedFile = file
        finished(file)
    }
    function cancel() {
        selectedFile = ""
        finished("")
    }

    FolderListModel {
        id: folders
        folder: root.folder
        showDirsFirst: true
        showDotAndDotDot: false
        nameFilters: filterBox.currentIndex >= 0 && filterBox.currentIndex < root.nameFilters.length
                     ? root.patterns(root.nameFilters[filterBox.currentIndex]) : ["*"]
    }

    Item {
        id: browser
        x: 0; y: 0; width: 600; height: 500

        Row {
            id: pathRow
            x: 8; y: 6; spacing: 6
            Button {
                objectName: "upButton"
                text: "↑"
                width: 36
                onClicked: {
                    if (folders.parentFolder.toString() === "")
                        return // the top of the file system
                    root.folder = folders.parentFolder
                    list.currentIndex = -1
                }
            }
            Label {
                objectName: "folderLabel"
                width: 540
                height: 36
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideLeft
                text: dxfFileDialog.localPath(root.folder)
            }
        }

        Rectangle {
            x: 8; y: 48; width: 584; height: 360
            border.color: "#a0a0a0"
            color: "white"
            ListView {
                id: list
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: folders
                currentIndex: -1
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    width: list.width
                    height: 24
                    color: ListView.isCurrentItem ? "#cce4f7" : "transparent"
                    // A drawn folder mark: no font on the machine is needed for it.
                    Rectangle {
                        visible: fileIsDir
                        x: 6; y: 8; width: 16; height: 11
                        radius: 1
                        color: "#e8c15a"
                        border.color: "#b08a30"
                        Rectangle {
                            x: 0; y: -3; width: 7; height: 4
                            radius: 1
                            color: "#e8c15a"
                            border.color: "#b08a30"
                        }
                    }
                    Text {
                        x: fileIsDir ? 28 : 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: fileName
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            list.currentIndex = index
                            if (!fileIsDir) {
                                nameEdit.text = fileName
                                preview.showPreview(filePath)
                            }
                        }
                        onDoubleClicked: {
                            if (fileIsDir) {
                                root.folder = fileURL
                                list.currentIndex = -1
                            } else {
                                root.accept()
                            }
                        }
                    }
                }
            }
        }

        Label { x: 8; y: 420; width: 70; height: 30; verticalAlignment: Text.AlignVCenter; text: qsTr("文件名:") }
        TextField {
            id: nameEdit
            objectName: "fileNameEdit"
            x: 80; y: 418; width: 400; height: 32
            selectByMouse: true
            onAccepted: root.accept()
        }
        Button { x: 492; y: 418; width: 100; height: 32; text: qsTr("打开"); onClicked: root.accept() }
        Label { x: 8; y: 460; width: 70; height: 30; verticalAlignment: Text.AlignVCenter; text: qsTr("文件类型:") }
        ComboBox {
            id: filterBox
            x: 80; y: 458; width: 400; height: 32
            model: root.nameFilters
            onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
            Component.onCompleted: if (count > 0) currentIndex = 0
        }
        Button { x: 492; y: 458; width: 100; height: 32; text: qsTr("取消"); onClicked: root.cancel() }
    }

    Label {
        id: infoLabel
        objectName: "infoLabel"
        x: 610; y: 0; width: 290; height: 30
        verticalAlignment: Text.AlignVCenter
        text: preview.infoText
    }
    CheckBox {
        id: previewBox
        x: 900; y: 0; height: 30
        text: qsTr("开启预览")
        checked: preview.previewEnabled
        onToggled: preview.previewEnabled = checked
    }
    KDxfPreView {
        id: preview
        objectName: "preView"
        x: 600; y: 30; width: 400; height: 470
    }
    // The file under the cursor is read in the background; the browser
    // stays usable meanwhile.
    BusyIndicator {
        anchors.centerIn: preview
        running: preview.busy
        visible: running
    }

    onClosing: root.cancel()
}
