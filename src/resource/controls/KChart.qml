import QtQuick 2.15
import QtQuick.Controls 2.15

// The curve editor chart: the one curve view is placed into this area, the
// mouse over it goes to the view, and the point marker drags the point under
// the mouse within its neighbours.
Item {
    id: root
    property var view: typeof curseView !== "undefined" ? curseView : null
    property var model: typeof curseModel !== "undefined" ? curseModel : null
    property bool editable: true

    function place() {
        if (!root.view)
            return
        root.view.parent = root
        root.view.x = 0
        root.view.y = 0
        root.view.width = root.width
        root.view.height = root.height
        root.view.update()
    }
    onWidthChanged: place()
    onHeightChanged: place()
    onVisibleChanged: if (visible) place()
    Component.onCompleted: place()

    MouseArea {
        id: area
        objectName: "chartMouse"
        anchors.fill: parent
        z: 1
        enabled: root.editable
        hoverEnabled: true
        onPressed: if (root.view) root.view.mousePress(Qt.point(mouse.x, mouse.y))
        onPositionChanged: if (root.view) root.view.mouseMove(Qt.point(mouse.x, mouse.y), !!(mouse.buttons & Qt.LeftButton))
        onReleased: if (root.view) root.view.mouseRelease(Qt.point(mouse.x, mouse.y))
        onDoubleClicked: if (root.view) root.view.mouseDoubleClick(Qt.point(mouse.x, mouse.y))
    }

    ToolTip {
        objectName: "chartTip"
        parent: root
        x: root.view ? root.view.currentMousePos.x + 15 : 0
        y: root.view ? root.view.currentMousePos.y + 15 : 0
        visible: !!root.view && root.editable && root.view.mouseOnCurse && !root.view.mouseIsPressed
        text: (root.view ? root.view.tipToolStr : "") + "\n" + qsTr("双击删除或添加")
    }

    // The marker of the point under the mouse.
    Rectangle {
        id: marker
        objectName: "pointMarker"
        z: 2
        width: 14
        height: 14
        radius: 7
        color: "#800078D4"
        border.color: "#0078D4"
        visible: !!root.view && root.editable && root.view.mouseOnPoint
        Connections {
            target: root.view
            function onNotifyChangePoint(pos) {
                if (!markerMouse.pressed) {
                    marker.x = pos.x - marker.width / 2
                    marker.y = pos.y - marker.height / 2
                }
            }
        }
        MouseArea {
            id: markerMouse
            anchors.fill: parent
            property point pressAt
            onPressed: {
                pressAt = Qt.point(mouse.x, mouse.y)
                if (root.model)
                    root.model.currentIndex = root.view.currentIndex
                root.view.mouseIsPressed = true
            }
            onPositionChanged: {
                if (!pressed)
                    return
                var cx = marker.x + marker.width / 2 + mouse.x - pressAt.x
                var cy = marker.y + marker.height / 2 + mouse.y - pressAt.y
                var lx = root.view.screenXInLimit(cx)
                var ly = root.view.screenYInLimit(cy)
                if (lx !== 0)
                    cx = lx
                if (ly !== 0)
                    cy = ly
                marker.x = cx - marker.width / 2
                marker.y = cy - marker.height / 2
                var w = root.view.screenToWorld(Qt.point(cx, cy))
                root.model.actSetAt(root.view.currentIndex, w.x, w.y)
            }
            onReleased: {
                root.view.currentMousePos = Qt.point(marker.x + marker.width / 2, marker.y + marker.height / 2)
                root.view.mouseIsPressed = false
            }
            onDoubleClicked: {
                root.view.mouseOnPoint = false
                root.model.actDelete()
            }
        }
    }
}
