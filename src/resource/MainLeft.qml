import QtQuick 2.15

// The left tool strip.
Rectangle {
    objectName: "mainLeft"
    color: "#ECECEC"
    border.color: "#D0D0D0"
}
