import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "MessageReturnOrgDialog"
    title: qsTr("回零提示")
}
