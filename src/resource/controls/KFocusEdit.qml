import QtQuick 2.15

// The keypad as a free pop-up; pressOk receives the entered value.
KKeypad {
    id: root
    property var pressOk: function(value) {}
    onAccepted: if (typeof pressOk === "function") pressOk(value)
    function openWith(text) {
        begin(text)
        open()
    }
}
