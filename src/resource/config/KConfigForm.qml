import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource"

// The fields of a configuration page, from a list of field descriptions:
//   { kind: "heading" | "check" | "number" | "text" | "combo" | "polar" | "note" | "axis" | "button",
//     key: property name, caption, unit, min, max (a ranged number field),
//     items (combo texts), bool (a combo or check of a bool property),
//     bit (polar: the bit 1 to 4 of the polarity word), target (default userSetting),
//     values (combo: the value stored for each item),
//     enabledBy (the settings flags that enable the field: "name", "!name",
//     joined by "&"; "jobRunning" is whether a job runs),
//     slot (check and number: an entry of a per-motor list of the device
//     configuration: slot is the list, motors the settings naming the motors
//     written, the first the axis's own; count: a whole number other than 0;
//     slot "travel" (with x) and "circleCount" are the machine page's travel
//     and counts per turn, slot "airPressure" a gas pressure typed in the
//     display unit and kept in bar, see writeValue) }
// An "axis" field chooses the motor number of its key through the axis model
// (0 gives the number back). A "button" (caption) calls the method named
// by method on its target, with the setting named by argument, and shows
// beside it the state of its key: busyText while the target's busy
// property is set, else onText or offText.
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
    // ---- entries of the per-motor lists ----
    // The motor number a setting holds, when it names a motor (1 to 12).
    function motorOf(key) {
        var m = Number(userSetting[key])
        return (isFinite(m) && m >= 1 && m < 13 && m === Math.floor(m)) ? m : -1
    }
    function listEntry(list, motorKey) {
        var m = motorOf(motorKey)
        var l = deviceConfig[list]
        return (m >= 0 && l && m < l.length) ? l[m] : 0
    }
    // A combo with values: the place of the stored value among them (-1:
    // none of them, nothing shown as chosen).
    function valueIndex(f) {
        var v = root.targetOf(f)[f.key]
        for (var i = 0; i < f.values.length; ++i)
            if (f.values[i] === v || (typeof f.values[i] === "number" && Number(v) === f.values[i]))
                return i
        return -1
    }
    function readValue(f) {
        if (f.slot === "airPressure")
            return Number(actionDispatch.unitAirTranslate(Number(userSetting[f.key]), false).toFixed(3))
        if (f.slot === "travel") {
            var low = f.x ? deviceConfig.cutRangeLeft : deviceConfig.cutRangeBottom
            var high = f.x ? deviceConfig.cutRangeRight : deviceConfig.cutRangeTop
            return Math.max(Math.abs(low), Math.abs(high))
        }
        if (f.slot === "circleCount")
            return deviceConfig.wAxisCircleCount
        return listEntry(f.slot, f.motors[0])
    }
    // True when the value was taken.
    function writeValue(f, value) {
        if (f.slot === "airPressure") {
            // A pressure in the display unit, kept in bar; above zero, since
            // the gas's voltage is the pressure over it.
            var bar = actionDispatch.unitAirTranslate(value, true)
            if (!(value > 0) || !isFinite(value) || !isFinite(bar) || bar > 1000)
                return false
            userSetting[f.key] = bar
            return true
        }
        if (f.slot === "travel") {
            // One number: with a positive count numerator of the axis's
            // motor it is the right (top) end and the left (bottom) one is 0,
            // otherwise the left (bottom) end is its negative and the right
            // (top) one 0.
            if (!(value >= 0) || !isFinite(value))
                return false
            var forward = Number(listEntry("countNumerator", f.x ? "xAxisMainMoterNum" : "yAxisMainMoterNum")) > 0
            deviceConfig[f.x ? "cutRangeLeft" : "cutRangeBottom"] = forward ? 0 : -value
            deviceConfig[f.x ? "cutRangeRight" : "cutRangeTop"] = forward ? value : 0
            return true
        }
        if (f.slot === "circleCount") {
            // Tube mode: the rotary axis's counts per turn, and the X motor's
            // counts per unit derived from them, kept as a fraction over 1000.
            var xm = motorOf("xAxisMainMoterNum")
            var unit = motionManager.convertCircleCountToCountUnit(value)
            if (xm < 0 || !(value > 0) || !isFinite(unit) || Math.abs(unit * 1000) < 1 || Math.abs(unit * 1000) > 2147483647)
                return false
            deviceConfig.wAxisCircleCount = value
            deviceConfig.setCountPerUnit(xm, unit * 1000, 1000)
            return true
        }
        if (f.count && (value !== Math.floor(value) || value === 0 || Math.abs(value) > 2147483647))
            return false
        var own = motorOf(f.motors[0])
        if (own < 0)
            return false
        var ok = false
        for (var i = 0; i < f.motors.length; ++i) {
            var m = motorOf(f.motors[i])
            if (m < 0)
                continue
            var done = deviceConfig[f.slot + "SetAt"](m, f.count ? value : !!value)
            if (m === own)
                ok = done
        }
        return ok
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
                               : f.kind === "polar" ? polarRow
                               : f.kind === "axis" ? axisRow
                               : f.kind === "button" ? buttonRow : noteRow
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
                        function value() {
                            return row.f.slot !== undefined ? !!root.readValue(row.f) : !!root.targetOf(row.f)[row.f.key]
                        }
                        checked: value()
                        onToggled: {
                            if (row.f.slot !== undefined)
                                root.writeValue(row.f, checked)
                            else
                                root.targetOf(row.f)[row.f.key] = checked
                            root.fieldChanged(row.f.key, checked)
                            checked = Qt.binding(function() { return value() })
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
                        owner: root
                        spec: row.f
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
                            // a built-in default text shows in the operator's language
                            text: KShownText.text(String(root.targetOf(row.f)[row.f.key]))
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
                        currentIndex: row.f.values !== undefined ? root.valueIndex(row.f)
                                    : row.f.bool ? (root.targetOf(row.f)[row.f.key] ? 1 : 0)
                                                 : Number(root.targetOf(row.f)[row.f.key])
                        onActivated: {
                            var v = row.f.values !== undefined ? row.f.values[index]
                                  : row.f.bool ? index === 1 : index
                            root.targetOf(row.f)[row.f.key] = v
                            root.fieldChanged(row.f.key, v)
                            currentIndex = Qt.binding(function() {
                                return row.f.values !== undefined ? root.valueIndex(row.f)
                                     : row.f.bool ? (root.targetOf(row.f)[row.f.key] ? 1 : 0)
                                                  : Number(root.targetOf(row.f)[row.f.key])
                            })
                        }
                    }
                }
                Component {
                    id: buttonRow
                    Row {
                        spacing: 8
                        readonly property var target: root.targetOf(row.f)
                        KButton {
                            objectName: "field_" + row.f.key
                            text: row.f.caption
                            onClicked: {
                                if (row.f.argument !== undefined)
                                    parent.target[row.f.method](userSetting[row.f.argument])
                                else
                                    parent.target[row.f.method]()
                            }
                        }
                        Text {
                            objectName: "state_" + row.f.key
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: 12
                            text: row.f.busy !== undefined && parent.target[row.f.busy] ? row.f.busyText
                                : parent.target[row.f.key] ? row.f.onText : row.f.offText
                        }
                    }
                }
                Component {
                    id: axisRow
                    Row {
                        spacing: 6
                        Text { width: 150; text: row.f.caption; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                        KAxisComboBox {
                            objectName: "field_" + row.f.key
                            number: Number(userSetting[row.f.key])
                            onChanged: {
                                userSetting[row.f.key] = newNumber
                                root.fieldChanged(row.f.key, newNumber)
                                number = Qt.binding(function() { return Number(userSetting[row.f.key]) })
                            }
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
