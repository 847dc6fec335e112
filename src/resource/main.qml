import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Varnex 1.0

// The main window. Until its panels exist it is an empty frame that saves the
// components' state when it closes.
ApplicationWindow {
    id: mainWindow
    visible: true
    width: 1280
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    title: "Varnex"
    color: "#2b2f36"

    onClosing: deInit.deInit()
}
