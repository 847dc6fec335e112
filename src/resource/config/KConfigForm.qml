import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource"

// The fields of a configuration page, from a list of field descriptions:
//   { kind: "heading" | "check" | "number" | "text" | "combo" | "polar" | "note",
//     key: property name, caption, unit, min, max (a ranged number field),
//     items (combo texts), bool (a combo or check of a bool property),
//     bit (polar: the bit 1 to 4 of the polarity word), target (default userSetting),
//     enabledBy (the settings flags that enable the field: "name", "!name",
//     joined by "&"; "jobRunning" is whether a job runs) }
// Every write is followed by fieldChanged(key, value).
// Numbers are written only when their text is a number (ranged ones only
// within the range, else the range warning), check boxes and combo boxes on
// every change, texts on every keystroke.
Flickable {
    id: root
    property var fields: []
    property var defaultTarget: userSetting
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 20
    ScrollBar.vertical: ScrollBar { }

    function targetOf(f) { return f.target !== undefined ? f.target : root.defaultTarget }
    readonly property bool jobRunning: typeof cutter !== "undefined" && !!cutter && !!cutter.isRunning
    signal fieldChanged(string key, var value)
    function fieldEnabled(f) {
        if (f.enabledBy === undefined || f.enabledBy === "")
            return true
        var conditions = String(f.enabledBy).split("&")
        for (var i = 0; i < conditions.length; ++i) {
            var c = conditions[i]
            var negated = c.charAt(0) === "!"
            var name = negated ? c.substring(1) : c
            var on = name === "jobRunning" ? root.jobRunning : !!userSetting[name]
            if (negated ? on : !on)
                return false
        }
        return true
    }
    // Sets or clears one bit (1 to 4) of a polarity word, the others kept.
    function setBit(word, bit, on) {
        var mask = 1 << (bit - 1)
        return on ? (word | mask) : (word & ~mask)
    }

    Column {
        id: column
        x: 10
        y: 10
        width: root.width - 30
        spacing: 6
        Repeater {
            model: root.fields
            delegate: Loader {
                id: row
                property var f: modelData
                width: column.width
                objectName: "row_" + (f.key !== undefined ? f.key + (f.bit !== undefined ? "_" + f.bit : "") : index)
                enabled: root.fieldEnabled(f)
                sourceComponent: f.kind === "heading" ? headingRow
                               : f.kind === "check" ? checkRow
                               : f.kind === "number" ? numberRow
                               : f.kind === "text" ? textRow
                               : f.kind === "combo" ? comboRow
                               : f.kind === "polar" ? polarRow : noteRow
                Component {
                    id: headingRow
                    Text { text: row.f.caption; font.pixelSize: 13; font.bold: true; topPadding: 6 }
                }
                Component {
                    id: noteRow
                    Text { text: row.f.caption; font.pixelSize: 12; color: row.f.color !== undefined ? row.f.color : "#555555"; wrapMode: Text.WordWrap; width: column.width }
                }
                Component {
                    id: checkRow
                    KCheckBox {
                        objectName: "field_" + row.f.key
                        text: row.f.caption
                        checked: !!root.targetOf(row.f)[row.f.key]
                        onToggled: {
                            root.targetOf(row.f)[row.f.key] = checked
                            root.fieldChanged(row.f.key, checked)
                            checked = Qt.binding(function() { return !!root.targetOf(row.f)[row.f.key] })
                        }
                    }
                }
                Component {
                    id: numberRow
                    KSettingField {
                        objectName: "field_" + row.f.key
                        target: root.targetOf(row.f)
                        key: row.f.key
                        caption: row.f.caption
                        unit: row.f.unit !== undefined ? row.f.unit : ""
                        fieldWidth: 120
                        ranged: row.f.min !== undefined && row.f.max !== undefined
                        minValue: row.f.min !== undefined ? row.f.min : -1e9
                        maxValue: row.f.max !== undefined ? row.f.max : 1e9
                        onAccepted: {
                            if (ranged && !(isDecimal(text) && inRange(Number(text))))
                                return
                            root.fieldChanged(row.f.key, Number(text))
                        }
                    }
                }
                Component {
                    id: textRow
                    Row {
                        spacing: 6
                        Text { width: 150; text: row.f.caption; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                        TextField {
                            objectName: "field_" + row.f.key
                            width: 260
                            height: 24
                            font.pixelSize: 12
                            selectByMouse: true
                            text: String(root.targetOf(row.f)[row.f.key])
                            onTextEdited: {
                                root.targetOf(row.f)[row.f.key] = text
                                root.fieldChanged(row.f.key, text)
                            }
                        }
                    }
                }
                Component {
                    id: comboRow
                    KComboBox {
                        objectName: "field_" + row.f.key
                        caption: row.f.caption
                        model: row.f.items
                        currentIndex: row.f.bool ? (root.targetOf(row.f)[row.f.key] ? 1 : 0)
                                                 : Number(root.targetOf(row.f)[row.f.key])
                        onActivated: {
                            root.targetOf(row.f)[row.f.key] = row.f.bool ? index === 1 : index
                            root.fieldChanged(row.f.key, index)
                        }
                    }
                }
                Component {
                    id: polarRow
                    Row {
                        spacing: 8
                        readonly property int word: Number(root.targetOf(row.f)[row.f.key])
                        readonly property bool open: (word & (1 << (row.f.bit - 1))) !== 0
                        Text { width: 150; text: row.f.caption; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                        RadioButton {
                            objectName: "field_" + row.f.key + "_" + row.f.bit + "_open"
                            text: qsTr("常开")
                            font.pixelSize: 12
                            checked: parent.open
                            onClicked: {
                                root.targetOf(row.f)[row.f.key] = root.setBit(parent.word, row.f.bit, true)
                                root.fieldChanged(row.f.key, root.targetOf(row.f)[row.f.key])
                            }
                        }
                        RadioButton {
                            objectName: "field_" + row.f.key + "_" + row.f.bit + "_closed"
                            text: qsTr("常闭")
                            font.pixelSize: 12
                            checked: !parent.open
                            onClicked: {
                                root.targetOf(row.f)[row.f.key] = root.setBit(parent.word, row.f.bit, false)
                                root.fieldChanged(row.f.key, root.targetOf(row.f)[row.f.key])
                            }
                        }
                    }
                }
            }
        }
    }
}
