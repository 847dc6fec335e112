import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditMutiFileConfig"
    title: qsTr("多文件加工")
}
