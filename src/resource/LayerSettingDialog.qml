import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "LayerSettingDialog"
    title: qsTr("图层参数")
}
