import QtQuick 2.15

// The curve thumbnail of a layer; a double click opens the curve dialog.
Item {
    id: root
    property var view: typeof curseSmallView !== "undefined" ? curseSmallView : null
    signal openCurveDialog()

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
    Component.onCompleted: place()
    Connections {
        target: root.view
        function onNotifyUpdate() { if (root.view) root.view.update() }
    }
    MouseArea {
        anchors.fill: parent
        z: 1
        enabled: !(typeof cutter !== "undefined" && cutter && cutter.isRunning)
        onDoubleClicked: root.openCurveDialog()
    }
}
