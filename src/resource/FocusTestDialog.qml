import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "FocusTestDialog"
    title: qsTr("焦点测试")
}
