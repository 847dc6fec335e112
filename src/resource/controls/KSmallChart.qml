import QtQuick 2.15

// The curve thumbnail; a double click opens the curve dialog.
KChart {
    id: root
    view: typeof curseSmallView !== "undefined" ? curseSmallView : null
    signal openCurveDialog()
    MouseArea {
        anchors.fill: parent
        onDoubleClicked: root.openCurveDialog()
    }
}
