/*
 * Turns Chinese texts put together at run time into the language of the installed translator. A
 * line goes from KShownText::translate() to shown(), which tries it whole, then against the
 * patterns with places, then cut into pieces; captured arguments and pieces go through shown()
 * again, down to a limited depth. What is not known comes back unchanged. On the application's
 * thread ShownCache stands in front of this search and remembers its results until the language
 * changes; other threads run the search each time.
 */
#include "kshowntext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QThread>
#include <QVector>

#include <algorithm>

namespace {

// Every QT_TRANSLATE_NOOP below spells this name out again, because lupdate reads the literal in
// the macro and not this constant. The two must stay equal: at run time the macro leaves just the
// plain string, and translate() finds an entry only under the context it was collected with.
const char *const Context = "KShownText";

// Texts with places: the program puts numbers, names, paths or answers of
// the card where the places stand. The form here is the one looked up; a
// text written with printf conversions is listed with %1, %2 ... instead.
const char *const Patterns[] = {
    QT_TRANSLATE_NOOP("KShownText", "%1: 该命令尚未提供"),
    QT_TRANSLATE_NOOP("KShownText", "曲线文件过大，未读取: %1"),
    QT_TRANSLATE_NOOP("KShownText", "曲线文件 %1 中的曲线未读取: %2"),
    QT_TRANSLATE_NOOP("KShownText", "曲线文件保存失败: %1 %2"),
    QT_TRANSLATE_NOOP("KShownText", "loadOneLayerCurse: 图层%1不存在"),
    QT_TRANSLATE_NOOP("KShownText", "saveOneLayerCurse: 图层%1不存在"),
    QT_TRANSLATE_NOOP("KShownText", "选择小于%1"),
    QT_TRANSLATE_NOOP("KShownText", "当前半径为 %1 ，该图形半径为 %2 ，图形宽度与指定半径不一致，需要修复"),
    QT_TRANSLATE_NOOP("KShownText", "回零限位方向类型%1无效，请检查"),
    QT_TRANSLATE_NOOP("KShownText", "配置工具板卡同步失败：板卡未接受 %1"),
    QT_TRANSLATE_NOOP("KShownText", "软限位设置失败：板卡未接受 %1"),
    QT_TRANSLATE_NOOP("KShownText", "调高器显示程序不存在：%1"),
    QT_TRANSLATE_NOOP("KShownText", "调高器显示程序无法启动：%1"),
    QT_TRANSLATE_NOOP("KShownText", "清空机械零点失败：板卡未接受 %1"),
    QT_TRANSLATE_NOOP("KShownText",
                      "配置文件已损坏，无法读取，已备份到:\n%1\n是否使用默认配置重新创建配置文件？(取消将退出软件)"),
    QT_TRANSLATE_NOOP("KShownText", "平台配置中有%1处内容未被采用，相应设置保持原值，详情见运行日志。"),
    QT_TRANSLATE_NOOP("KShownText", "网卡\"%1\"不存在"),
    QT_TRANSLATE_NOOP("KShownText", "地址%1或掩码%2不是有效的IPv4地址"),
    QT_TRANSLATE_NOOP("KShownText", "将把网卡\"%1\"设置为静态地址 %2，子网掩码 %3。\n确定设置吗？"),
    QT_TRANSLATE_NOOP("KShownText", "停止信号：作业 %1 ms 内未结束"),
    QT_TRANSLATE_NOOP("KShownText", "关气超时，%1 ms 内未完成"),
    QT_TRANSLATE_NOOP("KShownText", "正在加工中，忽略命令: %1"),
    QT_TRANSLATE_NOOP("KShownText", "轴%1到位等待结束"),
    QT_TRANSLATE_NOOP("KShownText", "等待时间无效: %1 ms"),
    QT_TRANSLATE_NOOP("KShownText", "%1级穿孔前"),
    QT_TRANSLATE_NOOP("KShownText", "%1级停光吹气"),
    QT_TRANSLATE_NOOP("KShownText", "手持盒命令：步进 + %1   步进长度:%2"),
    QT_TRANSLATE_NOOP("KShownText", "手持盒命令：%1"),
    QT_TRANSLATE_NOOP("KShownText", "输出口%1不能闪烁，只有板卡输出口0-14可以闪烁"),
    QT_TRANSLATE_NOOP("KShownText", "作业文件设置 %1 的值无效，未采用"),
    QT_TRANSLATE_NOOP("KShownText", "作业文件中的平台位置 %1 = %2 超出行程 [%3, %4]，未采用"),
    QT_TRANSLATE_NOOP("KShownText", "作业文件修改平台位置 %1：%2 → %3"),
    QT_TRANSLATE_NOOP("KShownText", "插补参数无效，不插补: 速度 %1 加速度 %2 系数 %3"),
    QT_TRANSLATE_NOOP("KShownText", "插补点数过多，不插补: 长度 %1 速度 %2"),
    QT_TRANSLATE_NOOP("KShownText", "快速插补参数无效，不插补: 速度 %1 加速度 %2 系数 %3 快速速度 %4"),
    QT_TRANSLATE_NOOP("KShownText", "路径平滑参数无效，不插补: 速度 %1 加速度 %2 系数 %3"),
    QT_TRANSLATE_NOOP("KShownText", "平滑结果超出加速度或加加速度限制，降速重算: 速度 %1"),
    QT_TRANSLATE_NOOP("KShownText", "日志队列已满，%1 条日志未能保存"),
    QT_TRANSLATE_NOOP("KShownText", "日志数据库已损坏，已移到 %1 并新建"),
    QT_TRANSLATE_NOOP("KShownText", "日志数据库已损坏，已移到 %1"),
    QT_TRANSLATE_NOOP("KShownText", "确定将固件 %1 下载到板卡吗？下载期间板卡不响应其他命令。"),
    QT_TRANSLATE_NOOP("KShownText", "轴%1编码器检测失败: 位置无法读取"),
    QT_TRANSLATE_NOOP("KShownText", "轴%1编码器检测结束: 板卡无应答"),
    QT_TRANSLATE_NOOP("KShownText", "轴%1编码器检测结束: 运动超时"),
    QT_TRANSLATE_NOOP("KShownText", "轴%1编码器检测为正向"),
    QT_TRANSLATE_NOOP("KShownText", "轴%1编码器检测为负向"),
    QT_TRANSLATE_NOOP("KShownText", "电机缓冲区：板卡拒绝程序（%1行）"),
    QT_TRANSLATE_NOOP("KShownText", "缓冲区异常：运行时误触碰%1负限位"),
    QT_TRANSLATE_NOOP("KShownText", "缓冲区异常：运行时误触碰%1正限位"),
    QT_TRANSLATE_NOOP("KShownText", "缓冲区异常：运行时%1掉使能"),
    QT_TRANSLATE_NOOP("KShownText", "缓冲区异常：运行时%1掉闭环"),
    QT_TRANSLATE_NOOP("KShownText", "轴%1"),
    QT_TRANSLATE_NOOP("KShownText", "进度%1 %2/%3"),
    QT_TRANSLATE_NOOP("KShownText", "图形多段线个数%1过大，自动转成凸包"),
    QT_TRANSLATE_NOOP("KShownText", "排样零件%1的轮廓不可用（%2），已跳过"),
    QT_TRANSLATE_NOOP("KShownText", "有图形优化后尺寸过大，自动转成凸包。尺寸： %1"),
    QT_TRANSLATE_NOOP("KShownText", "转成凸包后尺寸： %1"),
    QT_TRANSLATE_NOOP("KShownText", "设置项 \"%1\" 以明文保存，已改为散列保存"),
    QT_TRANSLATE_NOOP("KShownText", "设置项 \"%1\" 不是密码散列形式，已忽略"),
    QT_TRANSLATE_NOOP("KShownText", "测量长度:%1  横距:%2  竖距:%3"),
    QT_TRANSLATE_NOOP("KShownText", "切割未完成：%1"),
    QT_TRANSLATE_NOOP("KShownText", "Mcc命令 -> %1"),
    QT_TRANSLATE_NOOP("KShownText", "Mcc回应 <= %1"),
    QT_TRANSLATE_NOOP("KShownText", "上层插补测试，i10=%1"),
    QT_TRANSLATE_NOOP("KShownText", "固件刷新成功: %1"),
    QT_TRANSLATE_NOOP("KShownText", "固件刷新失败: %1"),
    QT_TRANSLATE_NOOP("KShownText", "固件文件无法读取: %1"),
    QT_TRANSLATE_NOOP("KShownText", "文件不存在: %1"),
    QT_TRANSLATE_NOOP("KShownText", "QCW150 连接失败 %1"),
    QT_TRANSLATE_NOOP("KShownText", "QCW150 连接成功 %1"),
    QT_TRANSLATE_NOOP("KShownText", "设置光闸时间为%1"),
    QT_TRANSLATE_NOOP("KShownText", "设置激光器功率频率占空比时间为%1"),
    QT_TRANSLATE_NOOP("KShownText", "垂直校正角度: %1"),
    QT_TRANSLATE_NOOP("KShownText", "图片加载失败: %1"),
    QT_TRANSLATE_NOOP("KShownText", "打开文件%1"),
    QT_TRANSLATE_NOOP("KShownText", "拓展PLC %1"),
};

// Texts known whole: stop reasons, alarm and warning texts, log lines and
// box texts the program writes in Chinese, and the words they are made of.
const char *const Texts[] = {
    QT_TRANSLATE_NOOP("KShownText", "所选图形数量不为1！"),
    QT_TRANSLATE_NOOP("KShownText", "引线检查"),
    QT_TRANSLATE_NOOP("KShownText", "引线检查中，请稍等"),
    QT_TRANSLATE_NOOP("KShownText", "引线修复中，请稍等"),
    QT_TRANSLATE_NOOP("KShownText", "配置工具板卡同步失败：轴号错误，未写入板卡"),
    QT_TRANSLATE_NOOP("KShownText", "配置工具板卡同步成功"),
    QT_TRANSLATE_NOOP("KShownText", "软限位设置失败：X或Y轴细分无效"),
    QT_TRANSLATE_NOOP("KShownText", "网络名称:"),
    QT_TRANSLATE_NOOP("KShownText", "网卡mac:"),
    QT_TRANSLATE_NOOP("KShownText", "网络ip:"),
    QT_TRANSLATE_NOOP("KShownText", "子网掩码:"),
    QT_TRANSLATE_NOOP("KShownText", "请先将板卡与调高器网线拔出，点击Ok将开始设置"),
    QT_TRANSLATE_NOOP("KShownText", "切割段计算时间："),
    QT_TRANSLATE_NOOP("KShownText", "取消清空"),
    QT_TRANSLATE_NOOP("KShownText", "严重警告：您清空了机械零点"),
    QT_TRANSLATE_NOOP("KShownText", "严重警告：您清空了程序零点"),
    QT_TRANSLATE_NOOP("KShownText", "正在进行中，请稍等"),
    QT_TRANSLATE_NOOP("KShownText", "请重新打开软件！以完成语言切换。"),
    QT_TRANSLATE_NOOP("KShownText", "Varnex.db 不可用，平台配置未加载"),
    QT_TRANSLATE_NOOP("KShownText", "配置文件已损坏，无法读取，备份失败！\n是否使用默认配置重新创建配置文件？(取消将退出软件)"),
    QT_TRANSLATE_NOOP("KShownText", "平台配置加载时:"),
    QT_TRANSLATE_NOOP("KShownText", "平台配置未保存: 配置未成功加载"),
    QT_TRANSLATE_NOOP("KShownText", "切管配置不允许导入平板机!"),
    QT_TRANSLATE_NOOP("KShownText", "平板配置不允许导入切管机!"),
    QT_TRANSLATE_NOOP("KShownText", "网卡地址未设置:"),
    QT_TRANSLATE_NOOP("KShownText", "网卡地址设置(未执行):"),
    QT_TRANSLATE_NOOP("KShownText", "板卡未连接,部分版本信息获取失败..."),
    QT_TRANSLATE_NOOP("KShownText", "独立调高器未连接,调高器信息获取失败..."),
    QT_TRANSLATE_NOOP("KShownText", "您已开启Varnex，请勿重复开启"),
    QT_TRANSLATE_NOOP("KShownText", "无法创建单实例锁，Varnex不能启动：%1"),
    QT_TRANSLATE_NOOP("KShownText", "程序退出时"),
    QT_TRANSLATE_NOOP("KShownText", "冷却点位置无效, 已忽略:"),
    QT_TRANSLATE_NOOP("KShownText", "微连位置无效, 已忽略:"),
    QT_TRANSLATE_NOOP("KShownText", "补偿结果不连续, 已舍弃"),
    QT_TRANSLATE_NOOP("KShownText", "补偿失败"),
    QT_TRANSLATE_NOOP("KShownText", "补偿失败: 坐标无效"),
    QT_TRANSLATE_NOOP("KShownText", "补偿失败:"),
    QT_TRANSLATE_NOOP("KShownText", "补偿失败: 补偿值无效"),
    QT_TRANSLATE_NOOP("KShownText", "多圈切割圈数过大, 已限制为"),
    QT_TRANSLATE_NOOP("KShownText", "(给定"),
    QT_TRANSLATE_NOOP("KShownText", "环切参数无效, 未加环:"),
    QT_TRANSLATE_NOOP("KShownText", "起点不在轮廓上, 已忽略: 边"),
    QT_TRANSLATE_NOOP("KShownText", "位置"),
    QT_TRANSLATE_NOOP("KShownText", "边数"),
    QT_TRANSLATE_NOOP("KShownText", "边工艺超出轮廓, 已忽略: 边"),
    QT_TRANSLATE_NOOP("KShownText", "微连"),
    QT_TRANSLATE_NOOP("KShownText", "冷却点"),
    QT_TRANSLATE_NOOP("KShownText", "缩短的微连"),
    QT_TRANSLATE_NOOP("KShownText", "无效引线序号已忽略:"),
    QT_TRANSLATE_NOOP("KShownText", "边工艺的边序号不在轮廓上, 已跳过:"),
    QT_TRANSLATE_NOOP("KShownText", "分"),
    QT_TRANSLATE_NOOP("KShownText", "秒"),
    QT_TRANSLATE_NOOP("KShownText", "设定的加工次数已达到"),
    QT_TRANSLATE_NOOP("KShownText", "调高器未连接，不允许加工!"),
    QT_TRANSLATE_NOOP("KShownText", "继续"),
    QT_TRANSLATE_NOOP("KShownText", "断点定位"),
    QT_TRANSLATE_NOOP("KShownText", "后退"),
    QT_TRANSLATE_NOOP("KShownText", "前进"),
    QT_TRANSLATE_NOOP("KShownText", "空走"),
    QT_TRANSLATE_NOOP("KShownText", "走边框"),
    QT_TRANSLATE_NOOP("KShownText", "模拟"),
    QT_TRANSLATE_NOOP("KShownText", "板卡没有连接，请检查！"),
    QT_TRANSLATE_NOOP("KShownText", "停止"),
    // the built-in default texts of the settings (key bindings, names, the
    // maker's contact text), shown in the operator's language until changed
    QT_TRANSLATE_NOOP("KShownText", "无动作"),
    QT_TRANSLATE_NOOP("KShownText", "激光切割系统"),
    QT_TRANSLATE_NOOP("KShownText", "地址"),
    QT_TRANSLATE_NOOP("KShownText", "示例路1号"),
    QT_TRANSLATE_NOOP("KShownText", "销售及技术支持电话"),
    QT_TRANSLATE_NOOP("KShownText", "暂停"),
    QT_TRANSLATE_NOOP("KShownText", "继续错误"),
    QT_TRANSLATE_NOOP("KShownText", "返回运动进行中"),
    QT_TRANSLATE_NOOP("KShownText", "请确认Vx-RYN-210下方有板且能跟随,确认开始标定？"),
    QT_TRANSLATE_NOOP("KShownText", "开始标定"),
    QT_TRANSLATE_NOOP("KShownText", "跟随超时..."),
    QT_TRANSLATE_NOOP("KShownText", "一键电容标定完成"),
    QT_TRANSLATE_NOOP("KShownText", "一键电容标定未完成"),
    QT_TRANSLATE_NOOP("KShownText", "未回原点报警"),
    QT_TRANSLATE_NOOP("KShownText", "回零开始"),
    QT_TRANSLATE_NOOP("KShownText", "回零成功结束"),
    QT_TRANSLATE_NOOP("KShownText", "回零中止结束"),
    QT_TRANSLATE_NOOP("KShownText", "X轴回原点不可用"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴回原点不可用"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴回原点不可用"),
    QT_TRANSLATE_NOOP("KShownText", "存在报警，X轴无法移动"),
    QT_TRANSLATE_NOOP("KShownText", "存在报警，Y轴无法移动"),
    QT_TRANSLATE_NOOP("KShownText", "存在报警，调高器无法移动"),
    QT_TRANSLATE_NOOP("KShownText", "视觉偏移："),
    QT_TRANSLATE_NOOP("KShownText", "视觉旋转角度："),
    QT_TRANSLATE_NOOP("KShownText", "视觉旋转点："),
    QT_TRANSLATE_NOOP("KShownText", "切割前"),
    QT_TRANSLATE_NOOP("KShownText", "电机缓冲停止：执行指令时停止"),
    QT_TRANSLATE_NOOP("KShownText", "等待时停止"),
    QT_TRANSLATE_NOOP("KShownText", "切割流程进入"),
    QT_TRANSLATE_NOOP("KShownText", "切割流程退出"),
    QT_TRANSLATE_NOOP("KShownText", "没有可供加工的指令,请检查是否存在加工图形,或选择了只加工选中图形"),
    QT_TRANSLATE_NOOP("KShownText", "切割停止"),
    QT_TRANSLATE_NOOP("KShownText", "初始化切割数据失败"),
    QT_TRANSLATE_NOOP("KShownText", "文件开始"),
    QT_TRANSLATE_NOOP("KShownText", "文件结束（回零前）"),
    QT_TRANSLATE_NOOP("KShownText", "文件结束并回零后"),
    QT_TRANSLATE_NOOP("KShownText", "蛙跳"),
    QT_TRANSLATE_NOOP("KShownText", "不蛙跳"),
    QT_TRANSLATE_NOOP("KShownText", "穿孔"),
    QT_TRANSLATE_NOOP("KShownText", "不穿孔"),
    QT_TRANSLATE_NOOP("KShownText", "立方体面X轴定位失败"),
    QT_TRANSLATE_NOOP("KShownText", "立方体面X轴定位时停止"),
    QT_TRANSLATE_NOOP("KShownText", "W轴回中心失败"),
    QT_TRANSLATE_NOOP("KShownText", "W轴回中心时停止"),
    QT_TRANSLATE_NOOP("KShownText", "空移目标无效"),
    QT_TRANSLATE_NOOP("KShownText", "空移前"),
    QT_TRANSLATE_NOOP("KShownText", "[空移中 蛙跳中]"),
    QT_TRANSLATE_NOOP("KShownText", "切割停止：空移等待到位时停止"),
    QT_TRANSLATE_NOOP("KShownText", "[空移中 不蛙跳直接到位]"),
    QT_TRANSLATE_NOOP("KShownText", "[不跟随只定高时 空移中 不蛙跳直接到位]"),
    QT_TRANSLATE_NOOP("KShownText", "断点位置无效"),
    QT_TRANSLATE_NOOP("KShownText", "断点继续到末尾"),
    QT_TRANSLATE_NOOP("KShownText", "断点继续 错误"),
    QT_TRANSLATE_NOOP("KShownText", "[断点继续]"),
    QT_TRANSLATE_NOOP("KShownText", "起始"),
    QT_TRANSLATE_NOOP("KShownText", "最后"),
    QT_TRANSLATE_NOOP("KShownText", "断点错误，自动进入下一个图形"),
    QT_TRANSLATE_NOOP("KShownText", "断点定位 未计算完成"),
    QT_TRANSLATE_NOOP("KShownText", "断点定位到末尾"),
    QT_TRANSLATE_NOOP("KShownText", "集中穿孔后退未知错误：未计算完成"),
    QT_TRANSLATE_NOOP("KShownText", "断点后退 到最后"),
    QT_TRANSLATE_NOOP("KShownText", "集中穿孔未知错误：后退时计算失误"),
    QT_TRANSLATE_NOOP("KShownText", "集中穿孔前进未知错误：未计算完成"),
    QT_TRANSLATE_NOOP("KShownText", "集中穿孔未知错误：前进时计算失误"),
    QT_TRANSLATE_NOOP("KShownText", "断点前进"),
    QT_TRANSLATE_NOOP("KShownText", "断点后退"),
    QT_TRANSLATE_NOOP("KShownText", "到最后"),
    QT_TRANSLATE_NOOP("KShownText", "正在计算"),
    QT_TRANSLATE_NOOP("KShownText", "未知错误"),
    QT_TRANSLATE_NOOP("KShownText", "走边框超过切割范围"),
    QT_TRANSLATE_NOOP("KShownText", "模拟时停止"),
    QT_TRANSLATE_NOOP("KShownText", "走边框计算时间："),
    QT_TRANSLATE_NOOP("KShownText", "脚本sMoveTo中断"),
    QT_TRANSLATE_NOOP("KShownText", "电机干涉测试参数无效"),
    QT_TRANSLATE_NOOP("KShownText", "电机干涉测试：运动指令被拒绝"),
    QT_TRANSLATE_NOOP("KShownText", "电机干涉测试：轴未到位"),
    QT_TRANSLATE_NOOP("KShownText", "焦点测试参数无效"),
    QT_TRANSLATE_NOOP("KShownText", "焦点测试超过切割范围"),
    QT_TRANSLATE_NOOP("KShownText", "球杆仪测试：等待继续指令超时"),
    QT_TRANSLATE_NOOP("KShownText", "球杆仪测试参数无效"),
    QT_TRANSLATE_NOOP("KShownText", "寻边失败：调高器未启用"),
    QT_TRANSLATE_NOOP("KShownText", "寻边失败：板材尺寸无效"),
    QT_TRANSLATE_NOOP("KShownText", "第一次寻边"),
    QT_TRANSLATE_NOOP("KShownText", "第二次寻边"),
    QT_TRANSLATE_NOOP("KShownText", "第三次寻边"),
    QT_TRANSLATE_NOOP("KShownText", "第四次寻边"),
    QT_TRANSLATE_NOOP("KShownText", "寻边失败：寻边点重合"),
    QT_TRANSLATE_NOOP("KShownText", "寻边功能开启"),
    QT_TRANSLATE_NOOP("KShownText", "寻边失败：寻边未能正常开启"),
    QT_TRANSLATE_NOOP("KShownText", "寻边功能等待到达版面"),
    QT_TRANSLATE_NOOP("KShownText", "寻边失败：等待到达板面超时"),
    QT_TRANSLATE_NOOP("KShownText", "寻边失败：z轴超行程报警"),
    QT_TRANSLATE_NOOP("KShownText", "寻边失败：行程内未找到板材边缘"),
    QT_TRANSLATE_NOOP("KShownText", "寻边失败：寻边超时"),
    QT_TRANSLATE_NOOP("KShownText", "分析采集数据中"),
    QT_TRANSLATE_NOOP("KShownText", "采集数据空"),
    QT_TRANSLATE_NOOP("KShownText", "相机偏移无效"),
    QT_TRANSLATE_NOOP("KShownText", "设置气压时停止"),
    QT_TRANSLATE_NOOP("KShownText", "设置占空比时停止"),
    QT_TRANSLATE_NOOP("KShownText", "设置频率时停止"),
    QT_TRANSLATE_NOOP("KShownText", "设置电压时停止"),
    QT_TRANSLATE_NOOP("KShownText", "设置开关气时停止"),
    QT_TRANSLATE_NOOP("KShownText", "切割开气"),
    QT_TRANSLATE_NOOP("KShownText", "开气失败：气体报警"),
    QT_TRANSLATE_NOOP("KShownText", "已达到切割次数"),
    QT_TRANSLATE_NOOP("KShownText", "起始参数设置"),
    QT_TRANSLATE_NOOP("KShownText", "切割前设置参数"),
    QT_TRANSLATE_NOOP("KShownText", "切割后设置参数"),
    QT_TRANSLATE_NOOP("KShownText", "结束参数设置"),
    QT_TRANSLATE_NOOP("KShownText", "是否启用跟随时间:"),
    QT_TRANSLATE_NOOP("KShownText", "移动距离:"),
    QT_TRANSLATE_NOOP("KShownText", "移动时间:"),
    QT_TRANSLATE_NOOP("KShownText", "穿孔前"),
    QT_TRANSLATE_NOOP("KShownText", "调高器空移速度:"),
    QT_TRANSLATE_NOOP("KShownText", "指令发送异常"),
    QT_TRANSLATE_NOOP("KShownText", "调高器"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴存在报警，无法移动"),
    QT_TRANSLATE_NOOP("KShownText", "X轴存在报警，无法移动"),
    QT_TRANSLATE_NOOP("KShownText", "手动寻边——定位点1"),
    QT_TRANSLATE_NOOP("KShownText", "手动寻边——定位点2"),
    QT_TRANSLATE_NOOP("KShownText", "ad依次输出："),
    QT_TRANSLATE_NOOP("KShownText", "氧气报警，开气失败"),
    QT_TRANSLATE_NOOP("KShownText", "氧气当前电压："),
    QT_TRANSLATE_NOOP("KShownText", "氮气报警，开气失败"),
    QT_TRANSLATE_NOOP("KShownText", "氮气当前电压："),
    QT_TRANSLATE_NOOP("KShownText", "空气报警，开气失败"),
    QT_TRANSLATE_NOOP("KShownText", "空气当前电压："),
    QT_TRANSLATE_NOOP("KShownText", "高压氧气报警，开气失败"),
    QT_TRANSLATE_NOOP("KShownText", "高压氮气报警，开气失败"),
    QT_TRANSLATE_NOOP("KShownText", "高压空气报警，开气失败"),
    QT_TRANSLATE_NOOP("KShownText", "换气错误"),
    QT_TRANSLATE_NOOP("KShownText", "执行IO开气"),
    QT_TRANSLATE_NOOP("KShownText", "开气电压:"),
    QT_TRANSLATE_NOOP("KShownText", "开气电压无效，开气失败"),
    QT_TRANSLATE_NOOP("KShownText", "空气"),
    QT_TRANSLATE_NOOP("KShownText", "氧气"),
    QT_TRANSLATE_NOOP("KShownText", "氮气"),
    QT_TRANSLATE_NOOP("KShownText", "高压空气"),
    QT_TRANSLATE_NOOP("KShownText", "高压氧气"),
    QT_TRANSLATE_NOOP("KShownText", "高压氮气"),
    QT_TRANSLATE_NOOP("KShownText", "高压气"),
    QT_TRANSLATE_NOOP("KShownText", "低压气"),
    QT_TRANSLATE_NOOP("KShownText", "开气失败"),
    QT_TRANSLATE_NOOP("KShownText", "等待气体操作超时"),
    QT_TRANSLATE_NOOP("KShownText", "气体矫正参数保存失败："),
    QT_TRANSLATE_NOOP("KShownText", "多文件加工"),
    QT_TRANSLATE_NOOP("KShownText", "泵过压报警触发!"),
    QT_TRANSLATE_NOOP("KShownText", "泵过压报警解除!"),
    QT_TRANSLATE_NOOP("KShownText", "油位过低报警触发!"),
    QT_TRANSLATE_NOOP("KShownText", "油位过低报警解除!"),
    QT_TRANSLATE_NOOP("KShownText", "调高器 getResponse 失败"),
    QT_TRANSLATE_NOOP("KShownText", "调高器网络断开，请点击系统重连"),
    QT_TRANSLATE_NOOP("KShownText", "调高器连接失败"),
    QT_TRANSLATE_NOOP("KShownText", "接收数据有误"),
    QT_TRANSLATE_NOOP("KShownText", "获取报警信息尺寸失效"),
    QT_TRANSLATE_NOOP("KShownText", "调高器参数无效，未发送"),
    QT_TRANSLATE_NOOP("KShownText", "调高器等待超时"),
    QT_TRANSLATE_NOOP("KShownText", "调高器等待时停止"),
    QT_TRANSLATE_NOOP("KShownText", "调高器未连接"),
    QT_TRANSLATE_NOOP("KShownText", "调高器超行程报警"),
    QT_TRANSLATE_NOOP("KShownText", "切割停止：跟随等待超时"),
    QT_TRANSLATE_NOOP("KShownText", "切割停止：跟随等待时停止"),
    QT_TRANSLATE_NOOP("KShownText", "切割时调高器异常：正限位被异常触发，请检查熔渣或是否产生"),
    QT_TRANSLATE_NOOP("KShownText", "切割时调高器异常：负限位被异常触发，请检查熔渣或是否产生"),
    QT_TRANSLATE_NOOP("KShownText", "连接失败"),
    QT_TRANSLATE_NOOP("KShownText", "连接成功"),
    QT_TRANSLATE_NOOP("KShownText", "切割停止：关跟随等待到位超时"),
    QT_TRANSLATE_NOOP("KShownText", "切割停止：空移等待到位超时"),
    QT_TRANSLATE_NOOP("KShownText", "切割停止：关跟随等待到位时停止"),
    QT_TRANSLATE_NOOP("KShownText", "输入："),
    QT_TRANSLATE_NOOP("KShownText", "该扩展IO或其后的扩展IO上的IO正在使用，请先取消再删除："),
    QT_TRANSLATE_NOOP("KShownText", "打开光闸失败"),
    QT_TRANSLATE_NOOP("KShownText", "关闭光闸失败"),
    QT_TRANSLATE_NOOP("KShownText", "QCW150 连接失败"),
    QT_TRANSLATE_NOOP("KShownText", "QCW150 连接成功"),
    QT_TRANSLATE_NOOP("KShownText", "关闭光闸失败，光闸可能仍然打开"),
    QT_TRANSLATE_NOOP("KShownText", "设置光闸时间为"),
    QT_TRANSLATE_NOOP("KShownText", "设置功率或频率失败"),
    QT_TRANSLATE_NOOP("KShownText", "设置激光器功率频率占空比时间为"),
    QT_TRANSLATE_NOOP("KShownText", "X轴正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "X轴负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "X轴伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "X轴未使能报警"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴未使能报警"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴跟随误差报警"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴未使能报警"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴跟随误差报警"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴未使能报警"),
    QT_TRANSLATE_NOOP("KShownText", "W轴正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "W轴负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "W轴伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "W轴未使能报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器上限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "调高器下限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "调高器电容为零报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器碰撞报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器未使能报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器跟随误差错误"),
    QT_TRANSLATE_NOOP("KShownText", "调高器超出z轴行程"),
    QT_TRANSLATE_NOOP("KShownText", "调高器编码器异常动"),
    QT_TRANSLATE_NOOP("KShownText", "调高器电容异常变大"),
    QT_TRANSLATE_NOOP("KShownText", "调高器超偏差报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器编码器报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器z轴坐标报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器z轴超行程报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器电容变小报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器无电容报警"),
    QT_TRANSLATE_NOOP("KShownText", "调高器电容丢失报警"),
    QT_TRANSLATE_NOOP("KShownText", "X轴第二平台正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "X轴第二平台负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "X轴第二平台伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴第二平台正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴第二平台负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴第二平台伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴第二平台正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴第二平台负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴第二平台伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴第二平台正限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴第二平台负限位有效"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴第二平台伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "板卡未连接"),
    QT_TRANSLATE_NOOP("KShownText", "光栅报警"),
    QT_TRANSLATE_NOOP("KShownText", "当前存在报警，禁止切割！"),
    QT_TRANSLATE_NOOP("KShownText", "当前存在报警，禁止操作激光！"),
    QT_TRANSLATE_NOOP("KShownText", "当前存在报警，禁止跟随！"),
    QT_TRANSLATE_NOOP("KShownText", "当前存在报警，禁止回原点！"),
    QT_TRANSLATE_NOOP("KShownText", "当前存在报警，禁止移动！"),
    QT_TRANSLATE_NOOP("KShownText", "当前存在报警，禁止XJog运动"),
    QT_TRANSLATE_NOOP("KShownText", "当前存在报警，禁止YJog运动"),
    QT_TRANSLATE_NOOP("KShownText", "伺服报警"),
    QT_TRANSLATE_NOOP("KShownText", "未使能报警"),
    QT_TRANSLATE_NOOP("KShownText", "跟随误差报警"),
    QT_TRANSLATE_NOOP("KShownText", "X轴"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴"),
    QT_TRANSLATE_NOOP("KShownText", "W轴"),
    QT_TRANSLATE_NOOP("KShownText", "X轴第二平台"),
    QT_TRANSLATE_NOOP("KShownText", "Y轴第二平台"),
    QT_TRANSLATE_NOOP("KShownText", "Y2轴第二平台"),
    QT_TRANSLATE_NOOP("KShownText", "Z轴第二平台"),
    QT_TRANSLATE_NOOP("KShownText", "双插补切割中，准备停止"),
    QT_TRANSLATE_NOOP("KShownText", "双插补切割中，准备暂停"),
    QT_TRANSLATE_NOOP("KShownText", "非切割中，准备停止"),
    QT_TRANSLATE_NOOP("KShownText", "准备停止回零"),
    QT_TRANSLATE_NOOP("KShownText", "进入报警状态"),
    QT_TRANSLATE_NOOP("KShownText", "退出报警状态"),
    QT_TRANSLATE_NOOP("KShownText", "激光电压DA没有设置"),
    QT_TRANSLATE_NOOP("KShownText", "打开文件是平板配置无法导入切管机"),
    QT_TRANSLATE_NOOP("KShownText", "打开文件是切管配置无法导入平板机"),
    QT_TRANSLATE_NOOP("KShownText", "插补路径含无效数值，不插补"),
    QT_TRANSLATE_NOOP("KShownText", "不支持的输入"),
    QT_TRANSLATE_NOOP("KShownText", "轮廓位置无效, 已忽略:"),
    QT_TRANSLATE_NOOP("KShownText", "补偿失败, 按原轮廓生成路径"),
    QT_TRANSLATE_NOOP("KShownText", "碎料分割参数无效, 未生成分割线:"),
    QT_TRANSLATE_NOOP("KShownText", "微连宽度无效, 已忽略:"),
    QT_TRANSLATE_NOOP("KShownText", "补偿值无效, 已忽略:"),
    QT_TRANSLATE_NOOP("KShownText", "图片加载失败:"),
    QT_TRANSLATE_NOOP("KShownText", "垂直校正设置错误"),
    QT_TRANSLATE_NOOP("KShownText", "垂直校正设置错误，无法切割"),
    QT_TRANSLATE_NOOP("KShownText", "路径含无效坐标，不插补"),
    QT_TRANSLATE_NOOP("KShownText", "平滑结果无法满足加速度和加加速度限制，不插补"),
    QT_TRANSLATE_NOOP("KShownText", "无法打开"),
    QT_TRANSLATE_NOOP("KShownText", "进行读取数据"),
    QT_TRANSLATE_NOOP("KShownText", "无法转换"),
    QT_TRANSLATE_NOOP("KShownText", "为有效的时间戳"),
    QT_TRANSLATE_NOOP("KShownText", "文件进行写入"),
    QT_TRANSLATE_NOOP("KShownText", "日志清理失败:"),
    QT_TRANSLATE_NOOP("KShownText", "无法删除"),
    QT_TRANSLATE_NOOP("KShownText", "工艺参数颜色文件已损坏，未读取，已保留原文件:"),
    QT_TRANSLATE_NOOP("KShownText", "工艺参数颜色未保存: 原文件已损坏，已保留"),
    QT_TRANSLATE_NOOP("KShownText", "工艺参数颜色保存成功"),
    QT_TRANSLATE_NOOP("KShownText", "工艺参数颜色保存失败"),
    QT_TRANSLATE_NOOP("KShownText", "绘图"),
    QT_TRANSLATE_NOOP("KShownText", "信息"),
    QT_TRANSLATE_NOOP("KShownText", "报警"),
    QT_TRANSLATE_NOOP("KShownText", "异常"),
    QT_TRANSLATE_NOOP("KShownText", "日志查询须在界面线程执行"),
    QT_TRANSLATE_NOOP("KShownText", "当前日志查询失败!"),
    QT_TRANSLATE_NOOP("KShownText", "计算前瞻时线程停止"),
    QT_TRANSLATE_NOOP("KShownText", "计算前瞻时停止"),
    QT_TRANSLATE_NOOP("KShownText", "计算中断"),
    QT_TRANSLATE_NOOP("KShownText", "计算超时"),
    QT_TRANSLATE_NOOP("KShownText", "计算时停止"),
    QT_TRANSLATE_NOOP("KShownText", "getResponse 失败"),
    QT_TRANSLATE_NOOP("KShownText", "网络断开，请点击系统重连"),
    QT_TRANSLATE_NOOP("KShownText", "Mcc回应 <="),
    QT_TRANSLATE_NOOP("KShownText", "板卡重接成功!"),
    QT_TRANSLATE_NOOP("KShownText", "板卡重连超时!"),
    QT_TRANSLATE_NOOP("KShownText", "固件刷新"),
    QT_TRANSLATE_NOOP("KShownText", "轴"),
    QT_TRANSLATE_NOOP("KShownText", "编码器检测为正向"),
    QT_TRANSLATE_NOOP("KShownText", "编码器检测为负向"),
    QT_TRANSLATE_NOOP("KShownText", "io翻转不支持该pin"),
    QT_TRANSLATE_NOOP("KShownText", "jog运动停止"),
    QT_TRANSLATE_NOOP("KShownText", "电机缓冲区：未打开异常"),
    QT_TRANSLATE_NOOP("KShownText", "电机缓冲区脚本调用失败："),
    QT_TRANSLATE_NOOP("KShownText", "电机缓冲区脚本调用失败"),
    QT_TRANSLATE_NOOP("KShownText", "电机缓冲区：无效数值"),
    QT_TRANSLATE_NOOP("KShownText", "坐标系相关轴没有到位且超时"),
    QT_TRANSLATE_NOOP("KShownText", "缓冲区异常：运行异常中止"),
    QT_TRANSLATE_NOOP("KShownText", "电机缓冲区：板卡无应答"),
    QT_TRANSLATE_NOOP("KShownText", "电机缓冲区：等待空闲超时"),
    QT_TRANSLATE_NOOP("KShownText", "上层插补测试，i10="),
    QT_TRANSLATE_NOOP("KShownText", "i10过小，无法插补"),
    QT_TRANSLATE_NOOP("KShownText", "z轴触发软限位，请注意"),
    QT_TRANSLATE_NOOP("KShownText", "w轴第二平台"),
    QT_TRANSLATE_NOOP("KShownText", "x轴第二平台"),
    QT_TRANSLATE_NOOP("KShownText", "y轴第二平台"),
    QT_TRANSLATE_NOOP("KShownText", "z轴第二平台"),
    QT_TRANSLATE_NOOP("KShownText", "z轴"),
    QT_TRANSLATE_NOOP("KShownText", "排样：计算时停止"),
    QT_TRANSLATE_NOOP("KShownText", "获取nfp失败"),
    QT_TRANSLATE_NOOP("KShownText", "KNestPartGroup无此组合方式"),
    QT_TRANSLATE_NOOP("KShownText", "间距导致板材消失"),
    QT_TRANSLATE_NOOP("KShownText", "间距导致板材分裂"),
    QT_TRANSLATE_NOOP("KShownText", "最近文件列表写入失败:"),
    QT_TRANSLATE_NOOP("KShownText", "数据为Null,操作拦截"),
    QT_TRANSLATE_NOOP("KShownText", "定位到此位置: the head move is not available yet"),
    QT_TRANSLATE_NOOP("KShownText", "定位到此位置: refused while a job runs"),
    QT_TRANSLATE_NOOP("KShownText", "定位到此位置: refused, the axes are not homed"),
    QT_TRANSLATE_NOOP("KShownText", "切割未完成"),
    QT_TRANSLATE_NOOP("KShownText", "报警："),
    QT_TRANSLATE_NOOP("KShownText", "需手动复位"),
    QT_TRANSLATE_NOOP("KShownText", "暂停中"),
    QT_TRANSLATE_NOOP("KShownText", "完成"),
    QT_TRANSLATE_NOOP("KShownText", "回零"),
    QT_TRANSLATE_NOOP("KShownText", "回零完成"),
    QT_TRANSLATE_NOOP("KShownText", "回零中止"),
    QT_TRANSLATE_NOOP("KShownText", "没有加工数据"),
    QT_TRANSLATE_NOOP("KShownText", "急停按钮"),
    // the automation programs' built-in entry (its stored name)
    QT_TRANSLATE_NOOP("KShownText", "系统内置PLC"),
    // the start-up's lines about the camera library, the vision setup and
    // the serial laser
    QT_TRANSLATE_NOOP("KShownText", "loadSetup时，VxVision.json打开失败"),
    QT_TRANSLATE_NOOP("KShownText", "加载MVCameraControl.dll失败"),
    QT_TRANSLATE_NOOP("KShownText", "加载相机库"),
    QT_TRANSLATE_NOOP("KShownText", "激光器无应答"),
    QT_TRANSLATE_NOOP("KShownText", "激光器应答无效"),
    QT_TRANSLATE_NOOP("KShownText", "无法写入串口"),
    QT_TRANSLATE_NOOP("KShownText", "串口读取失败"),
};

// Above this length a text is looked up whole only (a pasted file, a flood).
constexpr int PieceLimit = 4000;
// Pieces within pieces: deep enough for "报警：A，B" inside a pattern.
constexpr int DepthLimit = 4;

// The characters that make a text worth looking up: CJK punctuation with the ideographic space
// (3000 to 303f), two ranges of ideographs, and full-width forms (ff01 to ff60). A text whose only
// such character is a full-width colon passes too, though without a known piece it still comes
// back unchanged.
const QRegularExpression &cjk()
{
    // Compiled once, on the first call, and used for every text after that. The doubled
    // backslashes leave the \x{...} escapes to the regular expression engine, not to the C++
    // compiler.
    static const QRegularExpression re(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff60}]"));
    return re;
}

// One such character anywhere is enough, so a mixed line like "QCW150 连接失败" counts. Numbers, names
// and paths without one fail here, which is also what ends the recursion for most arguments a
// pattern captures.
bool hasChinese(const QString &s) { return cjk().match(s).hasMatch(); }

// One entry of Patterns made ready for matching. "进度%1 %2/%3" becomes the expression ^进度(.+?)
// (.+?)/(.+?)$ with the order 1, 2, 3, so the text "进度A 3/10" yields the arguments "A", "3" and
// "10".
struct Pattern
{
    // Kept beside the expression because it is the key translate() is asked for; its length also
    // decides how early the pattern is tried.
    QString source;
    // Anchored at both ends: a pattern has to account for the whole trimmed text, not for a part
    // of it.
    QRegularExpression re;
    QVector<int> order; // the place number of each capture, in capture order
};

// Builds an expression from each source: the fixed text between the places is escaped and each
// place becomes a group. This happens once, on first use, and other threads arriving meanwhile
// wait for it, as for any local static. The list does not depend on the language, so it stays
// valid when the translator changes.
const QVector<Pattern> &compiledPatterns()
{
    static const QVector<Pattern> patterns = [] {
        QVector<Pattern> out;
        // One digit from 1 to 9, the same places filled() knows. "%10" would be read as place 1
        // followed by a plain 0.
        static const QRegularExpression place(QStringLiteral("%([1-9])"));
        for (const char *p : Patterns) {
            Pattern pattern;
            pattern.source = QString::fromUtf8(p);
            QString re = QStringLiteral("^");
            int at = 0;
            QRegularExpressionMatchIterator it = place.globalMatch(pattern.source);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                // Fixed texts hold characters that mean something in an expression, such as the
                // "+" of "步进 + %1". Unescaped brackets, as in "(取消将退出软件)", would even add a group
                // and shift the captures against order.
                re += QRegularExpression::escape(pattern.source.mid(at, m.capturedStart() - at));
                // At least one character, so "打开文件" with nothing behind it does not match
                // "打开文件%1". Lazy, so a place ends at the first spot where the rest of the pattern
                // still fits.
                re += QStringLiteral("(.+?)");
                pattern.order << m.captured(1).toInt();
                at = m.capturedEnd();
            }
            // The fixed text behind the last place. For "轴%1编码器检测为正向" this is the ending the text
            // must have; for a pattern that closes with a place it is empty.
            re += QRegularExpression::escape(pattern.source.mid(at)) + QStringLiteral("$");
            pattern.re.setPattern(re);
            // An argument may run over line breaks, for instance a reason of several lines behind
            // "切割未完成：%1". Without this option the dot stops at a line break and the pattern would
            // not match.
            pattern.re.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
            out << pattern;
        }
        // Longer fixed text first: "手持盒命令：步进 + ..." before "手持盒命令：%1".
        std::stable_sort(out.begin(), out.end(), [](const Pattern &a, const Pattern &b) {
            // The size counts the whole source, places included. "日志数据库已损坏，已移到 %1 并新建" therefore
            // comes before the same text without its ending, which would match as well and take
            // "并新建" into its argument. Sources of equal size keep their order in Patterns.
            return a.source.size() > b.source.size();
        });
        return out;
    }();
    return patterns;
}

// The text with its core (the text without its surrounding blanks) put in
// its place by the translation: the blanks stay as they were.
QString spliced(const QString &text, const QString &core, const QString &translated)
{
    // The core begins at the first character that is not blank, so its first occurrence is the
    // number of leading blanks. For "  停止 " lead is 2: the two blanks are kept, the translation
    // follows, then the one blank from position 4 on.
    const int lead = text.indexOf(core);
    return text.left(lead) + translated + text.mid(lead + core.size());
}

// The translation of a text known whole, its surrounding blanks kept.
bool lookup(const QString &text, QString *out)
{
    // The keys are listed without surrounding blanks, so a text carrying some would miss its entry
    // if it were asked for as it is.
    const QString core = text.trimmed();
    // A key ends at its first NUL: a text holding one is no key.
    if (core.isEmpty() || !hasChinese(core) || core.contains(QChar(0)))
        return false;
    // Held in a variable because translate() is handed a pointer into these bytes, which must live
    // until the call returns.
    const QByteArray key = core.toUtf8();
    // The arrays above are not searched here: an entry the installed translators hold under the
    // context is found, the sources of patterns included. The arrays serve lupdate, the
    // expressions and the lists given out at the end.
    const QString t = QCoreApplication::translate(Context, key.constData());
    // Without an entry translate() gives the source back, so an equal result is taken as unknown.
    // An entry translated by the very same words counts as unknown too, and the search goes on
    // with patterns and pieces.
    if (t == core)
        return false;
    *out = spliced(text, core, t);
    return true;
}

// The translation with its places %1 ... %9 filled by their numbers, all in
// one pass, so an argument holding "%2" stays as it is and a translation that
// leaves a place out or takes them in another order still gets each argument
// in its own place. a holds the arguments at their place numbers.
QString filled(const QString &t, const QVector<QString> &a)
{
    QString out;
    out.reserve(t.size());
    // With t "%2: axis %1" and the arguments "X" for 1 and "a %1" for 2, the result is "a %1: axis
    // X": what was put in is not read again, as only t is walked through.
    for (int i = 0; i < t.size(); ++i) {
        // A "%" at the very end has no character behind it and stays plain text, hence the length
        // test before at(i + 1). digitValue() is -1 for a character that is not a digit.
        const int place = t.at(i) == QLatin1Char('%') && i + 1 < t.size() ? t.at(i + 1).digitValue() : -1;
        if (place >= 1 && place <= 9) {
            // A place that the translation names but the source pattern lacks is an empty entry in
            // the vector, so it disappears from the text.
            out += a.value(place);
            // Steps over the digit, which belongs to the place just filled.
            ++i;
        } else {
            // "%0" and a "%" before a letter end up here as well: the sign is copied now and the
            // character behind it in the next turn.
            out += t.at(i);
        }
    }
    return out;
}

// Declared ahead because byPattern() and byPieces() hand their parts back to it, each time with a
// depth one greater.
QString shown(const QString &text, int depth);

// Takes the first pattern that fits the trimmed text and has a translation, and fills its places
// with the arguments, each sent through shown(). "切割未完成：X轴伺服报警" fits "切割未完成：%1", and its argument
// is a listed text of its own, so both parts can come out translated. Sets *out only when it
// returns true.
bool byPattern(const QString &text, int depth, QString *out)
{
    const QString core = text.trimmed();
    for (const Pattern &p : compiledPatterns()) {
        const QRegularExpressionMatch m = p.re.match(core);
        if (!m.hasMatch())
            continue;
        const QByteArray key = p.source.toUtf8();
        QString t = QCoreApplication::translate(Context, key.constData());
        // No entry for this pattern. The search goes on, since a shorter and more general pattern
        // may fit the same text and have one.
        if (t == p.source)
            continue;
        // Ten entries let a place number serve directly as the index; entry 0 stays unused, as
        // places start at 1.
        QVector<QString> args(10);
        // Capture 0 is the whole match, so the entry i of order belongs to capture i + 1. Were a
        // source written with %2 before %1, order would be 2, 1 and the first capture would land
        // in args[2].
        for (int i = 0; i < p.order.size(); ++i)
            args[p.order.at(i)] = shown(m.captured(i + 1), depth + 1);
        *out = spliced(text, core, filled(t, args));
        return true;
    }
    return false;
}

// Splits at the separators, translates each piece and joins them again with
// the separators of the translation.
bool byPieces(const QString &text, int depth, QString *out)
{
    // The outer group makes captured(1) return the separator, which is needed again for joining. A
    // half-width comma counts only with a blank behind it, so "1,5" is not cut, and a single blank
    // is left to the next splitter.
    static const QRegularExpression separators(QStringLiteral("(，|：|；|。|！|？|、|\\n|: ?|, |\\s{2,})"));
    // Any run of blanks, single ones included, for lines made of words set side by side. The run
    // is put back as it was found.
    static const QRegularExpression blanks(QStringLiteral("(\\s+)"));
    // Matches positions, not characters: the spots where an ideograph and an ASCII digit meet. The
    // group is empty there, so the pieces are joined with nothing between them. "5分30秒" is cut
    // into "5", "分", "30" and "秒", of which "分" and "秒" are listed texts.
    static const QRegularExpression boundary(QStringLiteral(
        "((?<=[\\x{3400}-\\x{9fff}])(?=[0-9])|(?<=[0-9])(?=[\\x{3400}-\\x{9fff}]))"));
    // From coarse to fine, so that phrases with blanks inside stay together as long as possible.
    // "报警：QCW150 连接失败" is cut at the colon first, which leaves "QCW150 连接失败" whole, and that is a
    // listed text; cutting at the blank first would tear it apart.
    for (const QRegularExpression *splitter : {&separators, &blanks, &boundary}) {
        QStringList pieces, seps;
        int at = 0;
        QRegularExpressionMatchIterator it = splitter->globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            pieces << text.mid(at, m.capturedStart() - at);
            seps << m.captured(1);
            at = m.capturedEnd();
        }
        // The rest behind the last separator, so there is one piece more than there are
        // separators. It may be empty: "停止！" gives "停止" and an empty piece, which shown() returns
        // as it is.
        pieces << text.mid(at);
        // This splitter found nothing to cut at. Going on would hand the same text back to shown()
        // again and again until the depth limit stopped it.
        if (pieces.size() < 2)
            continue;
        QString joined;
        bool changed = false;
        for (int i = 0; i < pieces.size(); ++i) {
            const QString piece = shown(pieces.at(i), depth + 1);
            // One translated piece is enough to accept this way of cutting; pieces that are not
            // known stay in Chinese within the joined text.
            changed = changed || piece != pieces.at(i);
            joined += piece;
            if (i < seps.size()) {
                const QString &s = seps.at(i);
                // Chinese punctuation stands without a blank behind it, so each full-width mark
                // becomes a half-width one followed by a blank: "X轴：停止" turns into the two
                // translations with ": " between them. Line breaks, blanks and marks that were
                // half-width already go back unchanged.
                if (s == QStringLiteral("，") || s == QStringLiteral("、"))
                    joined += QStringLiteral(", ");
                else if (s == QStringLiteral("："))
                    joined += QStringLiteral(": ");
                else if (s == QStringLiteral("；"))
                    joined += QStringLiteral("; ");
                else if (s == QStringLiteral("。"))
                    joined += QStringLiteral(". ");
                else if (s == QStringLiteral("！"))
                    joined += QStringLiteral("! ");
                else if (s == QStringLiteral("？"))
                    joined += QStringLiteral("? ");
                else
                    joined += s;
            }
        }
        // Nothing known among the pieces: the text stays as it is, its
        // separators included (a finer split may still know a piece).
        if (!changed)
            continue;
        // A separator that ended the text leaves no blank behind it.
        while (joined.endsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char(' ')))
            joined.chop(1);
        *out = joined;
        // The finer splitters are not tried on this text any more. A piece that still holds blanks
        // or digits has met them in its own call of shown(), as far as the depth allowed.
        return true;
    }
    return false;
}

