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
        // The travelled path and the head, over the drawing.
        cutterView.parent = root
        cutterView.anchors.fill = root
        cutterView.fillColor = "transparent"
        cutterView.z = 2
        cutterView.visible = true
        fitStart()
    }

    // While a job runs the travelled path is painted every 20 ms; it follows zoom and pan.
    Timer {
        interval: 20
        repeat: true
        running: cutter.isRunning
        onTriggered: cutterView.notifyUpdate()
    }
    Connections {
        target: drawingView
        function onFactorChanged() { cutterView.update() }
        function onOffsetChanged() { cutterView.update() }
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
            root.repaintRulers()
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
               && !(userSetting.isUseAdminMode && userSetting.currentAdminMode === 0)
    }
    readonly property bool selecting: viewDispatch.currentOperation === "select"
    readonly property string operation: viewDispatch.currentOperation
    // The operation that "取消" ends, by its label.
    readonly property var cancelLabels: ({
        "drawLine": qsTr("画线"), "drawText": qsTr("文字"), "drawCircle": qsTr("画圆"), "drawPoint": qsTr("画点"),
        "drawArc": qsTr("画圆弧"), "drawEllipse": qsTr("画椭圆"), "drawPolyline": qsTr("画多段线"),
        "drawRect": qsTr("画矩形"), "drawRunway": qsTr("画跑道"), "measure": qsTr("测量"),
        "releaseAngle": qsTr("释放角"), "reverseAngle": qsTr("倒圆角"), "appointStartPoint": qsTr("加起点工艺"),
        "setEntityOrder": qsTr("设置图形顺序"), "manualMicojoint": qsTr("加微联工艺"),
        "appointCoolPoint": qsTr("加冷却点工艺"), "bridgeLink": qsTr("桥接"), "pasteEntitys": qsTr("粘贴图形"),
        "extendCurse": qsTr("延申曲线"), "trimCurse": qsTr("修剪曲线"), "drawStar": qsTr("画星星"),
        "separateCurse": qsTr("分割曲线")
    })
    readonly property string cancelText: qsTr("取消") + (cancelLabels[operation] !== undefined ? cancelLabels[operation] : "")
    // Circles, arcs and ellipses are drawn either way round.
    readonly property bool turning: operation === "drawCircle" || operation === "drawArc" || operation === "drawEllipse"
    // The context menu, created the first time it is asked for.
    function contextMenuItem() {
        return contextMenuLoader.menu()
    }
    function openContextMenu(x, y) {
        var contextMenu = contextMenuLoader.menu()
        // "次序" only while exactly one entity is selected in the select operation.
        var wantOrder = selecting && drawingView.selectedCount === 1
        var orderSubMenu = wantOrder ? orderSubMenuLoader.menu() : orderSubMenuLoader.item
        var orderAt = -1
        for (var i = 0; orderSubMenu && i < contextMenu.count; ++i)
            if (contextMenu.menuAt(i) === orderSubMenu)
                orderAt = i
        // taken out, not removed: removing a menu destroys it
        if (wantOrder && orderAt < 0)
            contextMenu.addMenu(orderSubMenu)
        else if (!wantOrder && orderAt >= 0)
            contextMenu.takeMenu(orderAt)
        root.contextWorldPoint = drawingView.screenToWorld(Qt.point(x, y))
        contextMenu.popup(root, x, y)
    }
    // Where the context menu was opened, in drawing coordinates.
    property point contextWorldPoint: Qt.point(0, 0)
    KLazyMenu {
        id: contextMenuLoader
        objectName: "contextMenuLoader"
        KMenu {
            id: contextMenu
            objectName: "viewContextMenu"
            KMenuItem {
                objectName: "contextCancel"
                text: root.cancelText
                visible: !root.selecting
                onTriggered: {
                    viewDispatch.currentOperation = "select"
                    viewDispatch.clearCachePoints()
                    drawingView.notifyUpdate()
                }
            }
            // Sends the head to the point under the mouse (not the snap marker's).
            KMenuItem {
                objectName: "contextMoveHere"
                text: qsTr("定位到此位置")
                visible: actionDispatch.canMoveToThis
                onTriggered: viewDispatch.moveXY_ToCurrentPos()
            }
            KMenuItem {
                objectName: "contextClockwise"
                text: qsTr("顺时针")
                visible: root.turning
                checkable: true
                checked: viewDispatch.cw
                onTriggered: {
                    viewDispatch.cw = true
                    checked = Qt.binding(function() { return viewDispatch.cw })
                }
            }
            KMenuItem {
                objectName: "contextCounterClockwise"
                text: qsTr("逆时针")
                visible: root.turning
                checkable: true
                checked: !viewDispatch.cw
                onTriggered: {
                    viewDispatch.cw = false
                    checked = Qt.binding(function() { return !viewDispatch.cw })
                }
            }
            KMenuItem {
                objectName: "contextStraight"
                text: qsTr("直线")
                visible: root.operation === "drawPolyline"
                checkable: true
                checked: !viewDispatch.arc
                onTriggered: {
                    viewDispatch.arc = false
                    checked = Qt.binding(function() { return !viewDispatch.arc })
                }
            }
            KMenuItem {
                objectName: "contextArcSegment"
                text: qsTr("圆弧")
                visible: root.operation === "drawPolyline"
                checkable: true
                checked: viewDispatch.arc
                onTriggered: {
                    viewDispatch.arc = true
                    checked = Qt.binding(function() { return viewDispatch.arc })
                }
            }
            KMenuItem {
                objectName: "contextFinishPolyline"
                text: qsTr("确定")
                visible: root.operation === "drawPolyline"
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
            // Vision: mark points, their group, the template bound to them and
            // the work origin from a mark under the camera.
            KMenu {
                objectName: "contextMarker"
                title: qsTr("标记Mark")
                enabled: root.selecting && drawingView.selectedCount > 0
                KMenuItem { objectName: "contextSetMarker"; text: qsTr("标记为mark点"); onTriggered: actionDispatch.setMarker(true) }
                KMenuItem { objectName: "contextClearMarker"; text: qsTr("取消标记为mark点"); onTriggered: actionDispatch.setMarker(false) }
            }
            KMenuItem {
                objectName: "contextClearVisionGroup"
                text: qsTr("取消分组")
                visible: root.selecting && userSetting.isEnableVision
                enabled: drawingView.selectedCount > 0 && !(cutter && cutter.isPaused)
                onTriggered: actionDispatch.selectVisionGroup(0)
            }
            KMenuItem {
                objectName: "contextBindTemplate"
                text: qsTr("视觉模板绑定到该mark点")
                visible: root.selecting && userSetting.isEnableVision
                enabled: drawingView.selectedCount > 0
                onTriggered: actionDispatch.bindEntityVisionModel()
            }
            KMenuItem {
                objectName: "contextUnbindTemplate"
                text: qsTr("取消视觉绑定模板")
                visible: root.selecting && userSetting.isEnableVision
                onTriggered: actionDispatch.cancleEntityVisionModel()
            }
            KMenuItem {
                objectName: "contextGetTemplate"
                text: qsTr("获取该mark点绑定的模板")
                visible: root.selecting && userSetting.isEnableVision
                enabled: drawingView.selectedCount === 1
                onTriggered: actionDispatch.getEntityVisionModel()
            }
            KMenu {
                objectName: "contextCutPreview"
                title: qsTr("切割预览")
                enabled: root.selecting && userSetting.isEnableVision
                KMenuItem { objectName: "contextCutPreviewShow"; text: qsTr("切割预览"); onTriggered: cutter.visionCutPre(root.contextWorldPoint, false) }
                KMenuItem { objectName: "contextCutPreviewCancel"; text: qsTr("取消切割预览"); onTriggered: cutter.visionCutPre(root.contextWorldPoint, true) }
            }
            KMenuItem {
                objectName: "contextCameraAtMark"
                text: qsTr("此时相机位于该mark点")
                visible: root.selecting && userSetting.isEnableVision
                enabled: drawingView.selectedCount === 1
                onTriggered: actionDispatch.setZeroForCameraInMark()
            }
            // The selected contours into the nesting lists.
            KMenu {
                id: nestPartSubMenu
                objectName: "contextNestParts"
                title: qsTr("添加到零件库")
                Instantiator {
                    model: 10
                    onObjectAdded: nestPartSubMenu.insertItem(index, object)
                    onObjectRemoved: nestPartSubMenu.removeItem(object)
                    delegate: KMenuItem {
                        objectName: "contextNestCount" + (index + 1)
                        text: qsTr("数量%1个").arg(index + 1)
                        onTriggered: {
                            nestComponmentModel.add(index + 1)
                            nestManager.isNestState = true
                            nestManager.currentNestModelIndex = 0
                        }
                    }
                }
                KMenuItem {
                    objectName: "contextNestInputCount"
                    text: qsTr("输入零件数量")
                    onTriggered: {
                        var d = mainWindow.dialog("nest/NestInputCountDialog")
                        if (d)
                            d.openWindow()
                    }
                }
            }
            KMenuItem {
                objectName: "contextNestSheet"
                text: qsTr("添加到板材库")
                onTriggered: {
                    nestBoardModel.add()
                    nestManager.isNestState = true
                    nestManager.currentNestModelIndex = 1
                }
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
            // The star's number of points.
            Instantiator {
                model: 8
                delegate: KMenuItem {
                    readonly property int points: index + 3
                    objectName: "contextStar" + points
                    text: points + qsTr("角星")
                    visible: root.operation === "drawStar"
                    checkable: true
                    checked: viewDispatch.starEdgeConunt === points
                    onTriggered: {
                        viewDispatch.starEdgeConunt = points
                        checked = Qt.binding(function() { return viewDispatch.starEdgeConunt === points })
                    }
                }
                onObjectAdded: contextMenu.addItem(object)
                onObjectRemoved: contextMenu.removeItem(object)
            }
        }
    }
    KLazyMenu {
        id: orderSubMenuLoader
        objectName: "orderSubMenuLoader"
        KMenu {
            id: orderSubMenu
            objectName: "contextOrderMenu"
            title: qsTr("次序")
            KMenuItem { text: qsTr("最前"); onTriggered: actionDispatch.orderToFirst() }
            KMenuItem { text: qsTr("最后"); onTriggered: actionDispatch.orderToLast() }
            KMenuItem { text: qsTr("向前"); onTriggered: actionDispatch.orderToFront() }
            KMenuItem { text: qsTr("向后"); onTriggered: actionDispatch.orderToBack() }
        }
    }

    // ---- the rulers ----
    // The ticks of a ruler of the given pixel length: a major tick every ten
    // minor steps, labelled with its world coordinate, a half tick at five.
    // The top ruler counts x to the right, the left one y upwards.
    function rulerTicks(length, horizontal) {
        var step = drawingView.step
        var t = 10 * step
        var ticks = []
        if (!(step > 0) || !isFinite(t) || !(length > 0))
            return ticks
        var start = horizontal ? drawingView.startX : drawingView.startY
        var first = horizontal ? drawingView.offsetX : drawingView.offsetY
        // At most one tick per pixel, whatever the values say.
        for (var k = 0; start + k * t <= length + t && k <= length / 4 + 2; ++k) {
            var base = start + k * t
            var value = drawingView.scaleStep * (horizontal ? k + first : -k - first) / 100
            ticks.push({ pos: base, size: 1, label: rulerLabel(value) })
            for (var m = 1; m < 10; ++m)
                ticks.push({ pos: base + m * step, size: m === 5 ? 0.5 : 0.25, label: "" })
        }
        return ticks
    }
    function rulerLabel(value) {
        var text = String(Number(value.toFixed(3)))
        return text === "-0" ? "0" : text
    }
    function paintRuler(canvas, horizontal) {
        var ctx = canvas.getContext("2d")
        var w = canvas.width
        var h = canvas.height
        var band = horizontal ? h : w
        ctx.reset()
        ctx.fillStyle = "#2A2A2A"
        ctx.fillRect(0, 0, w, h)
        ctx.strokeStyle = "#B0B0B0"
        ctx.fillStyle = "#D0D0D0"
        ctx.lineWidth = 1
        ctx.font = "10px sans-serif"
        var ticks = rulerTicks(horizontal ? w : h, horizontal)
        ctx.beginPath()
        for (var i = 0; i < ticks.length; ++i) {
            var p = Math.round(ticks[i].pos) + 0.5
            var len = band * ticks[i].size
            if (horizontal) {
                ctx.moveTo(p, h)
                ctx.lineTo(p, h - len)
            } else {
                ctx.moveTo(w, p)
                ctx.lineTo(w - len, p)
            }
        }
        ctx.stroke()
        for (var j = 0; j < ticks.length; ++j) {
            if (ticks[j].label === "")
                continue
            if (horizontal) {
                ctx.fillText(ticks[j].label, ticks[j].pos + 2, 10)
            } else {
                ctx.save()
                ctx.translate(10, ticks[j].pos - 2)
                ctx.rotate(-Math.PI / 2)
                ctx.fillText(ticks[j].label, 0, 0)
                ctx.restore()
            }
        }
        // the edge towards the drawing
        ctx.strokeStyle = "#606060"
        ctx.beginPath()
        if (horizontal) {
            ctx.moveTo(0, h - 0.5)
            ctx.lineTo(w, h - 0.5)
        } else {
            ctx.moveTo(w - 0.5, 0)
            ctx.lineTo(w - 0.5, h)
        }
        ctx.stroke()
    }
    function repaintRulers() {
        topRuler.requestPaint()
        leftRuler.requestPaint()
    }
    // Both rulers are laid out in the area's own pixels; the top one lies
    // over the left one's end in the corner.
    Canvas {
        id: leftRuler
        objectName: "leftRuler"
        visible: drawingView.showRuler
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: drawingView.rulerWidth
        z: 3
        onPaint: root.paintRuler(leftRuler, false)
        onHeightChanged: requestPaint()
    }
    Canvas {
        id: topRuler
        objectName: "topRuler"
        visible: drawingView.showRuler
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: drawingView.rulerWidth
        z: 3
        onPaint: root.paintRuler(topRuler, true)
        onWidthChanged: requestPaint()
    }

    // ---- the second drawing view ----
    // On a machine with a second gantry or platform the other document shows
    // in an inset: a left click makes it the current one (and the other X
    // axis the current axis), the middle button pans it, the wheel zooms it.
    readonly property bool hasSecondView: userSetting.isEnableDoubleX || userSetting.isEnableDoublePlace
                                          || userSetting.enableDoubleInterp
    function switchToSecondView() {
        // Not while a job runs on the current document.
        if (viewDispatch.readOnlyView)
            return false
        actionDispatch.switchDocument()
        userSetting.currentXAxisIndex = userSetting.currentXAxisIndex === 0 ? 1 : 0
        return true
    }
    Rectangle {
        id: secondView
        objectName: "secondView"
        visible: root.hasSecondView
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        width: Math.max(120, Math.round(root.width / 4))
        height: Math.max(90, Math.round(root.height / 4))
        z: 4
        color: "black"
        border.color: "#909090"
        clip: true

        Item {
            id: secondViewArea
            anchors.fill: parent
            anchors.margins: 1
        }
        Component.onCompleted: {
            slaveDrawingView.parent = secondViewArea
            slaveDrawingView.anchors.fill = secondViewArea
            slaveDrawingView.fillColor = "transparent"
            slaveDrawingView.visible = true
            fit()
        }
        function fit() {
            if (visible && secondViewArea.width > 0 && secondViewArea.height > 0)
                slaveDrawingView.fitCutRange()
        }
        onVisibleChanged: fit()
        // Fitted once the view itself has its new size.
        Connections {
            target: slaveDrawingView
            function onWidthChanged() { secondView.fit() }
            function onHeightChanged() { secondView.fit() }
        }

        MouseArea {
            id: secondViewMouse
            objectName: "secondViewMouse"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.MiddleButton
            property point last: Qt.point(0, 0)
            onPressed: last = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                if (mouse.buttons & Qt.MiddleButton) {
                    slaveDrawingView.move(Qt.point(mouse.x - last.x, mouse.y - last.y))
                    last = Qt.point(mouse.x, mouse.y)
                }
            }
            onClicked: {
                if (mouse.button === Qt.LeftButton)
                    root.switchToSecondView()
            }
            onWheel: {
                var at = Qt.point(wheel.x, wheel.y)
                if (wheel.angleDelta.y < 0)
                    slaveDrawingView.zoomOut(at)
                else
                    slaveDrawingView.zoomIn(at)
            }
        }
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
