import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource/io"

// The top area: the file, edit, selection and transform commands, the
// canvas tools and the sorts.
Rectangle {
    id: root
    objectName: "mainTop"
    color: "#F3F3F3"

    // "保存" saves a named drawing under its name, an untitled one through
    // "另存为".
    function save() {
        if (actionDispatch.currentfileName === "")
            actionDispatch.saveFile()
        else
            actionDispatch.saveFile(actionDispatch.currentfileName)
    }

    readonly property bool hasSelection: drawingView.selectedCount > 0

    // The prompt each tool starts with.
    readonly property var toolHints: ({
        "drawPoint": qsTr("画点：请指定点"),
        "drawLine": qsTr("画直线：请指定起点"),
        "drawRect": qsTr("画矩形：请指定起点"),
        "drawRunway": qsTr("画跑道：请指定起点"),
        "drawCircle": qsTr("画圆：请指定圆心，右键可以更多设置"),
        "drawArc": qsTr("画圆弧：请指定圆心，右键可以更多设置"),
        "drawEllipse": qsTr("画椭圆：请指定中心，右键可以更多设置"),
        "drawPolyline": qsTr("画多段线：请指定起点，右键可以更多设置"),
        "drawStar": qsTr("画星星：请指定中心，右键可以更多设置"),
        "drawText": qsTr("文字：请指定插入点"),
        "measure": qsTr("测量：请指定起点"),
        "trimCurse": qsTr("裁剪"),
        "extendCurse": qsTr("延伸"),
        "separateCurse": qsTr("曲线分割"),
        "releaseAngle": qsTr("命令：释放角"),
        "reverseAngle": qsTr("命令：倒圆角")
    })

    // Every tool starts afresh: the dispatcher's reset ends what the previous
    // tool had under way (a polyline is finished or dropped, the working
    // points are emptied through the reset signal) and, once back in
    // selection, a second reset clears the selection, so the next command
    // acts only on what the operator picks from now on. Then the tool's
    // prompt, then the tool.
    function enterTool(op) {
        actionDispatch.reset()
        viewDispatch.currentOperation = "select"
        actionDispatch.reset()
        var hint = toolHints[op]
        if (hint !== undefined)
            drawingView.notifyDrawInfo(hint)
        if (op === "trimCurse")
            actionDispatch.entryTrimState()
        else if (op === "extendCurse")
            actionDispatch.entryExtendState()
        else if (op === "separateCurse")
            actionDispatch.enterSeparateCurseState()
        else
            viewDispatch.currentOperation = op
    }

    // The crossing micro-joints of the selection (isRow: on the horizontal
    // lines), or the manual micro-joint window while no length is set.
    function crossMicroJoint(isRow) {
        var len = userSetting.manaulMicroJointLength
        if (!(len > 0) || !isFinite(len)) {
            openDialog("CraftManualMicroLinkDialog")
            return
        }
        actionDispatch.microJointIntersect(isRow)
    }

    // Opens a dialog of the main window by its file name.
    function openDialog(name) {
        var d = mainWindow.dialog(name)
        if (d)
            d.openWindow()
        return d
    }

    // The fly-cut dialog that fits the selection (which the check narrows to
    // the entities of that kind); none when nothing fits.
    function openFlyCutDialog() {
        var names = ["EditRectFlyCutDialog", "EditCircleFlyCutDialog", "EditRunwayFlyCutDialog"]
        var code = actionDispatch.checkFlyCutType()
        return code >= 0 && code <= 2 ? openDialog(names[code]) : null
    }

    KLazyMenu {
        id: flyCutMenuLoader
        objectName: "flyCutMenuLoader"
        KMenu {
            objectName: "flyCutMenu"
            KMenuItem { objectName: "menuLineFlyCut"; text: qsTr("直线飞切"); onTriggered: root.openDialog("EditRectFlyCutDialog") }
            KMenuItem { objectName: "menuCircleFlyCut"; text: qsTr("圆弧飞切"); onTriggered: root.openDialog("EditCircleFlyCutDialog") }
            KMenuItem { objectName: "menuRunwayFlyCut"; text: qsTr("跑道飞切"); onTriggered: root.openDialog("EditRunwayFlyCutDialog") }
        }
    }

    KLazyMenu {
        id: nestPartMenuLoader
        objectName: "nestPartMenuLoader"
        KMenu {
            id: nestPartMenu
            objectName: "nestPartMenu"
            KMenuItem {
                objectName: "menuNestImport"
                text: qsTr("导入零件")
                onTriggered: {
                    nestManager.isNestState = true
                    nestManager.currentNestModelIndex = 0
                    nestManager.importComponment()
                }
            }
            KMenuItem { objectName: "menuNestRemoveParts"; text: qsTr("删除所有排样零件"); onTriggered: nestComponmentModel.removeAll() }
        }
    }
    KLazyMenu {
        id: nestSheetMenuLoader
        objectName: "nestSheetMenuLoader"
        KMenu {
            id: nestSheetMenu
            objectName: "nestSheetMenu"
            KMenuItem {
                objectName: "menuNestSetSheet"
                text: qsTr("将选中图形设为板材")
                onTriggered: {
                    nestBoardModel.add()
                    nestManager.isNestState = true
                    nestManager.currentNestModelIndex = 1
                }
            }
            KMenuItem { objectName: "menuNestRemoveSheets"; text: qsTr("删除所有排样板材"); onTriggered: nestBoardModel.removeAll() }
        }
    }
    // The 排样 button's menu. The results stay while a job runs: the worker
    // hands its rows to the result list.
    KLazyMenu {
        id: nestResultMenuLoader
        objectName: "nestResultMenuLoader"
        KMenu {
            id: nestResultMenu
            objectName: "nestResultMenu"
            KMenuItem {
                objectName: "menuNestCleanResult"
                text: qsTr("清除排样结果")
                enabled: !nestProcess.isRunning
                onTriggered: nestManager.cleanNestResult()
            }
        }
    }
    // The homing commands; a second press of any of them stops a homing.
    KLazyMenu {
        id: commonEdgeMenuLoader
        objectName: "commonEdgeMenuLoader"
        KMenu {
            id: commonEdgeMenu
            objectName: "commonEdgeMenu"
            KMenuItem { objectName: "menuCtogSide"; text: qsTr("C字形共边"); onTriggered: actionDispatch.ctogSide() }
        }
    }
    KLazyMenu {
        id: homeMenuLoader
        objectName: "homeMenuLoader"
        KMenu {
            id: homeMenu
            objectName: "homeMenu"
            KMenuItem { objectName: "menuHomeAll"; text: qsTr("全部回原点"); onTriggered: cutter.searchHome() }
            KMenuItem { objectName: "menuHomeX"; text: qsTr("X轴回原点"); onTriggered: cutter.searchXHome() }
            KMenuItem { objectName: "menuHomeY"; text: qsTr("Y轴回原点"); onTriggered: cutter.searchYHome() }
            KMenuItem { objectName: "menuHomeZ"; text: qsTr("Z轴回原点"); onTriggered: cutter.searchZHome() }
            KMenuItem { objectName: "menuHomeX2"; text: qsTr("X2轴回原点"); onTriggered: cutter.searchX2Home() }
            KMenuItem { objectName: "menuHomeY2"; text: qsTr("Y2轴回原点"); onTriggered: cutter.searchY2Home() }
            KMenuItem { objectName: "menuHomeZ2"; text: qsTr("Z2轴回原点"); onTriggered: cutter.searchZ2Home() }
            KMenuItem { objectName: "menuHomeW"; text: qsTr("W轴回原点"); onTriggered: cutter.searchWHome() }
            KMenuItem {
                objectName: "menuHomeSettings"
                text: qsTr("回原点设置")
                // the configuration tool only behind the root password
                onTriggered: userSetting.askRootPassword(function() {
                    var d = root.openDialog("ConfigDialog")
                    if (d)
                        d.showPage(qsTr("回原点"))
                })
            }
        }
    }

    KLazyMenu {
        id: languageMenuLoader
        objectName: "languageMenuLoader"
        KMenu {
            id: languageMenu
            objectName: "languageMenu"
            KMenuItem { text: "中文"; onTriggered: actionDispatch.switchLanguage(0) }
            KMenuItem { text: "English"; onTriggered: actionDispatch.switchLanguage(1) }
            KMenuItem { text: "Русский"; onTriggered: actionDispatch.switchLanguage(2) }
        }
    }

    KLazyMenu {
        id: fileMenuLoader
        objectName: "fileMenuLoader"
        KMenu {
            id: fileMenu
            objectName: "fileMenu"
            KMenuItem { objectName: "menuNew"; text: qsTr("新建"); onTriggered: actionDispatch.newFile() }
            KMenuItem { objectName: "menuOpen"; text: qsTr("打开"); onTriggered: actionDispatch.openFile() }
            KMenuItem { objectName: "menuSave"; text: qsTr("保存"); onTriggered: root.save() }
            KMenuItem { objectName: "menuSaveAs"; text: qsTr("另存为"); onTriggered: actionDispatch.saveFile() }
            KMenuItem { objectName: "menuImport"; text: qsTr("导入"); onTriggered: actionDispatch.importFile() }
            Menu {
                id: recentMenu
                objectName: "recentMenu"
                title: qsTr("最近")
                font.pixelSize: 12
                Instantiator {
                    model: userSetting.recentFile
                    delegate: KMenuItem {
                        text: modelData
                        onTriggered: actionDispatch.openFile(modelData)
                    }
                    onObjectAdded: recentMenu.insertItem(index, object)
                    onObjectRemoved: recentMenu.removeItem(object)
                }
            }
        }
    }

    // The edit menu: clipboard, delete and the turns of the selection about
    // the centre of its box.
    KLazyMenu {
        id: editMenuLoader
        objectName: "editMenuLoader"
        KMenu {
            id: editMenu
            objectName: "editMenu"
            KMenuItem { objectName: "menuCopy"; text: qsTr("复制"); enabled: root.hasSelection; onTriggered: actionDispatch.copyEntity() }
            KMenuItem { objectName: "menuCut"; text: qsTr("剪切"); enabled: root.hasSelection; onTriggered: actionDispatch.cutEntitys() }
            KMenuItem { objectName: "menuPaste"; text: qsTr("粘贴"); enabled: actionDispatch.hasCopyData; onTriggered: actionDispatch.toPasteEntitysState() }
            KMenuItem { objectName: "menuDelete"; text: qsTr("删除"); enabled: root.hasSelection; onTriggered: actionDispatch.eraseSelected() }
            MenuSeparator {}
            Instantiator {
                onObjectAdded: editMenu.insertItem(5 + index, object)
                onObjectRemoved: editMenu.removeItem(object)
                model: root.quickTurns
                delegate: KMenuItem {
                    objectName: "menuTurn" + index
                    text: modelData.label
                    enabled: root.hasSelection
                    onTriggered: actionDispatch.rotateCenterSelected(modelData.angle)
                }
            }
        }
    }
    // The report button's menu: the report itself and the billing settings.
    KLazyMenu {
        id: reportMenuLoader
        objectName: "reportMenuLoader"
        KMenu {
            id: reportMenu
            objectName: "reportMenu"
            KMenuItem { objectName: "menuProduceReport"; text: qsTr("生成报告单"); onTriggered: reportSheet.produceWorkReport() }
            KMenuItem { objectName: "menuBillingSet"; text: qsTr("计费设置"); onTriggered: root.openDialog("BillingSetDialog") }
        }
    }
    // The array button's menu: the rectangular array and the two fills.
    KLazyMenu {
        id: arrayMenuLoader
        objectName: "arrayMenuLoader"
        KMenu {
            id: arrayMenu
            objectName: "arrayMenu"
            KMenuItem { objectName: "menuRegularArray"; text: qsTr("阵列"); enabled: root.hasSelection; onTriggered: root.openDialog("EditRegularArray") }
            KMenuItem { objectName: "menuFullOfPlace"; text: qsTr("布满"); enabled: root.hasSelection; onTriggered: root.openDialog("EditFullOfPlaceDialog") }
            KMenuItem { objectName: "menuCustomFullOfPlace"; text: qsTr("异形布满"); enabled: root.hasSelection; onTriggered: root.openDialog("SpecialShapedFullOfPlaceDialog") }
        }
    }
    // The rotate button's menu: the dialog and the same turns.
    KLazyMenu {
        id: rotateMenuLoader
        objectName: "rotateMenuLoader"
        KMenu {
            id: rotateMenu
            objectName: "rotateMenu"
            KMenuItem { objectName: "menuRotateDialog"; text: qsTr("旋转"); enabled: root.hasSelection; onTriggered: root.openDialog("EditRotationDialog") }
            MenuSeparator {}
            Instantiator {
                onObjectAdded: rotateMenu.insertItem(2 + index, object)
                onObjectRemoved: rotateMenu.removeItem(object)
                model: root.quickTurns
                delegate: KMenuItem {
                    text: modelData.label
                    enabled: root.hasSelection
                    onTriggered: actionDispatch.rotateCenterSelected(modelData.angle)
                }
            }
        }
    }
    readonly property var quickTurns: [
        { label: qsTr("顺时针旋转45°"), angle: -45 },
        { label: qsTr("逆时针旋转45°"), angle: 45 },
        { label: qsTr("顺时针旋转90°"), angle: -90 },
        { label: qsTr("逆时针旋转90°"), angle: 90 },
        { label: qsTr("旋转180°"), angle: -180 }
    ]

    // The selection menu.
    KLazyMenu {
        id: selectMenuLoader
        objectName: "selectMenuLoader"
        KMenu {
            id: selectMenu
            objectName: "selectMenu"
            KMenuItem { objectName: "menuSelectAll"; text: qsTr("全选"); onTriggered: actionDispatch.selectAll() }
            KMenuItem { objectName: "menuSelectInverted"; text: qsTr("反选"); onTriggered: actionDispatch.selectInverted() }
            KMenuItem { text: qsTr("选择所有相似图形"); onTriggered: actionDispatch.selectSame() }
            KMenuItem { text: qsTr("选择所有闭合图形"); onTriggered: actionDispatch.selectClosed() }
            KMenuItem { text: qsTr("选择所有内模图形"); onTriggered: actionDispatch.selectNegative(true) }
            KMenuItem { text: qsTr("选择所有外模图形"); onTriggered: actionDispatch.selectNegative(false) }
            KMenuItem { text: qsTr("选择所有非闭合图形"); onTriggered: actionDispatch.selectOpened() }
            KMenu {
                id: typeMenu
                objectName: "selectTypeMenu"
                title: qsTr("按类型选择")
                Instantiator {
                    onObjectAdded: typeMenu.insertItem(index, object)
                    onObjectRemoved: typeMenu.removeItem(object)
                    model: [qsTr("点"), qsTr("直线"), qsTr("多段线"), qsTr("样条线"), qsTr("圆弧"), qsTr("圆"), qsTr("椭圆")]
                    delegate: KMenuItem { text: modelData; onTriggered: actionDispatch.selectType(index) }
                }
            }
            KMenu {
                id: layerMenu
                objectName: "selectLayerMenu"
                title: qsTr("按图层选择")
                Instantiator {
                    onObjectAdded: layerMenu.insertItem(index, object)
                    onObjectRemoved: layerMenu.removeItem(object)
                    model: 17
                    delegate: KMenuItem {
                        text: index === 0 ? qsTr("mark层") : qsTr("工艺") + index
                        onTriggered: actionDispatch.selectLayer(index)
                    }
                }
            }
        }
    }

    // The alignment menu of the selection.
    KLazyMenu {
        id: alignMenuLoader
        objectName: "alignMenuLoader"
        KMenu {
            id: alignMenu
            objectName: "alignMenu"
            KMenuItem { objectName: "menuAlignLeft"; text: qsTr("左对齐"); enabled: root.hasSelection; onTriggered: actionDispatch.alignToLeft() }
            KMenuItem { objectName: "menuAlignRight"; text: qsTr("右对齐"); enabled: root.hasSelection; onTriggered: actionDispatch.alignToRight() }
            KMenuItem { objectName: "menuAlignTop"; text: qsTr("上对齐"); enabled: root.hasSelection; onTriggered: actionDispatch.alignToTop() }
            KMenuItem { objectName: "menuAlignBottom"; text: qsTr("下对齐"); enabled: root.hasSelection; onTriggered: actionDispatch.alignToBottom() }
            KMenuItem { objectName: "menuAlignHorizontal"; text: qsTr("横对齐"); enabled: root.hasSelection; onTriggered: actionDispatch.alignToHorizontal() }
            KMenuItem { objectName: "menuAlignVertical"; text: qsTr("竖对齐"); enabled: root.hasSelection; onTriggered: actionDispatch.alignToVertical() }
            KMenuItem { objectName: "menuAlignCenter"; text: qsTr("居中对齐"); enabled: root.hasSelection; onTriggered: actionDispatch.alignToCenter() }
        }
    }

    // The cut-order buttons' menu.
    KLazyMenu {
        id: orderMenuLoader
        objectName: "orderMenuLoader"
        KMenu {
            id: orderMenu
            objectName: "orderMenu"
            KMenuItem { text: qsTr("最前"); enabled: root.hasSelection; onTriggered: actionDispatch.orderToFirst() }
            KMenuItem { text: qsTr("最后"); enabled: root.hasSelection; onTriggered: actionDispatch.orderToLast() }
            KMenuItem { text: qsTr("向前"); enabled: root.hasSelection; onTriggered: actionDispatch.orderToFront() }
            KMenuItem { text: qsTr("向后"); enabled: root.hasSelection; onTriggered: actionDispatch.orderToBack() }
        }
    }

    // The sort types, in the numbering of userSetting.currentSortType, with
    // the command each one runs.
    readonly property var sortTypes: [
        { label: qsTr("从左到右"), run: function() { actionDispatch.sortLeftToRight() } },
        { label: qsTr("从右到左"), run: function() { actionDispatch.sortRightToLeft() } },
        { label: qsTr("从小到大"), run: function() { actionDispatch.sortSmallToBig() } },
        { label: qsTr("从上到下"), run: function() { actionDispatch.sortTopToBottom() } },
        { label: qsTr("从下到上"), run: function() { actionDispatch.sortBottomToTop() } },
        { label: qsTr("从大到小"), run: function() { actionDispatch.sortBigToSmall() } },
        { label: qsTr("从内到外"), run: function() { actionDispatch.sortInToOut() } },
        { label: qsTr("从外到内"), run: function() { actionDispatch.sortOutToIn() } },
        { label: qsTr("局部最近"), run: function() { actionDispatch.sortNearest() } },
        { label: qsTr("网格排序"), run: function() { actionDispatch.sortByGrid() } }
    ]
    // An entry stores its type as the current one, then sorts by it.
    function sortBy(type) {
        userSetting.currentSortType = type
        sortTypes[type].run()
    }

    // The sort button's menu: the sort types and the options of the sorts.
    KLazyMenu {
        id: sortMenuLoader
        objectName: "sortMenuLoader"
        KMenu {
            id: sortMenu
            objectName: "sortMenu"
            Instantiator {
                onObjectAdded: sortMenu.insertItem(index, object)
                onObjectRemoved: sortMenu.removeItem(object)
                model: root.sortTypes
                delegate: KMenuItem {
                    objectName: "menuSort" + index
                    text: modelData.label
                    checkable: true
                    checked: userSetting.currentSortType === index
                    onTriggered: {
                        root.sortBy(index)
                        checked = Qt.binding(function() { return userSetting.currentSortType === index })
                    }
                }
            }
            MenuSeparator {}
            KMenuItem {
                objectName: "menuSortByLayer"
                text: qsTr("工艺顺序")
                checkable: true
                checked: userSetting.sortByLayer
                onTriggered: {
                    userSetting.sortByLayer = checked
                    checked = Qt.binding(function() { return userSetting.sortByLayer })
                }
            }
            KMenuItem {
                objectName: "menuSortNoReverse"
                text: qsTr("不改方向")
                checkable: true
                checked: userSetting.sortNoReverse
                onTriggered: {
                    userSetting.sortNoReverse = checked
                    checked = Qt.binding(function() { return userSetting.sortNoReverse })
                }
            }
            KMenuItem {
                objectName: "menuSortUnidirectional"
                text: qsTr("单向优化")
                checkable: true
                checked: userSetting.enableUnidirectionalOptimization
                onTriggered: {
                    userSetting.enableUnidirectionalOptimization = checked
                    checked = Qt.binding(function() { return userSetting.enableUnidirectionalOptimization })
                }
            }
        }
    }

    // The points of a star, 3 to 10.
    KLazyMenu {
        id: starMenuLoader
        objectName: "starMenuLoader"
        KMenu {
            id: starMenu
            objectName: "starMenu"
            Instantiator {
                onObjectAdded: starMenu.insertItem(index, object)
                onObjectRemoved: starMenu.removeItem(object)
                model: 8
                delegate: KMenuItem {
                    text: (index + 3) + qsTr("角星")
                    onTriggered: {
                        viewDispatch.starEdgeConunt = index + 3
                        root.enterTool("drawStar")
                    }
                }
            }
        }
    }

    // The text fields show the single selected text and write every change
    // back into it (as a new text in its place, one undo step).
    property bool textSelected: false

    function refreshText() {
        textSelected = drawingView.selectedCount === 1 && actionDispatch.getSelectEntityType() === 9
        if (textSelected)
            actionDispatch.getCurrentTextInfo()
        syncTextFields()
    }

    // The text fields are in the sections made after the first frame; until
    // the first selection change they keep their empty start texts.
    property bool textFieldsSynced: false
    function syncTextFields() {
        textFieldsSynced = true
        if (laterSections.item)
            laterSections.item.syncTextFields()
    }

    function applyText() {
        if (!textSelected || !laterSections.item)
            return
        var fields = laterSections.item.textFields()
        userSetting.currentTextString = fields.text
        userSetting.currentTextFont = fields.font
        userSetting.currentTextHeight = Number(fields.height)
        userSetting.currentTextWidthScale = Number(fields.width) / 100
        actionDispatch.setCurrentTextInfo(userSetting.currentTextString, userSetting.currentTextFont,
                                          userSetting.currentTextHeight, userSetting.currentTextWidthScale)
        // A refused value shows the text's own again.
        refreshText()
    }

    Connections {
        target: drawingView
        function onSelectedCountChanged() { root.refreshText() }
        function onNotifyUpdate() { root.refreshText() }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 2

        Row {
            spacing: 2
            height: 26
            KPopupButton { objectName: "fileButton"; text: qsTr("文件"); menu: fileMenuLoader }
            KPopupButton { objectName: "editButton"; text: qsTr("编辑"); menu: editMenuLoader }
            KPopupButton { objectName: "selectButton"; text: qsTr("选择"); menu: selectMenuLoader }
            KPopupButton { objectName: "homeButton"; text: qsTr("回零"); menu: homeMenuLoader }
            KButton {
                objectName: "undoButton"
                text: qsTr("撤销")
                enabled: actionDispatch.canUndo
                onClicked: actionDispatch.undo()
            }
            KButton {
                objectName: "redoButton"
                text: qsTr("恢复")
                enabled: actionDispatch.canRedo
                onClicked: actionDispatch.redo()
            }
        }
        // When the window is narrower than the sections, they scroll sideways
        // with the arrow buttons at either end or with the mouse wheel, never
        // by dragging: a click always lands on the tool under it.
        Item {
            id: ribbonBox
            width: parent.width
            height: root.height - 8 - 28
            // (counted as overflowing until all sections are made: the arrows
            // do not come later and shift the sections in sight)
            readonly property bool overflow: sections.width > width || laterSections.status !== Loader.Ready
            KButton {
                id: ribbonLeft
                objectName: "ribbonLeft"
                visible: ribbonBox.overflow
                anchors.left: parent.left
                width: 18
                height: parent.height
                text: "◀"
                enabled: ribbon.contentX > 0
                onClicked: ribbon.scrollBy(-ribbon.width * 0.6)
            }
            KButton {
                id: ribbonRight
                objectName: "ribbonRight"
                visible: ribbonBox.overflow
                anchors.right: parent.right
                width: 18
                height: parent.height
                text: "▶"
                enabled: ribbon.contentX < ribbon.contentWidth - ribbon.width
                onClicked: ribbon.scrollBy(ribbon.width * 0.6)
            }
            Flickable {
                id: ribbon
                objectName: "ribbon"
                anchors.left: ribbonBox.overflow ? ribbonLeft.right : parent.left
                anchors.right: ribbonBox.overflow ? ribbonRight.left : parent.right
                anchors.leftMargin: ribbonBox.overflow ? 2 : 0
                anchors.rightMargin: ribbonBox.overflow ? 2 : 0
                height: parent.height
                contentWidth: sections.width
                contentHeight: height
                clip: true
                interactive: false
                function scrollBy(dx) {
                    contentX = Math.max(0, Math.min(contentWidth - width, contentX + dx))
                }
                onWidthChanged: scrollBy(0)
                // The wheel scrolls the sections; it presses nothing.
                MouseArea {
                    parent: ribbon
                    anchors.fill: parent
                    z: 10
                    acceptedButtons: Qt.NoButton
                    onWheel: {
                        var d = wheel.angleDelta.x !== 0 ? wheel.angleDelta.x : wheel.angleDelta.y
                        ribbon.scrollBy(d < 0 ? 120 : -120)
                    }
                }
                KTopGourp {
                    id: sections
                    height: parent.height
                    KBasicArea {
                        height: sections.height
                        caption: qsTr("文件")
                        KBasicButton { text: qsTr("新建"); onClicked: actionDispatch.newFile() }
                        KBasicButton { text: qsTr("打开"); onClicked: actionDispatch.openFile() }
                        KBasicButton { text: qsTr("保存"); onClicked: root.save() }
                        KBasicButton { text: qsTr("另存为"); onClicked: actionDispatch.saveFile() }
                        KBasicButton { text: qsTr("导入"); onClicked: actionDispatch.importFile() }
                    }
                    KSplitLine { height: 90 }
                    KBasicArea {
                        height: sections.height
                        objectName: "editArea"
                        // Locked at the operator level.
                        enabled: !mainWindow.notAllowOperate
                        caption: qsTr("编辑")
                        KBasicButton { text: qsTr("撤销"); enabled: actionDispatch.canUndo; onClicked: actionDispatch.undo() }
                        KBasicButton { text: qsTr("恢复"); enabled: actionDispatch.canRedo; onClicked: actionDispatch.redo() }
                        KBasicButton { objectName: "copyButton"; text: qsTr("复制"); enabled: root.hasSelection; onClicked: actionDispatch.copyEntity() }
                        KBasicButton { objectName: "cutButton"; text: qsTr("剪切"); enabled: root.hasSelection; onClicked: actionDispatch.cutEntitys() }
                        KBasicButton { objectName: "pasteButton"; text: qsTr("粘贴"); enabled: actionDispatch.hasCopyData; onClicked: actionDispatch.toPasteEntitysState() }
                        KBasicButton { objectName: "deleteButton"; text: qsTr("删除"); enabled: root.hasSelection; onClicked: actionDispatch.eraseSelected() }
                        // "群组" while the selection is not a single group, "打散" while it is.
                        KBasicButton {
                            objectName: "groupButton"
                            text: actionDispatch.selectTypeA ? qsTr("群组") : qsTr("打散")
                            enabled: root.hasSelection
                            onClicked: actionDispatch.selectTypeA ? actionDispatch.groupSelected() : actionDispatch.breakupSelected()
                        }
                    }
                    KSplitLine { height: 90 }
                    // The transforms of the selection and its running direction.
                    KBasicArea {
                        height: sections.height
                        objectName: "transformArea"
                        // Locked at the operator level.
                        enabled: !mainWindow.notAllowOperate
                        caption: qsTr("变换")
                        KBasicButton { objectName: "translateButton"; text: qsTr("平移"); enabled: root.hasSelection; onClicked: root.openDialog("EditTranslateDialog") }
                        KPopBasicButton { objectName: "rotateButton"; text: qsTr("旋转"); enabled: root.hasSelection; menu: rotateMenuLoader }
                        KBasicButton { objectName: "mirrorButton"; text: qsTr("镜像"); enabled: root.hasSelection; onClicked: root.openDialog("EditMirrorDialog") }
                        KBasicButton { objectName: "scaleButton"; text: qsTr("缩放"); enabled: root.hasSelection; onClicked: root.openDialog("EditScaleDialog") }
                        KBasicButton { objectName: "shearButton"; text: qsTr("倾斜"); enabled: root.hasSelection; onClicked: root.openDialog("EditShearDialog") }
                        KBasicButton { objectName: "reverseButton"; text: qsTr("反向"); enabled: root.hasSelection; onClicked: actionDispatch.reverseSelected() }
                        KBasicButton { objectName: "ccwButton"; text: qsTr("逆时针"); enabled: root.hasSelection; onClicked: actionDispatch.ccwSelected() }
                        KBasicButton { objectName: "cwButton"; text: qsTr("顺时针"); enabled: root.hasSelection; onClicked: actionDispatch.cwSelected() }
                        KPopBasicButton { objectName: "orderButton"; text: qsTr("次序"); enabled: root.hasSelection; menu: orderMenuLoader }
                        KBasicButton { objectName: "layerButton"; text: qsTr("分层"); enabled: root.hasSelection; onClicked: root.openDialog("EditLayerIndexDialog") }
                        KPopBasicButton { objectName: "alignButton"; text: qsTr("对齐"); enabled: root.hasSelection; menu: alignMenuLoader }
                        KPopBasicButton { objectName: "arrayButton"; text: qsTr("阵列"); enabled: root.hasSelection; menu: arrayMenuLoader }
                    }
                    KSplitLine { height: 90 }
                    // The canvas tools: each button switches the drawing view's
                    // operation; the right mouse button's "取消" returns to selection.
                    KBasicArea {
                        height: sections.height
                        objectName: "drawArea"
                        // Locked at the operator level.
                        enabled: !mainWindow.notAllowOperate
                        caption: qsTr("绘图")
                        Repeater {
                            model: [
                                { label: qsTr("选择"), op: "select" },
                                { label: qsTr("点"), op: "drawPoint" },
                                { label: qsTr("直线"), op: "drawLine" },
                                { label: qsTr("矩形"), op: "drawRect" },
                                { label: qsTr("跑道"), op: "drawRunway" },
                                { label: qsTr("圆"), op: "drawCircle" },
                                { label: qsTr("圆弧"), op: "drawArc" },
                                { label: qsTr("椭圆"), op: "drawEllipse" },
                                { label: qsTr("多段线"), op: "drawPolyline" },
                                { label: qsTr("文字"), op: "drawText" },
                                { label: qsTr("测量"), op: "measure" }
                            ]
                            delegate: KBasicButton {
                                objectName: "tool_" + modelData.op
                                text: modelData.label
                                checked: viewDispatch.currentOperation === modelData.op
                                onClicked: root.enterTool(modelData.op)
                            }
                        }
                        KPopBasicButton {
                            objectName: "tool_drawStar"
                            text: qsTr("星星")
                            checked: viewDispatch.currentOperation === "drawStar"
                            menu: starMenuLoader
                        }
                        // The curve tools say their name in the information line.
                        Repeater {
                            model: [
                                { label: qsTr("裁剪"), op: "trimCurse" },
                                { label: qsTr("延伸"), op: "extendCurse" },
                                { label: qsTr("曲线分割"), op: "separateCurse" }
                            ]
                            delegate: KBasicButton {
                                objectName: "tool_" + modelData.op
                                text: modelData.label
                                checked: viewDispatch.currentOperation === modelData.op
                                onClicked: root.enterTool(modelData.op)
                            }
                        }
                    }
                    KSplitLine { height: 90 }
                    // The sections after the drawing tools lie beyond the
                    // screen's width at start (behind the ribbon's arrow): they
                    // are made once the window has drawn its first frame.
                    Loader {
                        id: laterSections
                        objectName: "laterSections"
                        active: mainWindow.laterPartsMade
                        height: sections.height
                        sourceComponent: Row {
                            spacing: sections.spacing
                            height: sections.height
                            // the fields show what the last selection change put into them
                            Component.onCompleted: if (root.textFieldsSynced) syncTextFields()
                            function syncTextFields() {
                                textString.text = userSetting.currentTextString
                                textFont.text = userSetting.currentTextFont
                                textHeight.text = String(userSetting.currentTextHeight)
                                textWidth.text = String(Math.round(userSetting.currentTextWidthScale * 100000) / 1000)
                            }
                            // The text fields' values, written back into the selected text.
                            function textFields() {
                                return { text: textString.text, font: textFont.text, height: textHeight.text,
                                         width: textWidth.text }
                            }
                            KBasicArea {
                                height: sections.height
                                objectName: "textArea"
                                caption: qsTr("文字")
                                // Locked at the operator level.
                                enabled: root.textSelected && !mainWindow.notAllowOperate
                                Column {
                                    spacing: 3
                                    Row {
                                        spacing: 4
                                        Text { width: 40; text: qsTr("文字："); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                                        TextField {
                                            id: textString
                                            objectName: "textString"
                                            width: 120; height: 20; padding: 2
                                            font.pixelSize: 12
                                            selectByMouse: true
                                            maximumLength: 10000
                                            onEditingFinished: root.applyText()
                                            background: Rectangle { border.color: "#C9C9C9" }
                                        }
                                    }
                                    Row {
                                        spacing: 4
                                        Text { width: Math.max(40, implicitWidth); text: qsTr("字体："); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                                        TextField {
                                            id: textFont
                                            objectName: "textFont"
                                            width: 120; height: 20; padding: 2
                                            font.pixelSize: 12
                                            selectByMouse: true
                                            onEditingFinished: root.applyText()
                                            background: Rectangle { border.color: "#C9C9C9" }
                                        }
                                    }
                                    KTextEdit {
                                        id: textHeight
                                        objectName: "textHeight"
                                        caption: qsTr("高度：")
                                        unit: "mm"
                                        fieldWidth: 80
                                        onAccepted: root.applyText()
                                    }
                                    KTextEdit {
                                        id: textWidth
                                        objectName: "textWidth"
                                        caption: qsTr("宽度：")
                                        unit: "%"
                                        fieldWidth: 80
                                        onAccepted: root.applyText()
                                    }
                                }
                                KBasicButton { objectName: "textToCurveButton"; text: qsTr("转为曲线"); onClicked: actionDispatch.convertTextToPolyline() }
                            }
                            KSplitLine { height: 90 }
                            // The cut order: sort by the current type (the menu beside
                            // it chooses the type and sorts), the advanced and layer
                            // sorts, manual numbering and the order overlays.
                            KBasicArea {
                                height: sections.height
                                objectName: "sortArea"
                                // Locked at the operator level.
                                enabled: !mainWindow.notAllowOperate
                                caption: qsTr("排序")
                                KBasicButton {
                                    objectName: "sortButton"
                                    text: qsTr("排序") + " (" + (root.sortTypes[userSetting.currentSortType] ? root.sortTypes[userSetting.currentSortType].label : "") + ")"
                                    onClicked: actionDispatch.sortCurrentSortType()
                                }
                                KPopBasicButton { objectName: "sortMenuButton"; text: qsTr("排序方式"); menu: sortMenuLoader }
                                KBasicButton { objectName: "advSortButton"; text: qsTr("高级排序"); onClicked: root.openDialog("AdvSortDialog") }
                                KBasicButton { objectName: "layerSortButton"; text: qsTr("图层排序"); onClicked: root.openDialog("EditLayerSortDialog") }
                                KBasicButton {
                                    objectName: "manualSortButton"
                                    text: qsTr("手动排序")
                                    checkable: true
                                    checked: viewDispatch.currentOperation === "setEntityOrder"
                                    onClicked: actionDispatch.setAllEntityUnManualSort(true)
                                }
                                KBasicButton {
                                    objectName: "orderVisibleButton"
                                    text: qsTr("显示序号")
                                    checkable: true
                                    checked: drawingView.orderVisible
                                    onClicked: drawingView.orderVisible = !drawingView.orderVisible
                                }
                                KBasicButton {
                                    objectName: "jumplineVisibleButton"
                                    text: qsTr("显示空移")
                                    checkable: true
                                    checked: drawingView.jumplineVisible
                                    onClicked: drawingView.jumplineVisible = !drawingView.jumplineVisible
                                }
                            }
                            KSplitLine { height: 90 }
                            // The production report of the drawing with its estimated times.
                            KBasicArea {
                                height: sections.height
                                objectName: "reportArea"
                                caption: qsTr("报表")
                                KPopBasicButton {
                                    objectName: "reportButton"
                                    text: qsTr("报告单")
                                    menu: reportMenuLoader
                                }
                            }
                            KSplitLine { height: 90 }
                            // Leads: the lead dialog, taking them off, and the lead check.
                            KBasicArea {
                                height: sections.height
                                objectName: "leadArea"
                                // Locked at the operator level.
                                enabled: !mainWindow.notAllowOperate
                                caption: qsTr("引线")
                                KBasicButton { objectName: "leadDialogButton"; text: qsTr("引入引出线"); onClicked: root.openDialog("CraftLeadDialog") }
                                KBasicButton { objectName: "clearLeadButton"; text: qsTr("清除引入引出线"); onClicked: actionDispatch.leadSelected(false) }
                                KBasicButton { objectName: "checkLeadButton"; text: qsTr("引线检查"); onClicked: root.openDialog("CraftCheckLeadDialog") }
                            }
                            KSplitLine { height: 90 }
                            // Corner treatments of the selected polylines.
                            KBasicArea {
                                height: sections.height
                                objectName: "cornerArea"
                                // Locked at the operator level.
                                enabled: !mainWindow.notAllowOperate
                                caption: qsTr("拐角")
                                // A click at a polyline's corner treats that one corner.
                                KBasicButton {
                                    objectName: "releaseAngleTool"
                                    text: qsTr("释放角")
                                    checked: viewDispatch.currentOperation === "releaseAngle"
                                    onClicked: root.enterTool("releaseAngle")
                                }
                                KBasicButton {
                                    objectName: "reverseAngleTool"
                                    text: qsTr("倒圆角")
                                    checked: viewDispatch.currentOperation === "reverseAngle"
                                    onClicked: root.enterTool("reverseAngle")
                                }
                                // Every qualifying corner of the selected polylines:
                                // the dialog's own command, under its own name.
                                KBasicButton { objectName: "releaseAngleButton"; text: qsTranslate("CraftReleaseAngleDialog", "自动释放角"); enabled: root.hasSelection; onClicked: root.openDialog("CraftReleaseAngleDialog") }
                                KBasicButton { objectName: "reverseAngleButton"; text: qsTranslate("CraftReverseAngleDialog", "自动倒圆角"); enabled: root.hasSelection; onClicked: root.openDialog("CraftReverseAngleDialog") }
                            }
                            KSplitLine { height: 90 }
                            // Clean-up of an imported drawing.
                            KBasicArea {
                                height: sections.height
                                objectName: "cleanupArea"
                                enabled: !mainWindow.notAllowOperate
                                caption: qsTr("优化")
                                KBasicButton {
                                    objectName: "dropOverlapButton"
                                    text: qsTr("删除重复线")
                                    onClicked: actionDispatch.dropOverlapAndJoin()
                                }
                                KBasicButton { objectName: "dropTinyButton"; text: qsTr("删除微小段"); onClicked: actionDispatch.dropTiny() }
                                KBasicButton { objectName: "mergeButton"; text: qsTr("合并多段线"); onClicked: root.openDialog("EditMergePolyline") }
                                KBasicButton { objectName: "splineButton"; text: qsTr("样条转多段"); enabled: root.hasSelection; onClicked: actionDispatch.splineToPolyline() }
                                KBasicButton { objectName: "toPointButton"; text: qsTr("转化为点"); enabled: root.hasSelection; onClicked: actionDispatch.convert2PointSelected() }
                                KBasicButton { objectName: "splitIntersectButton"; text: qsTr("折断交叉线"); enabled: root.hasSelection; onClicked: actionDispatch.splitIntersect() }
                                KBasicButton { objectName: "splitPolylineButton"; text: qsTr("拆散多段线"); enabled: root.hasSelection; onClicked: actionDispatch.splitPolyline() }
                                KBasicButton { objectName: "polylineToGraphButton"; text: qsTr("转为图形"); enabled: drawingView.selectedCount === 1; onClicked: actionDispatch.polylineToGraph() }
                                KBasicButton { objectName: "allPolylineToGraphButton"; text: qsTr("全部转图形"); enabled: root.hasSelection; onClicked: actionDispatch.allPolylineToGraph() }
                                KBasicButton { objectName: "identityNegativeButton"; text: qsTr("区分内外模"); onClicked: actionDispatch.identityNegative() }
                                KBasicButton { objectName: "autoOptimButton"; text: qsTr("一键优化"); enabled: root.hasSelection; onClicked: actionDispatch.autoOptim() }
                                KBasicButton { objectName: "negativeButton"; text: qsTr("阴切"); enabled: root.hasSelection; onClicked: actionDispatch.nagativeSelected() }
                                KBasicButton { objectName: "positiveButton"; text: qsTr("阳切"); enabled: root.hasSelection; onClicked: actionDispatch.positiveSelected() }
                                KSplitBasicButton {
                                    objectName: "flyCutButton"
                                    text: qsTr("飞切")
                                    enabled: root.hasSelection
                                    menu: flyCutMenuLoader
                                    onClicked: root.openFlyCutDialog()
                                }
                            }
                            KSplitLine { height: 90 }
                            // Craft of the selected contours.
                            KBasicArea {
                                height: sections.height
                                objectName: "craftArea"
                                enabled: !mainWindow.notAllowOperate
                                caption: qsTr("工艺")
                                KBasicButton { objectName: "compensateButton"; text: qsTr("补偿"); onClicked: root.openDialog("CraftOffsetDialog") }
                                KBasicButton { objectName: "clearCompensateButton"; text: qsTr("取消补偿"); onClicked: actionDispatch.compensateSelected(false) }
                                KBasicButton { objectName: "gapButton"; text: qsTr("缺口"); onClicked: root.openDialog("CraftGapDialog") }
                                KBasicButton { objectName: "overCutButton"; text: qsTr("过切"); onClicked: root.openDialog("CraftOverCutDialog") }
                                KBasicButton { objectName: "mutiCircleButton"; text: qsTr("多圈"); onClicked: root.openDialog("CraftMutiCircle") }
                                KBasicButton {
                                    objectName: "sealButton"
                                    text: qsTr("封口")
                                    onClicked: {
                                        actionDispatch.overCutSelected(false, false)
                                        actionDispatch.mutiCircleSelected(false)
                                    }
                                }
                                KBasicButton { objectName: "ringCutButton"; text: qsTr("环切"); onClicked: root.openDialog("CraftRingCutDialog") }
                                KBasicButton { objectName: "microJointButton"; text: qsTr("微连"); onClicked: root.openDialog("CraftMicroLinkDialog") }
                                KBasicButton { objectName: "manualMicroJointButton"; text: qsTr("手动微连"); onClicked: root.openDialog("CraftManualMicroLinkDialog") }
                                // the crossing micro-joints take the manual length: while
                                // none is set its window opens to ask for it
                                KBasicButton { objectName: "rowCrossJointButton"; text: qsTr("横线交叉微联"); enabled: root.hasSelection; onClicked: root.crossMicroJoint(true) }
                                KBasicButton { objectName: "columnCrossJointButton"; text: qsTr("竖线交叉微联"); enabled: root.hasSelection; onClicked: root.crossMicroJoint(false) }
                                KBasicButton { objectName: "bombMicroJointButton"; text: qsTr("炸开微连"); enabled: root.hasSelection; onClicked: actionDispatch.bombMicroJointSelect() }
                                KBasicButton { objectName: "breakUpButton"; text: qsTr("切碎"); onClicked: root.openDialog("CraftBreakUpDialog") }
                                KBasicButton { objectName: "pickCoolPointButton"; text: qsTr("冷却点"); onClicked: viewDispatch.currentOperation = "appointCoolPoint" }
                                KBasicButton { objectName: "coolPointButton"; text: qsTr("自动冷却点"); onClicked: root.openDialog("CraftAutoCoolPoint") }
                                KBasicButton { objectName: "clearCoolPointButton"; text: qsTr("清除冷却点"); onClicked: actionDispatch.autoCoolPointSelect(false) }
                                KBasicButton { objectName: "startPointButton"; text: qsTr("起点"); onClicked: actionDispatch.setStartPoint() }
                                KBasicButton { objectName: "batchCraftButton"; text: qsTr("批量修改"); enabled: root.hasSelection; onClicked: actionDispatch.batchChangeCraft() }
                                KBasicButton { objectName: "bridgeLinkButton"; text: qsTr("桥接"); onClicked: root.openDialog("BridgeLinkDialog") }
                                // Parts touching along straight edges cut each shared
                                // stretch once; the menu holds the C-shaped variant.
                                KSplitBasicButton {
                                    objectName: "togSideButton"
                                    text: qsTr("共边")
                                    enabled: drawingView.selectedCount > 0
                                    menu: commonEdgeMenuLoader
                                    onClicked: actionDispatch.togSide()
                                }
                            }
                            KSplitLine { height: 90 }
                            // The machine's own runs: edge finding, the following-error
                            // measurement, the ball-bar, focus and interference tests,
                            // and the multi-file table.
                            KBasicArea {
                                height: sections.height
                                objectName: "machineArea"
                                caption: qsTr("机床")
                                MainMachineButtons { openDialog: root.openDialog }
                            }
                            KSplitLine { height: 90; visible: visionArea.visible }
                            // The camera: its window, the vision groups of the
                            // selection and which groups a job cuts.
                            KBasicArea {
                                id: visionArea
                                height: sections.height
                                objectName: "visionArea"
                                caption: qsTr("视觉")
                                visible: userSetting.isEnableVision
                                KBasicButton { objectName: "visionDialogButton"; text: qsTr("视觉"); onClicked: root.openDialog("VisionDialog") }
                                KBasicButton {
                                    objectName: "visionGroupButton"
                                    text: qsTr("视觉分组")
                                    enabled: root.hasSelection && !(cutter && cutter.isPaused)
                                    onClicked: root.openDialog("EditVisionGroupDialog")
                                }
                                KBasicButton {
                                    objectName: "visionGroupCutButton"
                                    text: qsTr("指定分组")
                                    onClicked: {
                                        actionDispatch.updateVisionGroupHasValue()
                                        root.openDialog("EditVisionGroupIsCut")
                                    }
                                }
                            }
                            KSplitLine { height: 90 }
                            // Nesting: the part and sheet lists and the nesting windows.
                            KBasicArea {
                                height: sections.height
                                objectName: "nestSection"
                                caption: qsTr("排样")
                                enabled: !mainWindow.notAllowOperate
                                KPopBasicButton { objectName: "nestPartButton"; text: qsTr("零件"); menu: nestPartMenuLoader }
                                KPopBasicButton { objectName: "nestSheetButton"; text: qsTr("板材"); menu: nestSheetMenuLoader }
                                KSplitBasicButton {
                                    objectName: "nestStartButton"
                                    text: qsTr("排样")
                                    menu: nestResultMenuLoader
                                    onClicked: {
                                        nestManager.isNestState = true
                                        root.openDialog("nest/NestDebugDialog")
                                    }
                                }
                            }
                            KSplitLine { height: 90; visible: customOutputArea.visible }
                            KBasicArea {
                                id: customOutputArea
                                objectName: "customOutputArea"
                                height: sections.height
                                caption: qsTr("自定义输出")
                                visible: customOutputManager.count !== 0
                                CustomOutputButtons { }
                            }
                            // One button per script shown in the top bar, three rows
                            // of them; a press-and-release script runs on both edges.
                            KSplitLine { height: 90; visible: scriptButtons.visible }
                            Grid {
                                id: scriptButtons
                                objectName: "scriptButtons"
                                visible: typeof javaScriptManager !== "undefined" && javaScriptManager.showCount !== 0
                                rows: 3
                                flow: Grid.TopToBottom
                                spacing: 2
                                anchors.verticalCenter: parent.verticalCenter
                                Repeater {
                                    model: typeof javaScriptManager !== "undefined" ? javaScriptManager : 0
                                    KButton {
                                        objectName: "scriptButton_" + model.name
                                        visible: model.isShow
                                        width: 78
                                        height: 30
                                        text: model.name
                                        enabled: model.isUsePressAndRelease
                                                 || (!javaScriptManager.isScriptRunning && !cutter.isRunning)
                                        onPressed: javaScriptManager.runNamePressAndRelease(model.name, true)
                                        onReleased: javaScriptManager.runNamePressAndRelease(model.name, false)
                                    }
                                }
                            }
                            KSplitLine { height: 90 }
                            // The machine set-up: the configuration tool and the hook
                            // editor behind the root password, the user settings and
                            // the language.
                            KBasicArea {
                                height: sections.height
                                objectName: "deviceArea"
                                caption: qsTr("设备")
                                KBasicButton {
                                    objectName: "softwareConfigButton"
                                    text: qsTr("软件配置")
                                    onClicked: userSetting.askRootPassword(function() { root.openDialog("ConfigDialog") })
                                }
                                KBasicButton {
                                    objectName: "plcProcessButton"
                                    text: qsTr("PLC过程")
                                    // the hook editor only behind the root password
                                    onClicked: userSetting.askRootPassword(function() { root.openDialog("EditCustomActionDialog") })
                                }
                                KBasicButton {
                                    objectName: "userSettingButton"
                                    text: qsTr("用户设置")
                                    enabled: !mainWindow.notAllowOperate
                                    onClicked: root.openDialog("OptimSettingDialog")
                                }
                                KBasicButton {
                                    objectName: "scriptParamButton"
                                    text: qsTr("脚本参数")
                                    onClicked: root.openDialog("ScriptParamDialog")
                                }
                                KPopBasicButton { objectName: "languageButton"; text: qsTr("语言"); menu: languageMenuLoader }
                            }
                        }
                    }
                }
            }
        }
    }
}
