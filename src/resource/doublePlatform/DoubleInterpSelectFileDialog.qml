import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "DoubleInterpSelectFileDialog"
    title: qsTr("双插补选择文件")
}
