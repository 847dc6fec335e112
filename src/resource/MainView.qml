import QtQuick 2.15
import Varnex 1.0

// The drawing area: the view dispatcher (which takes every mouse action on
// the drawing) with the drawing view of the current document over it; both
// are transparent and share one pixel space.
Rectangle {
    id: root
    objectName: "mainView"
    color: "black"
    clip: true

    // Until the operator first zooms or pans, every change of the area's size
    // fits it again: to the drawing when one is open, else to the cutting range.
    property bool userMoved: false

    // Both are published objects, placed into this area once.
    Component.onCompleted: {
        viewDispatch.parent = root
        viewDispatch.anchors.fill = root
        viewDispatch.fillColor = "transparent"
        viewDispatch.z = 0
        drawingView.parent = root
        drawingView.anchors.fill = root
        drawingView.fillColor = "transparent"
        drawingView.z = 1
        drawingView.visible = true
        fitStart()
    }
    onWidthChanged: fitStart()
    onHeightChanged: fitStart()

    function fitStart() {
        if (userMoved || width <= 0 || height <= 0)
            return
        drawingView.fitCutRange()
        drawingView.fitAll()
    }

    // The ruler values follow the zoom: one minor step between 4 and 40
    // pixels, at a round world length.
    function updateRuler() {
        var f = drawingView.factor
        if (!(f > 0))
            return
        var step = f
        while (step > 40)
            step /= 10
        while (step < 4)
            step *= 10
        drawingView.step = step
        drawingView.scaleStep = Math.round(step * 1000 / f)
        var o = drawingView.worldToScreen(Qt.point(0, 0))
        var t = 10 * step
        drawingView.startX = (o.x % t) - t
        drawingView.startY = (o.y % t) - t
        drawingView.offsetX = Math.round((drawingView.startX - o.x) / t)
        drawingView.offsetY = Math.round((drawingView.startY - o.y) / t)
    }

    // The view does not schedule its own repaint: every repaint request
    // repaints it, the dispatcher's overlay and the ruler values.
    Connections {
        target: drawingView
        function onNotifyUpdate() {
            drawingView.update()
            viewDispatch.update()
            root.updateRuler()
        }
    }
    Connections {
        target: slaveDrawingView
        ignoreUnknownSignals: true
        function onNotifyUpdate() { slaveDrawingView.update() }
    }

    MouseArea {
        id: graphicsMouse
        objectName: "viewMouse"
        anchors.fill: parent
        z: 2
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
        cursorShape: viewDispatch.cursorShape
        onPositionChanged: viewDispatch.mouseMove(Qt.point(mouse.x, mouse.y), false)
        onPressed: {
            root.userMoved = true
            viewDispatch.mousePress(Qt.point(mouse.x, mouse.y), mouse.button)
        }
        onReleased: viewDispatch.mouseRelease(Qt.point(mouse.x, mouse.y))
        onDoubleClicked: viewDispatch.mouseDoubleClick(Qt.point(mouse.x, mouse.y), mouse.button)
        onWheel: {
            root.userMoved = true
            var at = Qt.point(wheel.x, wheel.y)
            if (wheel.angleDelta.y < 0)
                drawingView.zoomOut(at)
            else
                drawingView.zoomIn(at)
        }
    }
}
