import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "LowPasswordDialog"
    title: qsTr("管理员密码")
}