// Goes from the exact answer to the loosest. A phrase with an entry of its own must win over its
// pieces: "引线检查中，请稍等" is listed whole and would otherwise be cut at the comma and put together
// from whatever its halves give.
QString shown(const QString &text, int depth)
{
    if (!hasChinese(text))
        return text;
    QString out;
    if (lookup(text, &out))
        return out;
    // Stands behind lookup(), so a text too long or too deep is still looked up whole. With the
    // limit of 4, the calls at depth 0 to 4 may match patterns and split, while a piece at depth 5
    // is known whole or stays as it is.
    if (depth > DepthLimit || text.size() > PieceLimit)
        return text;
    // Pieces are tried only when no pattern gave a translation, because a pattern can place its
    // arguments in the word order of the other language and joined pieces cannot.
    if (byPattern(text, depth, &out) || byPieces(text, depth, &out))
        return out;
    return text;
}

// The lines looked up in the language now installed, for the thread of the
// application (the windows): a log window binds its rows again as they
// scroll, and a line's search through the patterns runs once per language.
// Whether any translation is installed at all is asked once per language
// too; without one every line stays as it is. Installing or removing a
// translator sends the application a language change, which empties both.
class ShownCache : public QObject
{
public:
    // The application is the parent, which deletes the cache along with itself, and also the
    // object watched. shownCache() compares this parent with the running application, so it must
    // not be changed later.
    explicit ShownCache(QCoreApplication *app)
        : QObject(app)
    {
        // A filter on the application object sees the events of every object in the application's
        // thread, not just its own, hence the test of watched in eventFilter().
        app->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the event addressed to the application counts. Windows and other objects get a
        // language change of their own, and emptying the cache for each of them would throw away
        // lines just looked up in the new language.
        if (event->type() == QEvent::LanguageChange && watched == parent()) {
            // A filter runs before the watched object handles the event, so the lines of the old
            // language are gone by the time the application reacts to the change.
            m_lines.clear();
            m_translations = Unknown;
        }
        // False lets the event travel on. Returning true would swallow it, and as every event of
        // the thread passes here, that would stop the whole interface.
        return false;
    }

