import QtQuick 2.15
import Varnex 1.0

// A number field bound to one property of an object (a setting). With
// ranged, a value outside [minValue, maxValue] is refused with the range
// warning and the last valid value comes back; without, a typed text is
// taken only when it is a number, else the stored value is shown again.
KRangeTextEdit {
    id: root

    property var target: userSetting
    property string key: ""
    property bool ranged: false
    // A value that is no plain property (an entry of a per-motor list, two
    // properties at once): owner.readValue(spec) gives it,
    // owner.writeValue(spec, value) stores it and answers whether it was
    // taken. A refused value is told with the field's caption and the stored
    // value comes back.
    property var owner: null
    property var spec: null
    readonly property bool custom: !!owner && !!spec && spec.slot !== undefined
    // Whether the text being typed is a number.
    property bool typedNumber: true
    // A ranged field that also tells the operator when a typed text is no
    // number (else that text is silently replaced by the stored value).
    property bool warnNotNumber: false

    // A plain decimal number ("12", "-0.5", "1e3"), nothing else.
    function isDecimal(t) {
        return /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(String(t).trim()) && isFinite(Number(t))
    }
    function stored() {
        if (custom)
            return Number(owner.readValue(spec))
        return target && key !== "" ? Number(target[key]) : NaN
    }
    // Shows the stored value again.
    function load() {
        var v = stored()
        text = isFinite(v) ? String(v) : "0"
        lastValidText = text
        typedNumber = true
    }
    function store(value) {
        if (!isFinite(value) || (ranged && !inRange(value)))
            return false
        if (custom) {
            if (owner.writeValue(spec, value))
                return true
            drawingView.notifyWarning(caption + qsTr("设置失败"), 1)
            load()
            return false
        }
        if (!target || key === "")
            return false
        if (Number(target[key]) !== value)
            target[key] = value
        return true
    }
    // The range of an unranged field is anything; its tool tip says nothing.
    function rangeTip() {
        return ranged ? caption + qsTr("的范围在") + minValue + "--" + maxValue + qsTr("之间") : caption
    }
    function check() {
        if (!ranged)
            return true
        var value = Number(text)
        if ((typedNumber || !warnNotNumber) && isDecimal(text) && inRange(value)) {
            lastValidText = text
            return true
        }
        drawingView.notifyWarning(rangeWarning(), 1)
        text = lastValidText
        return false
    }
    function delaySaveRoutine() {
        if (typedNumber)
            store(Number(text))
    }

    Component.onCompleted: load()
    onEdited: {
        typedNumber = isDecimal(field.text)
    }
    onAccepted: {
        if (ranged) {
            // A text that was no number (shown as 0 by now) stores nothing.
            if (typedNumber && isDecimal(text) && inRange(Number(text))) {
                if (store(Number(text)))
                    lastValidText = text
            }
            else if (!typedNumber)
                load()
            return
        }
        if (typedNumber && store(Number(text)))
            lastValidText = text
        else
            load()
    }
}
