import QtQuick 2.15

// A top-area tool button with a menu: pressing the button runs its own
// action, pressing the arrow along its bottom edge opens the menu below it.
KBasicButton {
    id: control
    // a KMenu, or a KLazyMenu created when the arrow is first pressed
    property var menu: null

    function openMenu() {
        if (menu)
            menu.popup(control, 0, control.height)
    }

    Text {
        objectName: "menuArrow"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 1
        text: "▾"
        font.pixelSize: 11
        color: arrowArea.containsMouse ? "#0078D4" : "#404040"
    }
    MouseArea {
        id: arrowArea
        objectName: "menuArrowArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 14
        hoverEnabled: true
        onClicked: control.openMenu()
    }
}
