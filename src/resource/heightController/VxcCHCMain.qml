import QtQuick 2.15
import Varnex 1.0

// The controller's own front panel, mirrored: its screen, read every 200 ms
// while the panel is shown, and its key pad. A key goes down on press and
// comes up on release or when the press is cancelled.
KWindow {
    id: root
    objectName: "VxcCHCMain"
    title: qsTr("调高器")
    width: 600
    height: 430

    readonly property int screenWidth: 192
    readonly property int screenHeight: 64
    readonly property int scale: 3
    // The last image read (12288 values, row by row).
    property var pixels: []

    function refresh() {
        pixels = heightController.getImage()
        screen.requestPaint()
    }

    // Opens the panel and starts the one-key capacitance calibration.
    function openAndCalibrate() {
        openWindow()
        cutter.oneKeyCalibration()
    }

    onOpenWindow: refresh()

    Timer {
        objectName: "screenTimer"
        interval: 200
        repeat: true
        running: root.visible
        onTriggered: root.refresh()
    }

    Canvas {
        id: screen
        objectName: "chcScreen"
        x: (root.width - width) / 2
        y: 8
        width: root.screenWidth * root.scale
        height: root.screenHeight * root.scale
        renderStrategy: Canvas.Immediate
        onPaint: {
            var ctx = getContext("2d")
            ctx.fillStyle = "blue"
            ctx.fillRect(0, 0, width, height)
            ctx.fillStyle = "white"
            var px = root.pixels
            var n = Math.min(px.length, root.screenWidth * root.screenHeight)
            for (var i = 0; i < n; ++i) {
                if (px[i])
                    ctx.fillRect((i % root.screenWidth) * root.scale,
                                 Math.floor(i / root.screenWidth) * root.scale, root.scale, root.scale)
            }
        }
    }

    // Key rows: label and key code.
    readonly property var keyRows: [
        [[qsTr("跟随开"), 12], [qsTr("跟随关"), 13], [qsTr("跟随快"), 14], [qsTr("跟随慢"), 15], [qsTr("跟随高"), 16], [qsTr("跟随低"), 17]],
        [[qsTr("停止"), 18], [qsTr("回原"), 19], ["<", 20], [">", 21], [qsTr("变速"), 24], [qsTr("确认"), 25]],
        [["1", 1], ["2", 2], ["3", 3], ["4", 4], ["5", 5], [qsTr("取消"), 26]],
        [["6", 6], ["7", 7], ["8", 8], ["9", 9], ["0", 0], [".", 10]],
        [["<-", 11]]
    ]

    Column {
        x: screen.x
        y: screen.y + screen.height + 10
        spacing: 4
        Repeater {
            model: root.keyRows
            Row {
                spacing: 4
                property var keys: modelData
                Repeater {
                    model: keys
                    Rectangle {
                        objectName: "chcKey" + modelData[1]
                        width: (screen.width - 5 * 4) / 6
                        height: 30
                        radius: 3
                        color: keyArea.pressed ? "#8fb3e0" : "#dde3ea"
                        border.color: "#7a8694"
                        Text {
                            anchors.centerIn: parent
                            text: modelData[0]
                            font.pixelSize: root.fontPixelSize
                        }
                        MouseArea {
                            id: keyArea
                            anchors.fill: parent
                            onPressed: heightController.sendKeyState(modelData[1], false)
                            onReleased: heightController.sendKeyState(modelData[1], true)
                            onCanceled: heightController.sendKeyState(modelData[1], true)
                        }
                    }
                }
            }
        }
    }
}
