import QtQuick 2.15
import QtQuick.Controls 2.15

// An entry of a KMenu.
MenuItem {
    id: control
    font.pixelSize: 12
    implicitHeight: 26
    // A hidden entry takes no room in its menu.
    height: visible ? implicitHeight : 0
    opacity: enabled ? 1.0 : 0.4
}
