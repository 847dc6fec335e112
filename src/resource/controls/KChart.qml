import QtQuick 2.15

// The curve editor over the curve view: presses, moves, releases and double
// clicks go to the view.
Item {
    id: root
    property var view: typeof curseView !== "undefined" ? curseView : null

    function forward(name, mouse) {
        if (root.view && typeof root.view[name] === "function")
            root.view[name](mouse.x, mouse.y)
    }

    MouseArea {
        anchors.fill: parent
        onPressed: root.forward("mousePress", mouse)
        onPositionChanged: root.forward("mouseMove", mouse)
        onReleased: root.forward("mouseRelease", mouse)
        onDoubleClicked: root.forward("mouseDoubleClick", mouse)
    }
}
