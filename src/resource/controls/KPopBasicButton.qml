import QtQuick 2.15

// A top-area tool button that opens its menu below it.
KBasicButton {
    id: control
    // a KMenu, or a KLazyMenu created on the first click
    property var menu: null
    onClicked: if (menu) menu.popup(control, 0, control.height)
}
