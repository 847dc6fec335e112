import QtQuick 2.15
import QtQuick.Controls 2.15

// An entry of a KMenu. Its menu closes before the entry's action runs, so an
// action that asks a question (a modal window) does not leave the menu
// drawn behind it.
MenuItem {
    id: control
    font.pixelSize: 12
    implicitHeight: 26
    // A hidden entry takes no room in its menu.
    height: visible ? implicitHeight : 0
    opacity: enabled ? 1.0 : 0.4
    onTriggered: {
        if (control.menu && !control.subMenu)
            control.menu.close()
    }
}
