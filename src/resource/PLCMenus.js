.pragma library

// The action menus of the hook editor: the catalogue actions each submenu
// offers, by their untranslated names, in menu order.

// Rows 0 to 18 of the hook tree (the group "切割流程" and its hooks up to
// "文件结束并回零后") run inside a job and get the running menu.
var runningRowLimit = 19

function range(prefix, from, to, suffix) {
    var names = []
    for (var i = from; i <= to; ++i)
        names.push(prefix + i + suffix)
    return names
}

var inputItems = ["等待某个输入口"].concat(range("等待输入口", 1, 6, ""))
var outputItems = ["关闭所有输出口", "打开某个输出口"].concat(range("打开", 0, 6, "输出口"),
                                                              ["关闭某个输出口"], range("关闭", 0, 6, "输出口"))
var laserBasic = ["开激光", "关激光", "开光闸", "关光闸", "开红光", "关红光", "设置占空比", "设置脉冲频率", "设置峰值功率"]

function runningMenu() {
    var laser = laserBasic.slice()
    var stages = ["切割", "一级", "二级", "三级"]
    for (var s = 0; s < stages.length; ++s)
        laser.push("设置" + stages[s] + "占空比", "设置" + stages[s] + "脉冲频率", "设置" + stages[s] + "峰值功率")
    return [
        { title: "激光", items: laser },
        { title: "焦点控制", items: ["改变焦点到", "调整焦点（相对）", "设置切割焦点位置", "设置一级焦点位置", "设置二级焦点位置",
                                    "设置三级焦点位置", "改变焦点到（并行）", "调整焦点（相对）（并行）", "设置切割焦点位置（并行）",
                                    "设置一级焦点位置（并行）", "设置二级焦点位置（并行）", "设置三级焦点位置（并行）",
                                    "等待焦点动作完成（并行）"] },
        { title: "气体", items: ["打开气体", "关闭气体", "设置切割气压", "设置一级气压", "设置二级气压", "设置三级气压",
                                "打开气体（并行）", "关闭气体（并行）", "设置切割气压（并行）", "设置一级气压（并行）",
                                "设置二级气压（并行）", "设置三级气压（并行）", "等待气体动作完成（并行）"] },
        { title: "数字输入", items: inputItems },
        { title: "数字输出", items: outputItems },
        { title: "延时", items: ["切割停留时间", "一级停留时间", "二级停留时间", "三级停留时间", "冷却点延时", "关光前延时",
                                "一级停光吹气延时", "二级停光吹气延时", "三级停光吹气延时", "延时"] },
        { title: "调用过程", items: range("", 1, 15, "号自定义过程") }
    ]
}

function idleMenu() {
    return [
        { title: "激光", items: laserBasic.slice() },
        { title: "气体", items: ["打开气体", "关闭气体", "打开气体（并行）", "关闭气体（并行）", "等待气体动作完成（并行）"] },
        { title: "数字输入", items: inputItems },
        { title: "数字输出", items: outputItems },
        { title: "延时", items: ["延时"] }
    ]
}

// The menu for the selected row of the hook tree.
function menuFor(row) {
    return row >= 0 && row < runningRowLimit ? runningMenu() : idleMenu()
}

