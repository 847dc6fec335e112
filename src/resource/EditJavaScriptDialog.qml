import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditJavaScriptDialog"
    title: qsTr("脚本编辑")
}
