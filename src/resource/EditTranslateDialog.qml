import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditTranslateDialog"
    title: qsTr("平移")
}
