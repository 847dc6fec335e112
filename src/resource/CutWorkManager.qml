import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CutWorkManager"
    title: qsTr("加工管理")
}
