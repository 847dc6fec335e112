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
