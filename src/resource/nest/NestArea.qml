import QtQuick 2.15

// The nesting area, shown while the nest manager is in its nesting state.
Rectangle {
    objectName: "nestArea"
    color: "#F7F7F7"
    border.color: "#D0D0D0"
}
