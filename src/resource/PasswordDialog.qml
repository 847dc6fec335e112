import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "PasswordDialog"
    title: qsTr("密码")
}
