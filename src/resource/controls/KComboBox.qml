import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Templates 2.15 as T

// A combo box of the interface with its caption left of it.
// The box is boxWidth wide, or wider when its widest entry needs more room
// (a long translation), but never wider than maxBoxWidth; held there, a
// longer chosen entry is cut short with "…" and shown whole in the box's
// tool tip. The
// drop-down is as wide as its widest entry needs, whatever the box's width.
Item {
    id: root
    implicitWidth: captionText.width + box.width
    implicitHeight: 22

    property alias model: box.model
    property alias currentIndex: box.currentIndex
    property alias currentText: box.currentText
    property alias box: box
    property string caption: ""
    property real boxWidth: 100
    property real maxBoxWidth: Number.POSITIVE_INFINITY
    // a narrow box (a grid cell): the entry starts at the left edge and the
    // arrow is small
    property bool compact: false
    // the width of the widest entry's text
    readonly property real widestEntry: widestOf(box.model, box.count, metrics.font)

    signal activated(int index)

    function widestOf(model, count, font) {
        var w = 0
        for (var i = 0; i < count; ++i)
            w = Math.max(w, metrics.advanceWidth(box.textAt(i)))
        return Math.ceil(w)
    }

    FontMetrics {
        id: metrics
        font: box.font
    }
    Text {
        id: captionText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.caption
        font.pixelSize: 12
        rightPadding: text === "" ? 0 : 4
    }
    ComboBox {
        id: box
        anchors.left: captionText.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(root.maxBoxWidth,
                        Math.max(root.boxWidth, root.widestEntry + leftPadding + rightPadding
                                                    + shown.leftPadding + shown.rightPadding + 2))
        height: 22
        font.pixelSize: 12
        onActivated: root.activated(index)
        background: Rectangle { border.color: "#D6D6D6" }
        // the shown entry, placed as the style places it
        contentItem: Text {
            id: shown
            leftPadding: root.compact ? 3 : 12
            rightPadding: 1
            text: box.displayText
            font: box.font
            color: box.palette.buttonText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        Binding {
            when: root.compact
            target: box
            property: "leftPadding"
            value: 0
        }
        Binding {
            when: root.compact
            target: box
            property: "rightPadding"
            value: 14
        }
        Binding {
            when: root.compact
            target: box.indicator
            property: "width"
            value: 12
        }
        Binding {
            when: root.compact
            target: box.indicator
            property: "fillMode"
            value: Image.PreserveAspectFit
        }
        ToolTip.text: shown.truncated ? box.displayText : ""
        ToolTip.visible: shown.truncated && box.hovered
        ToolTip.delay: 500
        delegate: ItemDelegate {
            id: entry
            width: ListView.view ? ListView.view.width : box.width
            height: 22
            highlighted: box.highlightedIndex === index
            contentItem: Text {
                text: modelData
                font.pixelSize: 12
                color: entry.highlighted ? "white" : "black"
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { color: entry.highlighted ? "#0078D4" : "white" }
        }
        // The drop-down is made when it is first opened (a box never opened
        // makes neither it nor its entries), sized there: as wide as its
        // widest entry, at most 115 high.
        popup: T.Popup {
            y: box.height
            width: Math.max(box.width, root.widestEntry + 24 + leftPadding + rightPadding + 2)
            height: Math.min(115, contentItem.implicitHeight + 2)
            topMargin: 6
            bottomMargin: 6

            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: box.delegateModel
                currentIndex: box.highlightedIndex
                highlightMoveDuration: 0

                Rectangle {
                    z: 10
                    width: parent.width
                    height: parent.height
                    color: "transparent"
                    border.color: box.palette.mid
                }

                T.ScrollIndicator.vertical: ScrollIndicator {}
            }

            background: Rectangle {
                color: box.palette.window
            }
        }
    }
}
