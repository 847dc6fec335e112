import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "IsShowSomeUI"
    title: qsTr("界面显示")
}
