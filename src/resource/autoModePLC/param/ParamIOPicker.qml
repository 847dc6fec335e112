import QtQuick 2.15
import QtQuick.Controls 2.15

// The choice of one input or output number, named as the IO pages name it
// (board form, and what the number is registered for). Reading an input or
// switching an output claims nothing in the IO registry.
ComboBox {
    id: box
    property bool inputs: true
    property int number: 0
    signal chosen(int number)

    function numbers() {
        var l = inputs ? ioManager.inputNumber : ioManager.outputNumber
        if (!l || l.length === 0) {
            l = []
            for (var i = 0; i < 32; ++i)
                l.push(i)
        }
        return l
    }
    function label(n) {
        var form = ioManager.ioNumberToBorldNumber(n)
        var names = inputs ? ioManager.inputRegistName : ioManager.outputRegistName
        var owner = n >= 0 && n < names.length ? names[n] : ""
        return (n >= 32 ? form + "(" + n + ")" : form) + (owner !== "" ? " " + owner : "")
    }
    model: numbers()
    implicitWidth: 96
    displayText: label(number)
    delegate: ItemDelegate { width: box.width; text: box.label(modelData) }
    onActivated: {
        number = model[index]
        chosen(number)
    }
}
