import QtQuick 2.15

// The place of the warning subsystem's handler in the main window.
Item {
    objectName: "warningHandler"
    Warnings { }
}
