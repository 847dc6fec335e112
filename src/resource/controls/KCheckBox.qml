import QtQuick 2.15
import QtQuick.Controls 2.15

// A check box of the interface.
CheckBox {
    font.pixelSize: 12
    focusPolicy: Qt.NoFocus
}
