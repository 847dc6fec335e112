import QtQuick 2.15
import Varnex 1.0

// The drawing area: the view dispatcher (which takes every mouse action on
// the drawing) with the drawing view of the current document over it.
Rectangle {
    id: root
    objectName: "mainView"
    color: "black"
    clip: true

    // Both are published objects, placed into this area once.
    Component.onCompleted: {
        viewDispatch.parent = root
        viewDispatch.anchors.fill = root
        viewDispatch.z = 0
        drawingView.parent = root
        drawingView.anchors.fill = root
        drawingView.z = 1
        drawingView.visible = true
        drawingView.fitCutRange()
    }

    MouseArea {
        id: mouse
        objectName: "viewMouse"
        anchors.fill: parent
        z: 2
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
        onPositionChanged: viewDispatch.mouseMove(Qt.point(mouse.x, mouse.y), pressed)
        onPressed: viewDispatch.mousePress(Qt.point(mouse.x, mouse.y), mouse.button)
        onReleased: viewDispatch.mouseRelease(Qt.point(mouse.x, mouse.y))
        onDoubleClicked: viewDispatch.mouseDoubleClick(Qt.point(mouse.x, mouse.y), mouse.button)
        onWheel: {
            var at = Qt.point(wheel.x, wheel.y)
            if (wheel.angleDelta.y > 0)
                drawingView.zoomIn(at)
            else if (wheel.angleDelta.y < 0)
                drawingView.zoomOut(at)
        }
    }
}
