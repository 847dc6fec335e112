import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditCurseChart"
    title: qsTr("曲线编辑")
}
