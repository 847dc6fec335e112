import QtQuick 2.15
import QtQuick.Controls 2.15

// A menu of the interface. It is as wide as its widest shown entry needs (a
// translation can be longer than the usual width); the window's edges still
// bound it.
Menu {
    font.pixelSize: 12
    width: {
        var w = implicitWidth
        for (var i = 0; i < count; ++i) {
            var entry = itemAt(i)
            if (entry && entry.visible)
                w = Math.max(w, entry.implicitWidth + leftPadding + rightPadding)
        }
        return w
    }
}
