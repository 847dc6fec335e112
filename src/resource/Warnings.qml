import QtQuick 2.15
import Varnex 1.0

// The warning monitor of the main window: an invisible item that attaches
// the monitor once (its work is done in C++).
KWarningsItem {
    objectName: "Warnings"
    visible: false
}
