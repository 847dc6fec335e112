import QtQuick 2.15

// Wires the published objects to each other at the QML level.
Item {
    id: root
    property var window: null

    function has(object, name) {
        return object !== undefined && object !== null && typeof object[name] === "function"
    }

    // The start-up hook runs once, 2 s after the interface has loaded; only
    // then do the input actions start.
    Timer {
        interval: 2000
        running: true
        repeat: false
        onTriggered: {
            plcManager.doProcess("程序启动时")
            userSetting.isEnableInputActions = true
        }
    }

    // The axis configuration is written to the card on every connection, and
    // at load when the card is already connected.
    Component.onCompleted: {
        if (motionManager.connectState)
            actionDispatch.setMccConfig()
    }
    Connections {
        target: motionManager
        function onConnectStateChanged() {
            if (motionManager.connectState)
                actionDispatch.setMccConfig()
        }
    }

    // The camera window comes up when a job needs the operator at the camera
    // (a mark not found, a cut preview to look at) and goes when asked.
    Connections {
        target: actionDispatch
        ignoreUnknownSignals: true
        function onNotifyHandleVisionDialog() {
            var d = root.window ? root.window.dialog("VisionDialog") : null
            if (d && !d.visible)
                d.openWindow()
        }
        function onNotifyCloseVisionDialog() {
            var d = root.window && root.window.dialogCreated("VisionDialog") ? root.window.dialog("VisionDialog") : null
            if (d && d.visible)
                d.closeWindow()
        }
    }

    // Leaving the manual order ends it for every entity and repaints.
    property string previousOperation: ""
    Connections {
        target: viewDispatch
        ignoreUnknownSignals: true
        function onCurrentOperationChanged() {
            if (root.previousOperation === "setEntityOrder") {
                actionDispatch.setAllEntityUnManualSort(false)
                drawingView.notifyUpdate()
            }
            root.previousOperation = viewDispatch.currentOperation
        }
    }
}
