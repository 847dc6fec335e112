import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource"

// The squareness correction: the sides and diagonals of a rectangle the
// machine ran empty, measured by the operator; the cut paths are corrected
// by them while the correction is on.
Item {
    id: root
    objectName: "VerticalityCorrectionPage"
    implicitWidth: 520
    implicitHeight: 420

    function reload() {
        var fields = [ab, ac, l1, l2]
        for (var i = 0; i < fields.length; ++i)
            fields[i].load()
    }
    onVisibleChanged: if (visible) reload()

    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 16
        ColumnLayout {
            spacing: 8
            Layout.alignment: Qt.AlignTop
            KCheckBox {
                objectName: "enableCorrection"
                text: qsTr("启用垂直度矫正")
                checked: userSetting.enableVerticalityCorrection
                onToggled: userSetting.enableVerticalityCorrection = checked
            }
            ButtonGroup { id: types }
            RadioButton {
                objectName: "baseX"
                text: qsTr("以X轴为基准矫正Y轴")
                font.pixelSize: 12
                enabled: userSetting.enableVerticalityCorrection
                checked: userSetting.correctionType
                ButtonGroup.group: types
                onToggled: if (checked) userSetting.correctionType = true
            }
            RadioButton {
                objectName: "baseY"
                text: qsTr("以Y轴为基准矫正X轴")
                font.pixelSize: 12
                enabled: userSetting.enableVerticalityCorrection
                checked: !userSetting.correctionType
                ButtonGroup.group: types
                onToggled: if (checked) userSetting.correctionType = false
            }
            Text { text: qsTr("空走一个矩形,输入边长AB, AC 和 对角线长度L1, L2."); font.pixelSize: 12 }
            KSettingField { id: ab; objectName: "ab"; caption: qsTr("AB长度: "); unit: "mm"; key: "abDistance"; ranged: true; minValue: 50; maxValue: 300 }
            KSettingField { id: ac; objectName: "ac"; caption: qsTr("AC长度: "); unit: "mm"; key: "acDistance"; ranged: true; minValue: 50; maxValue: 300 }
            KSettingField { id: l1; objectName: "l1"; caption: qsTr("L1长度: "); unit: "mm"; key: "l1Distance"; ranged: true; minValue: 50; maxValue: 500 }
            KSettingField { id: l2; objectName: "l2"; caption: qsTr("L2长度: "); unit: "mm"; key: "l2Distance"; ranged: true; minValue: 50; maxValue: 500 }
        }
        // The measured rectangle: A at the corner, B along the base axis, C
        // along the corrected one, L1 and L2 its diagonals.
        Canvas {
            id: picture
            objectName: "picture"
            Layout.preferredWidth: 200
            Layout.preferredHeight: 200
            Layout.alignment: Qt.AlignTop
            property bool baseX: userSetting.correctionType
            onBaseXChanged: requestPaint()
            onPaint: {
                var g = getContext("2d")
                g.reset()
                g.strokeStyle = "black"
                g.fillStyle = "black"
                g.font = "12px sans-serif"
                var a = { x: 30, y: 170 }, b, c, d
                // The corrected side leans a little, as measured.
                if (baseX) {
                    b = { x: 170, y: 170 }
                    c = { x: 42, y: 30 }
                } else {
                    b = { x: 170, y: 158 }
                    c = { x: 30, y: 30 }
                }
                d = { x: b.x + c.x - a.x, y: b.y + c.y - a.y }
                g.beginPath()
                g.moveTo(a.x, a.y); g.lineTo(b.x, b.y); g.lineTo(d.x, d.y); g.lineTo(c.x, c.y); g.closePath()
                g.stroke()
                g.setLineDash([4, 3])
                g.beginPath()
                g.moveTo(a.x, a.y); g.lineTo(d.x, d.y)
                g.moveTo(b.x, b.y); g.lineTo(c.x, c.y)
                g.stroke()
                g.fillText("A", a.x - 14, a.y + 4)
                g.fillText("B", b.x + 4, b.y + 4)
                g.fillText("C", c.x - 14, c.y + 4)
                g.fillText("L1", (a.x + d.x) / 2 + 6, (a.y + d.y) / 2 + 14)
                g.fillText("L2", (b.x + c.x) / 2 - 20, (b.y + c.y) / 2 - 4)
            }
        }
    }
}
