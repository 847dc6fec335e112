import QtQuick 2.15

// A top-area tool button that opens its menu below it.
KBasicButton {
    id: control
    property KMenu menu: null
    onClicked: if (menu) menu.popup(control, 0, control.height)
}
