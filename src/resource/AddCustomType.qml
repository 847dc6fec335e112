import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "AddCustomType"
    title: qsTr("添加自定义类型")
}
