import QtQuick 2.15
import QtQuick.Controls 2.15

// The action menu of a handwheel user key: "无动作" and every catalogue
// action; the outputs by style, each in four ranges. Choosing an entry
// stores its key in the setting of key `keyNum` (1..5 the plain binding of
// K1..K5, 101..105 the binding with Fn held).
Menu {
    id: menu
    objectName: "KHandleBoxActionMenu"
    property int keyNum: 1

    function store(key) {
        var fn = keyNum > 100
        var n = fn ? keyNum - 100 : keyNum
        if (n < 1 || n > 5)
            return
        userSetting[(fn ? "FnKey" : "Key") + n + "HandleBoxDoActionKey"] = key
    }
    readonly property var families: ["加工控制", "点动", "回零/回原点", "标记/返回标记", "选择坐标系", "激光控制",
                                     "调高器控制", "气体控制", "输出口", "自定义过程"]
    readonly property var styles: [["打开输出口", "打开输出口%1", "输出"], ["关闭输出口", "关闭输出口%1", "关闭"],
                                   ["开关输出口(自锁)", "开关输出口%1(自锁)", "开关输出口"],
                                   ["开关输出口(触点)", "开关输出口%1(触点)", "开关输出口"]]
    readonly property var ranges: [[0, 6], [7, 12], [13, 18], [19, 26]]

    Menu {
        title: qsTr("无动作")
        MenuItem { text: qsTr("无动作"); onTriggered: menu.store("无动作") }
    }
    Instantiator {
        model: 10
        delegate: Menu {
            id: family
            property int familyIndex: index
            title: qsTr(menu.families[index])
            Instantiator {
                // the output family is made of its style menus below
                model: family.familyIndex === 8 ? [] : configActions.familyKeys(family.familyIndex)
                delegate: MenuItem { text: configActions.displayText(modelData); onTriggered: menu.store(modelData) }
                onObjectAdded: family.insertItem(index, object)
                onObjectRemoved: family.removeItem(object)
            }
            Instantiator {
                model: family.familyIndex === 8 ? menu.styles : []
                delegate: Menu {
                    id: style
                    property var entry: modelData
                    title: qsTr(entry[0])
                    Instantiator {
                        model: menu.ranges
                        delegate: Menu {
                            id: range
                            property var span: modelData
                            title: qsTr(style.entry[2]) + span[0] + "-" + span[1]
                            Instantiator {
                                model: range.span[1] - range.span[0] + 1
                                delegate: MenuItem {
                                    readonly property string key: style.entry[1].arg(range.span[0] + index)
                                    text: configActions.displayText(key)
                                    onTriggered: menu.store(key)
                                }
                                onObjectAdded: range.insertItem(index, object)
                                onObjectRemoved: range.removeItem(object)
                            }
                        }
                        onObjectAdded: style.insertMenu(index, object)
                        onObjectRemoved: style.removeMenu(object)
                    }
                }
                onObjectAdded: family.insertMenu(index, object)
                onObjectRemoved: family.removeMenu(object)
            }
        }
        onObjectAdded: menu.insertMenu(index + 1, object)
        onObjectRemoved: menu.removeMenu(object)
    }
}
