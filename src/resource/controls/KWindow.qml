import QtQuick 2.15
import QtQuick.Window 2.15

// The base of every dialog: a separate window of fixed size, hidden at first,
// placed at the centre of the main window. A right click on its background
// closes it; dragging the background moves it, but never above the screen's
// top nor further down once its top is within 100 pixels of the screen's
// bottom.
Window {
    id: root
    width: 400
    height: 300
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog
    visible: false
    color: userSetting.normalBkColor

    property int fontPixelSize: 12
    default property alias content: body.data

    signal openWindow()
    signal closeWindow()

    function centreOnOwner() {
        var owner = root.transientParent
        if (owner) {
            root.x = owner.x + (owner.width - root.width) / 2
            root.y = owner.y + (owner.height - root.height) / 2
        }
    }

    // The top of the window after a drag by delta: it does not move further
    // down once its top is within 100 pixels of the screen's bottom, nor
    // further up once its top is above the screen.
    function dragTop(top, delta, screenTop, screenHeight) {
        if (delta > 0 && top >= screenTop + screenHeight - 100)
            return top
        if (delta < 0 && top < screenTop)
            return top
        return top + delta
    }

    onOpenWindow: {
        centreOnOwner()
        show()
        raise()
        requestActivate()
    }
    onCloseWindow: close()

    MouseArea {
        id: background
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        property point pressAt
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                root.closeWindow()
                return
            }
            pressAt = Qt.point(mouse.x, mouse.y)
        }
        onPositionChanged: {
            if (!(mouse.buttons & Qt.LeftButton))
                return
            root.x += mouse.x - pressAt.x
            root.y = root.dragTop(root.y, mouse.y - pressAt.y, Screen.virtualY, Screen.height)
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
