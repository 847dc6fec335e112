import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "DoublePlatFormSelectFileDialog"
    title: qsTr("双平台选择文件")
}
