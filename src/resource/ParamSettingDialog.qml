import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "ParamSettingDialog"
    title: qsTr("参数设置")
}
