import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Varnex 1.0
import "qrc:/src/resource"
import "qrc:/src/resource/MainLogic.js" as MainLogic

// The main window: the working areas, one loader per dialog (created when
// first opened), the
// application-wide shortcuts, drag and drop, the close guard, the overlays and
// the progress window.
ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    width: 1200
    height: 900
    minimumWidth: 1100
    minimumHeight: 700
    visible: false
    title: actionDispatch.currentfileName !== "" ? actionDispatch.currentfileName : userSetting.softwareName
    color: userSetting.normalBkColor

    readonly property bool notAllowOperate: userSetting.isUseAdminMode && userSetting.currentAdminMode === 0
    property alias langAutoUi: langAutoUiObject
    property alias lui: langAutoUiObject
    readonly property bool isMax: visibility === Window.Maximized
    readonly property var plcProcessListModel: MainLogic.plcProcessList()
    // The areas, once loaded, by name.
    // The start-up reads the first six of these ahead on the QML loader
    // thread while the controllers start (the same list in src/app).
    readonly property var areaFiles: ["MainTop", "MainStatusBar", "MainLeft", "MainRight", "MainBottom", "MainView",
                                      "nest/NestArea"]
    property bool areasLoaded: false
    // What is out of sight at start (the top area's sections beyond the
    // screen's width) is made right after the window's first frame, so that
    // frame does not wait for it; true from then on. makeLaterParts() makes
    // it at once.
    property bool laterPartsMade: false
    function makeLaterParts() { laterPartsMade = true }
    property alias messageBoxItem: messageBox
    // The drawing area between the side panels, in window coordinates: the
    // bars laid over the window keep to it, clear of the panels' buttons.
    readonly property real centreLeft: middle.x + centreSplit.x
    readonly property real centreWidth: centreSplit.width
    property alias progressWindowItem: progressWindow

    // Reads a flag of a published object that may not offer it yet.
    function flag(object, name) {
        return !!(object && object[name])
    }

    function getAirModel() { return MainLogic.airModel(userSetting) }
    function airStringToKeyString(text) { return MainLogic.airStringToKey(text) }
    function keyStringToAirString(key) { return MainLogic.airKeyToString(key) }
    function airTypeToAirModelIndex(airType) {
        if (typeof airDevice === "undefined" || !airDevice || typeof airDevice.airTypeToString !== "function")
            return -1
        return getAirModel().indexOf(keyStringToAirString(airDevice.airTypeToString(airType)))
    }
    function round(d) { return MainLogic.round(d, 3) }
    function round_6(d) { return MainLogic.round(d, 6) }

    // The dialog files, without ".qml".
    function dialogNames() { return MainLogic.dialogFiles() }
    // The item of a dialog (its file name without ".qml"), created when it
    // is first asked for; null for a name that is no dialog.
    function dialog(name) {
        for (var i = 0; i < dialogLoaders.count; ++i) {
            var loader = dialogLoaders.itemAt(i)
            if (loader && loader.dialogName === name) {
                if (!loader.active)
                    loader.active = true
                return loader.item
            }
        }
        return null
    }

    // afterAnimating comes on this thread just before a frame is drawn: the
    // call queued from it runs once that frame is out.
    Connections {
        target: mainWindow
        enabled: !mainWindow.laterPartsMade
        function onAfterAnimating() { Qt.callLater(mainWindow.makeLaterParts) }
    }

    // Dialogs are created when first opened: a root-password request creates
    // its window, which then shows the request.
    Connections {
        target: userSetting
        function onRootPasswordAsked() { mainWindow.dialog("PasswordDialog") }
    }
    // The diagnostic window is there while isEnableDoubleX is on.
    Connections {
        target: userSetting
        function onIsEnableDoubleXChanged() {
            var d = mainWindow.dialog("doublePlatform/TestDebugDialog")
            if (d)
                d.visible = userSetting.isEnableDoubleX
        }
    }
    // The report sheet opens its progress window by a signal: the first one
    // creates the window, which follows the signals itself from then on.
    Connections {
        target: typeof reportSheet !== "undefined" ? reportSheet : null
        function onNotifyDrawProgressBar() {
            if (mainWindow.dialogCreated("ReportProgressBar"))
                return
            var d = mainWindow.dialog("ReportProgressBar")
            if (d)
                d.openWindow()
        }
    }
    // The cutting side asks for the camera window (a failed recognition).
    Connections {
        target: actionDispatch
        function onNotifyHandleVisionDialog() {
            var d = mainWindow.dialog("VisionDialog")
            if (d)
                d.openWindow()
        }
    }
    // Whether a dialog has been created.
    function dialogCreated(name) {
        for (var i = 0; i < dialogLoaders.count; ++i) {
            var loader = dialogLoaders.itemAt(i)
            if (loader && loader.dialogName === name)
                return loader.active
        }
        return false
    }

    // The reason the window may not close now, or "" when it may.
    function closeRefusal() {
        if (flag(cutter, "isRunning") || userSetting.visibleJogTips)
            return qsTr("正在切割中，禁止退出！")
        if (typeof javaScriptManager !== "undefined" && flag(javaScriptManager, "isScriptRunning"))
            return qsTr("脚本正在运行，禁止退出！")
        if (typeof nestProcess !== "undefined" && flag(nestProcess, "isRunning"))
            return qsTr("排样正在运行，禁止退出！")
        return ""
    }

    // A dropped file: only job files and DXF drawings are opened.
    function dropFile(url) {
        var path = MainLogic.localPath(url)
        var suffix = MainLogic.suffix(path)
        if (suffix === "vxc" || suffix === "dxf") {
            actionDispatch.openFile(path)
            return true
        }
        messageBox.showMessage(qsTr("格式错误"), qsTr("仅支持 .vxc 和 .dxf 文件！"))
        return false
    }

    onClosing: {
        var refusal = closeRefusal()
        if (refusal !== "") {
            drawingView.notifyWarning(refusal, 1)
            close.accepted = false
            return
        }
        // Ask first: a cancelled close leaves the machine side running.
        if (!actionDispatch.ensureToClose()) {
            close.accepted = false
            return
        }
        // Automation programs edited but not stored are asked for as well.
        if (!autoPlcManager.ensureToClose()) {
            close.accepted = false
            return
        }
        // The components' state is saved once, now that the close is sure.
        deInit.deInit()
        if (typeof javaScriptManager !== "undefined" && typeof javaScriptManager.abortExec === "function")
            javaScriptManager.abortExec()
    }
    onHeightChanged: {
        actionDispatch.mainWindowHeight = height
        actionDispatch.notifyMainWindowHeightChanged()
    }
    onWidthChanged: {
        actionDispatch.mainWindowWidth = width
        actionDispatch.notifyMainWindowWidthChanged()
    }

    LanguageAutoUISize { id: langAutoUiObject }

    // The message box of the window (the file-format refusal of a drop).
    MainMessage { id: messageBox }

    // ---- areas ----
    KLoader {
        id: topArea
        objectName: "MainTop"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: mainWindow.lui.mainTop_height
    }
    KLoader {
        id: statusBarArea
        objectName: "MainStatusBar"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: mainWindow.lui.mainStatusBar_height
    }
    Item {
        id: middle
        anchors.top: topArea.bottom
        anchors.bottom: statusBarArea.top
        anchors.left: parent.left
        anchors.right: parent.right

        KLoader {
            id: nestArea
            objectName: "nest/NestArea"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: mainWindow.flag(nestManager, "isNestState") ? mainWindow.lui.nestArea_width : 0
            visible: width > 0
            // Hidden until nesting starts: loaded the first time it shows.
            onVisibleChanged: mainWindow.loadNestArea()
        }
        KLoader {
            id: leftArea
            objectName: "MainLeft"
            // the whole drawing-tool column is locked at the operator level
            enabled: !mainWindow.notAllowOperate
            anchors.left: nestArea.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: mainWindow.lui.mainLeft_width
        }
        KLoader {
            id: rightArea
            objectName: "MainRight"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: mainWindow.lui.mainRight_width
        }
        SplitView {
            id: centreSplit
            objectName: "centreSplit"
            anchors.left: leftArea.right
            anchors.right: rightArea.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            orientation: Qt.Vertical

            KLoader {
                id: viewArea
                objectName: "MainView"
                SplitView.preferredHeight: leftArea.height - 150
                SplitView.minimumHeight: 100
            }
            KLoader {
                id: bottomArea
                objectName: "MainBottom"
                SplitView.minimumHeight: 60
                SplitView.fillHeight: true
            }
        }
        DropArea {
            id: dropArea
            anchors.fill: parent
            enabled: !mainWindow.flag(cutter, "isRunning")
            onDropped: {
                if (drop.hasUrls && drop.urls.length > 0) {
                    mainWindow.dropFile(drop.urls[0])
                    drop.accept()
                }
            }
        }
    }

    // ---- always loaded beside the areas ----
    MainConnector { id: connector; window: mainWindow }
    KLoader { id: warningHandler; source: "qrc:/src/resource/WarningHandler.qml" }

    // ---- one loader per dialog ----
    // A dialog is created when it is first opened (dialog(name)).
    Repeater {
        id: dialogLoaders
        model: MainLogic.dialogFiles()
        delegate: KLoader {
            property string dialogName: modelData
            objectName: "dialogLoader:" + modelData
            active: MainLogic.dialogAtStart(modelData)
            source: "qrc:/src/resource/" + modelData + ".qml"
        }
    }

    // ---- shortcuts ----
    MainShortcuts { window: mainWindow }

    // ---- overlays ----
    MainOverlays { window: mainWindow; anchors.fill: parent; z: 100 }

    // ---- progress window ----
    ProgressWindow { id: progressWindow }

    // The nest area, once the window has loaded and the area shows.
    function loadNestArea() {
        if (areasLoaded && nestArea.visible && nestArea.source == "")
            nestArea.source = "qrc:/src/resource/nest/NestArea.qml"
    }

    Component.onCompleted: {
        // The nest area is not in the first frame unless nesting is on.
        var areas = [topArea, statusBarArea, leftArea, rightArea, bottomArea, viewArea]
        for (var i = 0; i < areas.length; ++i)
            areas[i].source = "qrc:/src/resource/" + areaFiles[i] + ".qml"
        areasLoaded = true
        loadNestArea()
        showMaximized()
        showConsoles()
    }

    // The production consoles follow the settings that enable their modes:
    // looked at once after start-up and at every change.
    function showConsoles() {
        var d = null
        if (userSetting.enableDoubleInterp)
            d = mainWindow.dialog("doublePlatform/DoubleInterpDialog")
        else if (mainWindow.dialogCreated("doublePlatform/DoubleInterpDialog"))
            d = mainWindow.dialog("doublePlatform/DoubleInterpDialog")
        if (d)
            d.visible = userSetting.enableDoubleInterp
        var p = null
        if (userSetting.isEnableDoublePlace || mainWindow.dialogCreated("doublePlatform/DoublePlatFormDialog"))
            p = mainWindow.dialog("doublePlatform/DoublePlatFormDialog")
        if (p)
            p.visible = userSetting.isEnableDoublePlace
        var x = null
        if (userSetting.isEnableDoubleX || mainWindow.dialogCreated("doublePlatform/DoubleXDialog"))
            x = mainWindow.dialog("doublePlatform/DoubleXDialog")
        if (x)
            x.visible = userSetting.isEnableDoubleX
    }
    Connections {
        target: userSetting
        function onEnableDoubleInterpChanged() { mainWindow.showConsoles() }
        function onIsEnableDoublePlaceChanged() { mainWindow.showConsoles() }
        function onIsEnableDoubleXChanged() { mainWindow.showConsoles() }
    }
}
