import QtQuick 2.15

// A thin separator between sections.
Rectangle {
    property bool vertical: true
    implicitWidth: vertical ? 1 : 100
    implicitHeight: vertical ? 100 : 1
    color: "#D0D0D0"
}