    // Gives the same answer as shown() at depth 0, only with less work. It is called on the
    // application's thread alone, which shownCache() sees to, so the members need no lock.
    QString shownLine(const QString &text)
    {
        // Asked at the first line after a change and not in the constructor, since a translator
        // may be installed or removed at any time after the cache was made.
        if (m_translations == Unknown)
            m_translations = anyTranslation() ? With : Without;
        // Tested before the map is touched: lines without Chinese take up no room in it, and with
        // no translation installed nothing is stored at all.
        if (m_translations == Without || !hasChinese(text))
            return text;
        // A pasted file or a flood is looked up whole only and kept nowhere.
        if (text.size() > PieceLimit)
            return shown(text, 0);
        // The key is the line exactly as given, surrounding blanks included, so two lines
        // differing only in blanks are kept separately.
        auto it = m_lines.constFind(text);
        if (it != m_lines.constEnd())
            return it.value();
        // Emptied as a whole, with no record of which lines are old: when 20000 are held, the next
        // new line clears the map and becomes its first entry. Lines still in view are searched
        // once more when they are asked for again.
        if (m_lines.size() >= LineLimit)
            m_lines.clear();
        // The recursion inside runs through the free functions and not through this cache, so
        // arguments and pieces are not stored, only whole lines.
        const QString out = shown(text, 0);
        // Stored also when nothing was translated. Such a line has been through the whole search
        // in vain and would go through it again each time it is shown.
        m_lines.insert(text, out);
        return out;
    }

private:
    // Lines of one language kept at most (a long log scrolled through).
    static constexpr int LineLimit = 20000;

