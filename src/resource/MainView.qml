import QtQuick 2.15
import Varnex 1.0

// The drawing area: the drawing view of the main document.
Rectangle {
    id: root
    objectName: "mainView"
    color: "black"
    clip: true

    // The view is a published object: it is placed into this area once.
    Component.onCompleted: {
        drawingView.parent = root
        drawingView.anchors.fill = root
        drawingView.visible = true
    }
}
