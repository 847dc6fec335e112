import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// One page of the platform configuration tool: shown exactly while the
// tool's current page is its caption, and built the first time it is shown.
// A page whose editing object is not part of this program yet says why and
// keeps its fields disabled.
Item {
    id: root
    property string caption: ""
    property var fields: []
    // Why the page cannot edit (empty: it can).
    property string unavailableReason: ""
    // The shown title (the caption translated).
    property string title: caption
    signal fieldChanged(string key, var value)
    readonly property bool current: userSetting.configCurrentTab === caption
    // Set once the page has been shown; it stays built afterwards.
    property bool built: false
    visible: current
    objectName: "page_" + caption
    onCurrentChanged: if (current) built = true
    Component.onCompleted: if (current) built = true

    Loader {
        anchors.fill: parent
        active: root.built
        sourceComponent: ColumnLayout {
            spacing: 4
            Text {
                objectName: "pageTitle"
                text: root.title
                font.pixelSize: 15
                font.bold: true
                Layout.leftMargin: 10
                Layout.topMargin: 6
            }
            Text {
                objectName: "unavailableReason"
                visible: root.unavailableReason !== ""
                text: root.unavailableReason
                color: "#C00000"
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Layout.leftMargin: 10
            }
            KConfigForm {
                objectName: "form"
                fields: root.fields
                onFieldChanged: root.fieldChanged(key, value)
                enabled: root.unavailableReason === ""
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