    // Compares the listed texts with their translations and stops at the first that differs. With
    // no translation installed it runs through both arrays to the end, which is why the answer is
    // kept in m_translations.
    static bool anyTranslation()
    {
        auto translated = [](const char *t) { return QCoreApplication::translate(Context, t) != QString::fromUtf8(t); };
        return std::any_of(std::begin(Texts), std::end(Texts), translated)
               || std::any_of(std::begin(Patterns), std::end(Patterns), translated);
    }

    // Unknown at the start and after each language change; the next line asked for settles it.
    enum { Unknown, Without, With } m_translations = Unknown;
    // From the line as given to the line as shown. The entries hold for the present language only
    // and mean nothing after a change.
    QHash<QString, QString> m_lines;
};

// The cache of the running application; null off its thread (another
// thread looks each line up anew).
ShownCache *shownCache()
{
    // Must not be null, as its thread is read at once. KShownText::translate() tests for that
    // before it comes here.
    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() != app->thread())
        return nullptr;
    // Reached on the application's thread only, so neither this pointer nor the cache behind it is
    // shared. The application deletes the cache as its child; the QPointer then reads null, and a
    // later application in the same process gets a cache of its own.
    static QPointer<ShownCache> cache;
    if (!cache || cache->parent() != app)
        cache = new ShownCache(app);
    return cache;
}

} // namespace

