import QtQuick 2.15

// A menu that is created the first time it is opened or asked for, and kept
// from then on. Its entries are declared inside it like those of a KMenu's
// component: KLazyMenu { KMenu { ... } }.
Loader {
    id: control
    active: false
    width: 0
    height: 0
    default property Component menuComponent
    sourceComponent: menuComponent

    // The menu, created now when it does not exist yet.
    function menu() {
        if (!active)
            active = true
        return item
    }
    // Opens the menu as KMenu.popup does.
    function popup(parentItem, x, y) {
        var m = menu()
        if (m)
            m.popup(parentItem, x, y)
    }
}
