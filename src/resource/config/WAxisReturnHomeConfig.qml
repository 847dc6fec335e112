import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// The W axis's homing page: whether it takes part in homing and, while it
// does, its direction, signal and index choices.
Item {
    id: root
    objectName: "WAxisReturnHomeConfig"

    KGroupBox {
        x: 8
        y: 8
        width: root.width - 16
        title: qsTr("w轴回零")
        Column {
            spacing: 8
            KCheckBox {
                objectName: "isWAxisReturnHome"
                text: qsTr("w轴是否参与回零")
                checked: userSetting.isWAxisReturnHome
                onToggled: userSetting.isWAxisReturnHome = checked
            }
            KGroupBox {
                title: qsTr("信号检测")
                enabled: userSetting.isWAxisReturnHome
                Column {
                    spacing: 4
                    KComboBox {
                        objectName: "wAxisUpperDir"
                        caption: qsTr("w轴搜索原点方向")
                        model: [qsTr("正向"), qsTr("负向")]
                        boxWidth: 130
                        currentIndex: userSetting.wAxisUpperDir
                        onActivated: userSetting.wAxisUpperDir = index
                    }
                    KComboBox {
                        objectName: "wAxisReturnHomeSampleSignalType"
                        caption: qsTr("w轴回原点采样信号")
                        model: [qsTr("原点信号"), qsTr("限位信号")]
                        boxWidth: 130
                        currentIndex: userSetting.wAxisReturnHomeSampleSignalType
                        onActivated: userSetting.wAxisReturnHomeSampleSignalType = index
                    }
                }
            }
            KGroupBox {
                title: qsTr("原点方向")
                enabled: userSetting.isWAxisReturnHome
                Column {
                    spacing: 4
                    KCheckBox {
                        objectName: "wAxisEnableZPhase"
                        text: qsTr("w轴启用Z相信号")
                        checked: userSetting.wAxisEnableZPhase
                        onToggled: userSetting.wAxisEnableZPhase = checked
                    }
                    KComboBox {
                        objectName: "wAxisReturnHomeToLimitDirType"
                        caption: qsTr("w轴回原点极限方向")
                        model: [qsTr("正向"), qsTr("负向"), qsTr("正向(上升沿)"), qsTr("正向(下降沿)"),
                                qsTr("负向(上升沿)"), qsTr("负向(下降沿)")]
                        boxWidth: 130
                        currentIndex: userSetting.wAxisReturnHomeToLimitDirType
                        onActivated: userSetting.wAxisReturnHomeToLimitDirType = index
                    }
                }
            }
        }
    }
}