// The same object for C++ and QML, made at the first call and living until the program ends.
// Callers must not delete it.
KShownText *KShownText::instance()
{
    static KShownText shown;
    return &shown;
}

// May be called any number of times, as the initializer of the static runs once per process. The
// first call has to come before QML that imports Varnex 1.0 is loaded, or the name is not known
// there.
void KShownText::registerQmlType()
{
    static const bool registered = [] {
        // One object for every engine (a test may make several), owned by none.
        qmlRegisterSingletonType<KShownText>("Varnex", 1, 0, "KShownText", [](QQmlEngine *, QJSEngine *) -> QObject * {
            // An engine takes over the object its callback returns unless told otherwise, and
            // would delete it when it goes down itself. This object is a static and also serves
            // other engines.
            QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
            return instance();
        });
        // The value carries no meaning; the static just needs something to be initialized with so
        // that the registration runs once.
        return true;
    }();
    Q_UNUSED(registered)
}

// May be called from any thread; only the way to the result differs, not the result. With no
// translation installed a search finds nothing new and returns the text unchanged, just as the
// cache does at once.
QString KShownText::translate(const QString &text)
{
    // Before the application object exists and after it is gone there is no thread to compare with
    // and no cache to attach, so the text stays as it is.
    if (text.isEmpty() || QCoreApplication::instance() == nullptr)
        return text;
    // Null means another thread is calling; the line is then searched anew below, without touching
    // the cache.
    if (ShownCache *cache = shownCache())
        return cache->shownLine(text);
    return shown(text, 0);
}

// The listed whole texts in their Chinese source form, untranslated and in the order of the array.
// Patterns are not among them.
QStringList KShownText::texts()
{
    QStringList out;
    for (const char *t : Texts)
        out << QString::fromUtf8(t);
    return out;
}

// The sources with their places %1, %2 and so on still in them, in the order they are listed and
// not in the order compiledPatterns() tries them.
QStringList KShownText::patterns()
{
    QStringList out;
    for (const char *p : Patterns)
        out << QString::fromUtf8(p);
    return out;
}
