import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "MotorInterfereCorrectDialog"
    title: qsTr("电机干涉校正")
}
