import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "FirstReturnOrgDialog"
    title: qsTr("回零")
}
