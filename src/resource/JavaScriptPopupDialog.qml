import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "JavaScriptPopupDialog"
    title: qsTr("脚本")
}
