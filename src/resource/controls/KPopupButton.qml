import QtQuick 2.15

// A small button that opens its menu below it.
KButton {
    id: control
    property KMenu menu: null
    onClicked: if (menu) menu.popup(control, 0, control.height)
}
