import QtQuick 2.15
import QtTest 1.15
import "qrc:/src/resource/MainLogic.js" as MainLogic

// Every file the main window loads is there and builds.
TestCase {
    name: "Load"

    function build(url) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, url + ": " + c.errorString())
        var o = c.createObject(null)
        verify(o !== null, url + " was not created")
        return o
    }

    function test_dialogFiles() {
        var files = MainLogic.dialogFiles()
        for (var i = 0; i < files.length; ++i) {
            var o = build("qrc:/src/resource/" + files[i] + ".qml")
            compare(o.visible, false, files[i] + " starts hidden")
            verify(o.title !== undefined && o.title !== "", files[i] + " has a title")
            o.destroy()
        }
    }
}
