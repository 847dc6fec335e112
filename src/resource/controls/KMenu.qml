import QtQuick 2.15
import QtQuick.Controls 2.15

// A menu of the interface.
Menu {
    font.pixelSize: 12
}
