import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "RepeateCutDialog"
    title: qsTr("重复加工")
}
