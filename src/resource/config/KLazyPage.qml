import QtQuick 2.15

// A page of the platform configuration tool given as a component: shown
// exactly while the tool's current page is its caption, and created the
// first time it is shown.
Loader {
    id: root
    property string caption: ""
    readonly property bool current: userSetting.configCurrentTab === caption
    property bool built: false
    objectName: "lazy_" + caption
    visible: current
    active: built
    onCurrentChanged: if (current) built = true
    Component.onCompleted: if (current) built = true
}
