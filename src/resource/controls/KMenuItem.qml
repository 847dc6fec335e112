import QtQuick 2.15
import QtQuick.Controls 2.15

// An entry of a KMenu.
MenuItem {
    id: control
    font.pixelSize: 12
    implicitHeight: 26
    opacity: enabled ? 1.0 : 0.4
}
