import QtQuick 2.15

// A plain loader; the items it loads are kept for the life of the window.
Loader {
    asynchronous: false
}
