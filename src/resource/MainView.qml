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

    // A polyline ends on the dispatcher's reset (Esc): with enough points it
    // becomes an entity, otherwise it is dropped. The cache empties in every
    // operation.
    Connections {
        target: actionDispatch
        function onNotifyReset() {
            if (viewDispatch.currentOperation === "drawPolyline") {
                if (viewDispatch.cachePointsCount() > 4)
                    actionDispatch.drawEntity(viewDispatch.cachePoints)
                else
                    drawingView.notifyDrawInfo(qsTr("取消"))
            }
            viewDispatch.clearCachePoints()
        }
    }

    // ---- the context menu ----
    function contextMenuAllowed() {
        return !viewDispatch.readOnlyView && !actionDispatch.isHandVisioning && !userSetting.isBreakPointLocating
    }
    readonly property bool selecting: viewDispatch.currentOperation === "select"
    function openContextMenu(x, y) {
        // "次序" only while exactly one entity is selected in the select operation.
        var wantOrder = selecting && drawingView.selectedCount === 1
        var hasOrder = false
        for (var i = 0; i < contextMenu.count; ++i)
            if (contextMenu.menuAt(i) === orderSubMenu)
                hasOrder = true
        if (wantOrder && !hasOrder)
            contextMenu.addMenu(orderSubMenu)
        else if (!wantOrder && hasOrder)
            contextMenu.removeMenu(orderSubMenu)
        root.contextWorldPoint = drawingView.screenToWorld(Qt.point(x, y))
        contextMenu.popup(root, x, y)
    }
    // Where the context menu was opened, in drawing coordinates.
    property point contextWorldPoint: Qt.point(0, 0)
    KMenu {
        id: contextMenu
        objectName: "viewContextMenu"
        KMenuItem {
            objectName: "contextCancel"
            text: qsTr("取消")
            visible: !root.selecting
            onTriggered: {
                viewDispatch.currentOperation = "select"
                viewDispatch.clearCachePoints()
                drawingView.notifyUpdate()
            }
        }
        KMenuItem {
            objectName: "contextFinishPolyline"
            text: qsTr("确定")
            visible: viewDispatch.currentOperation === "drawPolyline"
            onTriggered: {
                actionDispatch.drawEntity(viewDispatch.cachePoints)
                viewDispatch.clearCachePoints()
            }
        }
        KMenuItem {
            objectName: "contextCopy"
            text: qsTr("复制")
            visible: root.selecting
            enabled: drawingView.selectedCount > 0
            onTriggered: actionDispatch.copyEntity()
        }
        KMenuItem {
            objectName: "contextCut"
            text: qsTr("剪切")
            visible: root.selecting
            enabled: drawingView.selectedCount > 0
            onTriggered: actionDispatch.cutEntitys()
        }
        KMenuItem {
            objectName: "contextPaste"
            text: qsTr("粘贴")
            visible: root.selecting
            enabled: actionDispatch.hasCopyData
            onTriggered: actionDispatch.toPasteEntitysState()
        }
        KMenuItem {
            objectName: "contextDelete"
            text: qsTr("删除")
            visible: root.selecting
            enabled: drawingView.selectedCount > 0
            onTriggered: actionDispatch.eraseSelected()
        }
        // The members of the one selected group in a sort order (sort
        // types 0 to 8).
        Instantiator {
            model: [qsTr("从左到右"), qsTr("从右到左"), qsTr("从小到大"), qsTr("从上到下"), qsTr("从下到上"),
                    qsTr("从大到小"), qsTr("从内到外"), qsTr("从外到内"), qsTr("局部最近")]
            onObjectAdded: contextMenu.addItem(object)
            onObjectRemoved: contextMenu.removeItem(object)
            delegate: KMenuItem {
                objectName: "contextSortGroup" + index
                text: modelData
                visible: root.selecting
                enabled: drawingView.selectedCount > 0
                onTriggered: actionDispatch.sortGroup(index)
            }
        }
        // Manual numbering goes on after the entity under the pointer.
        KMenuItem {
            objectName: "contextSortHere"
            text: qsTr("从此位置排序")
            visible: viewDispatch.currentOperation === "setEntityOrder"
            onTriggered: actionDispatch.sortAtThisPosition(root.contextWorldPoint)
        }
    }
    KMenu {
        id: orderSubMenu
        objectName: "contextOrderMenu"
        title: qsTr("次序")
        KMenuItem { text: qsTr("最前"); onTriggered: actionDispatch.orderToFirst() }
        KMenuItem { text: qsTr("最后"); onTriggered: actionDispatch.orderToLast() }
        KMenuItem { text: qsTr("向前"); onTriggered: actionDispatch.orderToFront() }
        KMenuItem { text: qsTr("向后"); onTriggered: actionDispatch.orderToBack() }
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
            if (mouse.button === Qt.RightButton && root.contextMenuAllowed())
                root.openContextMenu(mouse.x, mouse.y)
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
