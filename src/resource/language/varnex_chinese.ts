<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AddCustomType</name>
    <message>
        <source>添加自定义类型</source>
        <translation>Add custom type</translation>
    </message>
</context>
<context>
    <name>AdvSortDialog</name>
    <message>
        <source>高级排序</source>
        <translation>Advanced sort</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Local nearest</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Left to right</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Right to left</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Top to bottom</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Bottom to top</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>Large to small</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Inside to outside</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Outside to inside</translation>
    </message>
    <message>
        <source>零件间排序：</source>
        <translation>Order between parts:</translation>
    </message>
    <message>
        <source>零件内排序：</source>
        <translation>Order within a part:</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>AutoFindEdge</name>
    <message>
        <source>自动寻边</source>
        <translation>Auto edge finding</translation>
    </message>
    <message>
        <source>三点寻边</source>
        <translation>Three-point edge finding</translation>
    </message>
    <message>
        <source>板材高度</source>
        <translation>Sheet height</translation>
    </message>
    <message>
        <source>板材宽度</source>
        <translation>Sheet width</translation>
    </message>
    <message>
        <source>留边距离X</source>
        <translation>Edge margin X</translation>
    </message>
    <message>
        <source>留边距离Y</source>
        <translation>Edge margin Y</translation>
    </message>
    <message>
        <source>寻边速度</source>
        <translation>Edge-finding speed</translation>
    </message>
    <message>
        <source>慢速出边速度</source>
        <translation>Slow speed leaving the edge</translation>
    </message>
    <message>
        <source>寻边跟随高度</source>
        <translation>Edge-finding follow height</translation>
    </message>
    <message>
        <source>边缘矫正X</source>
        <translation>Edge correction X</translation>
    </message>
    <message>
        <source>边缘矫正Y</source>
        <translation>Edge correction Y</translation>
    </message>
    <message>
        <source>长边两点间距</source>
        <translation>Distance of the two points on the long edge</translation>
    </message>
    <message>
        <source>寻边敏感度</source>
        <translation>Edge-finding sensitivity</translation>
    </message>
    <message>
        <source>清除计算结果</source>
        <translation>Clear the result</translation>
    </message>
</context>
<context>
    <name>AutoPLCDebugDialog</name>
    <message>
        <source>Y1轴</source>
        <translation>Y1 axis</translation>
    </message>
    <message>
        <source>Y2轴</source>
        <translation>Y2 axis</translation>
    </message>
    <message>
        <source>自动流程调试</source>
        <translation>Automation debug</translation>
    </message>
    <message>
        <source>调试界面</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>     单步</source>
        <translation>     Single step</translation>
    </message>
    <message>
        <source>单步</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>间隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>当前执行名字: </source>
        <translation>Running step: </translation>
    </message>
</context>
<context>
    <name>AutoPLCDialog</name>
    <message>
        <source>自动流程</source>
        <translation>Automation</translation>
    </message>
    <message>
        <source>多Y轴PLC编辑</source>
        <translation>Multi-Y PLC editor</translation>
    </message>
    <message>
        <source>当前编辑PLC</source>
        <translation>PLC being edited</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>复制Y2到Y1</source>
        <translation>Copy Y2 to Y1</translation>
    </message>
    <message>
        <source>复制Y1到Y2</source>
        <translation>Copy Y1 to Y2</translation>
    </message>
    <message>
        <source>之后添加</source>
        <translation>Add after</translation>
    </message>
    <message>
        <source>之前添加</source>
        <translation>Add before</translation>
    </message>
    <message>
        <source>向左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>向右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>向上</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>向下</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>清除一步</source>
        <translation>Delete step</translation>
    </message>
    <message>
        <source>清除所有</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>系统名字: </source>
        <translation>System name: </translation>
    </message>
    <message>
        <source>用户名字: </source>
        <translation>User name: </translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Y1轴</source>
        <translation>Y1 axis</translation>
    </message>
    <message>
        <source>Y2轴</source>
        <translation>Y2 axis</translation>
    </message>
    <message>
        <source>单轴运动</source>
        <translation>Single-axis move</translation>
    </message>
    <message>
        <source>单轴运动(不等待)</source>
        <translation>Single-axis move (no wait)</translation>
    </message>
    <message>
        <source>输出口控制</source>
        <translation>Output control</translation>
    </message>
    <message>
        <source>延时</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>等待多个输入</source>
        <translation>Wait for inputs</translation>
    </message>
    <message>
        <source>切割X1Y1</source>
        <translation>Cut X1Y1</translation>
    </message>
    <message>
        <source>切割X2Y1</source>
        <translation>Cut X2Y1</translation>
    </message>
    <message>
        <source>切割X1Y2</source>
        <translation>Cut X1Y2</translation>
    </message>
    <message>
        <source>切割X2Y2</source>
        <translation>Cut X2Y2</translation>
    </message>
    <message>
        <source>等待Y1平台切割/裂片</source>
        <translation>Wait for platform Y1 cut/split</translation>
    </message>
    <message>
        <source>等待Y2平台切割/裂片</source>
        <translation>Wait for platform Y2 cut/split</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>跳转</source>
        <translation>Jump</translation>
    </message>
    <message>
        <source>打印字符</source>
        <translation>Print text</translation>
    </message>
</context>
<context>
    <name>BallBar</name>
    <message>
        <source>球杆仪</source>
        <translation>Ball bar</translation>
    </message>
    <message>
        <source>定位XY到圆心</source>
        <translation>Move XY to the centre</translation>
    </message>
    <message>
        <source>定位Z到安装高度</source>
        <translation>Move Z to the mounting height</translation>
    </message>
    <message>
        <source>等待继续指令</source>
        <translation>Wait for the continue command</translation>
    </message>
    <message>
        <source>调高器回停靠</source>
        <translation>Height controller to dock</translation>
    </message>
    <message>
        <source>定位XY到球杆仪拆装点</source>
        <translation>Move XY to the ball-bar mounting point</translation>
    </message>
    <message>
        <source>定位XYZ到圆周运动起点</source>
        <translation>Move XYZ to the circle start</translation>
    </message>
    <message>
        <source>逆时针圆周运动</source>
        <translation>Counter-clockwise circle</translation>
    </message>
    <message>
        <source>定位XYZ到球杆仪拆装点</source>
        <translation>Move XYZ to the ball-bar mounting point</translation>
    </message>
    <message>
        <source>延时等待</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>顺时针圆周运动</source>
        <translation>Clockwise circle</translation>
    </message>
    <message>
        <source>程序执行完成</source>
        <translation>Program finished</translation>
    </message>
    <message>
        <source>圆心不在软限位内</source>
        <translation>The centre is outside the soft limits</translation>
    </message>
    <message>
        <source>拆装点不在软限位内</source>
        <translation>The mounting point is outside the soft limits</translation>
    </message>
    <message>
        <source>球杆仪测试不可用</source>
        <translation>Ball-bar test not available</translation>
    </message>
    <message>
        <source>参数设定</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>执行程序</source>
        <translation>Run program</translation>
    </message>
    <message>
        <source>圆心坐标 X:</source>
        <translation>Centre X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>填入当前坐标</source>
        <translation>Use current position</translation>
    </message>
    <message>
        <source>设置Z轴坐标:</source>
        <translation>Z position:</translation>
    </message>
    <message>
        <source>起点相对圆心方向：</source>
        <translation>Start direction from the centre:</translation>
    </message>
    <message>
        <source>设置圆半径:</source>
        <translation>Circle radius:</translation>
    </message>
    <message>
        <source>调整间隙:</source>
        <translation>Clearance:</translation>
    </message>
    <message>
        <source>圆周运动速度:</source>
        <translation>Circle speed:</translation>
    </message>
    <message>
        <source>XY轴定位速度:</source>
        <translation>XY positioning speed:</translation>
    </message>
    <message>
        <source>Z轴定位速度:</source>
        <translation>Z positioning speed:</translation>
    </message>
    <message>
        <source>正反转间停顿时间:</source>
        <translation>Pause between directions:</translation>
    </message>
    <message>
        <source>圆周运动圈数:</source>
        <translation>Circle turns:</translation>
    </message>
    <message>
        <source>是否屏蔽电容</source>
        <translation>Mask capacitance</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>定位到圆心</source>
        <translation>Go to centre</translation>
    </message>
    <message>
        <source>定位到拆装点</source>
        <translation>Go to mounting point</translation>
    </message>
    <message>
        <source>Z轴定位</source>
        <translation>Position Z</translation>
    </message>
</context>
<context>
    <name>BillingSetDialog</name>
    <message>
        <source>计费设置</source>
        <translation>Billing settings</translation>
    </message>
    <message>
        <source>加工报告中显示计价信息</source>
        <translation>Show prices in the production report</translation>
    </message>
    <message>
        <source>板材面积单价</source>
        <translation>Price per sheet area</translation>
    </message>
    <message>
        <source>元/m²</source>
        <translation>yuan/m²</translation>
    </message>
    <message>
        <source>切割长度单价</source>
        <translation>Price per cut length</translation>
    </message>
    <message>
        <source>元/m</source>
        <translation>yuan/m</translation>
    </message>
    <message>
        <source>穿孔次数单价</source>
        <translation>Price per pierce</translation>
    </message>
    <message>
        <source>元/次</source>
        <translation>yuan/pierce</translation>
    </message>
    <message>
        <source>加工时长单价</source>
        <translation>Price per hour of work</translation>
    </message>
    <message>
        <source>元/小时</source>
        <translation>yuan/hour</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>BridgeLinkDialog</name>
    <message>
        <source>桥接宽度</source>
        <translation>Bridge width</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>桥接</source>
        <translation>Bridge</translation>
    </message>
</context>
<context>
    <name>BusDriverPopupDialog</name>
    <message>
        <source>总线驱动</source>
        <translation>Bus drive</translation>
    </message>
</context>
<context>
    <name>CardSettingPage</name>
    <message>
        <source>板卡尚未连接</source>
        <translation>The card is not connected</translation>
    </message>
    <message>
        <source>刷新成功</source>
        <translation>Update succeeded</translation>
    </message>
    <message>
        <source>刷新失败</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>板卡ip</source>
        <translation>Card IP</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>网络设置</source>
        <translation>Network settings</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>设置该网络为板卡</source>
        <translation>Use this network for the card</translation>
    </message>
    <message>
        <source>固件刷新</source>
        <translation>Firmware update</translation>
    </message>
</context>
<context>
    <name>ConfigDialog</name>
    <message>
        <source>平台配置工具</source>
        <translation>Platform configuration tool</translation>
    </message>
    <message>
        <source>机械结构</source>
        <translation>Mechanics</translation>
    </message>
    <message>
        <source>控制设备</source>
        <translation>Control devices</translation>
    </message>
    <message>
        <source>输入输出</source>
        <translation>Inputs and outputs</translation>
    </message>
    <message>
        <source>手持盒</source>
        <translation>Handheld box</translation>
    </message>
    <message>
        <source>多平台多轴配置</source>
        <translation>Multi-platform axes</translation>
    </message>
    <message>
        <source>用户配置</source>
        <translation>User configuration</translation>
    </message>
    <message>
        <source>总览</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>机床</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>板卡</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>回原点设置</source>
        <translation>Homing</translation>
    </message>
    <message>
        <source>激光器</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>调高器</source>
        <translation>Height controller</translation>
    </message>
    <message>
        <source>辅助气体</source>
        <translation>Assist gas</translation>
    </message>
    <message>
        <source>焦点控制</source>
        <translation>Focus control</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>IO列表</source>
        <translation>IO list</translation>
    </message>
    <message>
        <source>通用输入</source>
        <translation>General inputs</translation>
    </message>
    <message>
        <source>通用输出</source>
        <translation>General outputs</translation>
    </message>
    <message>
        <source>扩展IO</source>
        <translation>Extension IO</translation>
    </message>
    <message>
        <source>分区输出</source>
        <translation>Zone outputs</translation>
    </message>
    <message>
        <source>垂直度矫正</source>
        <translation>Squareness correction</translation>
    </message>
    <message>
        <source>无线手持盒</source>
        <translation>Wireless handwheel</translation>
    </message>
    <message>
        <source>视觉配置</source>
        <translation>Vision</translation>
    </message>
    <message>
        <source>高级功能</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>双平台X机床</source>
        <translation>Second platform X</translation>
    </message>
    <message>
        <source>双平台Y机床</source>
        <translation>Second platform Y</translation>
    </message>
    <message>
        <source>双平台Z机床</source>
        <translation>Second platform Z</translation>
    </message>
    <message>
        <source>双平台配置</source>
        <translation>Double platform</translation>
    </message>
    <message>
        <source>双平台激光配置</source>
        <translation>Second platform laser</translation>
    </message>
    <message>
        <source>w轴回零参数</source>
        <translation>W axis homing</translation>
    </message>
    <message>
        <source>密码设置</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>调机工具</source>
        <translation>Tuning tool</translation>
    </message>
    <message>
        <source>导入配置</source>
        <translation>Import configuration</translation>
    </message>
    <message>
        <source>导出配置</source>
        <translation>Export configuration</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>回原点</source>
        <translation>Homing</translation>
    </message>
    <message>
        <source>W轴回原点</source>
        <translation>W axis homing</translation>
    </message>
</context>
<context>
    <name>ConfigPages</name>
    <message>
        <source>普通方式+正向</source>
        <translation>Normal, positive</translation>
    </message>
    <message>
        <source>普通方式-反向</source>
        <translation>Normal, negative</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Positive</translation>
    </message>
    <message>
        <source>原点信号</source>
        <translation>Home signal</translation>
    </message>
    <message>
        <source>限位信号</source>
        <translation>Limit signal</translation>
    </message>
    <message>
        <source>正向(上升沿)</source>
        <translation>Positive (rising edge)</translation>
    </message>
    <message>
        <source>正向(下降沿)</source>
        <translation>Positive (falling edge)</translation>
    </message>
    <message>
        <source>负向(上升沿)</source>
        <translation>Negative (rising edge)</translation>
    </message>
    <message>
        <source>负向(下降沿)</source>
        <translation>Negative (falling edge)</translation>
    </message>
    <message>
        <source>不使用</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>此列表在“IO列表”页编辑，这里的字段不可编辑。</source>
        <translation>This list is edited on the “IO list” page; its fields cannot be edited here.</translation>
    </message>
    <message>
        <source>最大速度:</source>
        <translation>Max speed:</translation>
    </message>
    <message>
        <source>最大加速度:</source>
        <translation>Max acceleration:</translation>
    </message>
    <message>
        <source>伺服报警:</source>
        <translation>Servo alarm:</translation>
    </message>
    <message>
        <source>位置模式:</source>
        <translation>Position mode:</translation>
    </message>
    <message>
        <source>回零信号:</source>
        <translation>Homing signal:</translation>
    </message>
    <message>
        <source>搜索方向:</source>
        <translation>Search direction:</translation>
    </message>
    <message>
        <source>使用Z相</source>
        <translation>Use Z phase</translation>
    </message>
    <message>
        <source>回限位方向:</source>
        <translation>Limit direction:</translation>
    </message>
    <message>
        <source>正限位:</source>
        <translation>Positive limit:</translation>
    </message>
    <message>
        <source>负限位:</source>
        <translation>Negative limit:</translation>
    </message>
    <message>
        <source>原点开关:</source>
        <translation>Home switch:</translation>
    </message>
    <message>
        <source>回原点</source>
        <translation>Homing</translation>
    </message>
    <message>
        <source>总线回零</source>
        <translation>Bus homing</translation>
    </message>
    <message>
        <source>维护信息</source>
        <translation>Maintenance information</translation>
    </message>
    <message>
        <source>机床名称:</source>
        <translation>Machine name:</translation>
    </message>
    <message>
        <source>机床型号:</source>
        <translation>Machine model:</translation>
    </message>
    <message>
        <source>切割头型号:</source>
        <translation>Cutting head model:</translation>
    </message>
    <message>
        <source>机床编号:</source>
        <translation>Machine number:</translation>
    </message>
    <message>
        <source>机床出场日期:</source>
        <translation>Delivery date:</translation>
    </message>
    <message>
        <source>版权信息:</source>
        <translation>Copyright:</translation>
    </message>
    <message>
        <source>机床</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>X轴:</source>
        <translation>X axis:</translation>
    </message>
    <message>
        <source>双驱</source>
        <translation>Dual drive</translation>
    </message>
    <message>
        <source>单驱</source>
        <translation>Single drive</translation>
    </message>
    <message>
        <source>Y轴:</source>
        <translation>Y axis:</translation>
    </message>
    <message>
        <source>行程:</source>
        <translation>Travel:</translation>
    </message>
    <message>
        <source>脉冲当量:</source>
        <translation>Pulse equivalent:</translation>
    </message>
    <message>
        <source>调高器</source>
        <translation>Height controller</translation>
    </message>
    <message>
        <source>IP地址:</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <source>激光器</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>最大功率:</source>
        <translation>Max power:</translation>
    </message>
    <message>
        <source>辅助气体</source>
        <translation>Assist gas</translation>
    </message>
    <message>
        <source>空气</source>
        <translation>Air</translation>
    </message>
    <message>
        <source>氧气</source>
        <translation>Oxygen</translation>
    </message>
    <message>
        <source>氮气</source>
        <translation>Nitrogen</translation>
    </message>
    <message>
        <source>焦点控制</source>
        <translation>Focus control</translation>
    </message>
    <message>
        <source>Z轴:</source>
        <translation>Z axis:</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>高级功能</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>视觉模块:</source>
        <translation>Vision module:</translation>
    </message>
    <message>
        <source>切管模块:</source>
        <translation>Tube module:</translation>
    </message>
    <message>
        <source>切管</source>
        <translation>Tube cutting</translation>
    </message>
    <message>
        <source>X轴(旋转轴)</source>
        <translation>X axis (rotary)</translation>
    </message>
    <message>
        <source>X轴</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>X行程:</source>
        <translation>X travel:</translation>
    </message>
    <message>
        <source>Y轴</source>
        <translation>Y axis</translation>
    </message>
    <message>
        <source>Y行程:</source>
        <translation>Y travel:</translation>
    </message>
    <message>
        <source>Y轴双驱</source>
        <translation>Y dual drive</translation>
    </message>
    <message>
        <source>Y2伺服报警:</source>
        <translation>Y2 servo alarm:</translation>
    </message>
    <message>
        <source>Y2位置模式:</source>
        <translation>Y2 position mode:</translation>
    </message>
    <message>
        <source>W轴(定心轴)</source>
        <translation>W axis (centring)</translation>
    </message>
    <message>
        <source>W轴</source>
        <translation>W axis</translation>
    </message>
    <message>
        <source>激光器类型:</source>
        <translation>Laser type:</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>Generic</translation>
    </message>
    <message>
        <source>串口激光器</source>
        <translation>Serial laser</translation>
    </message>
    <message>
        <source>QCW激光器</source>
        <translation>QCW laser</translation>
    </message>
    <message>
        <source>连接方式:</source>
        <translation>Connection:</translation>
    </message>
    <message>
        <source>板卡</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>网口</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>连接信息:</source>
        <translation>Connection details:</translation>
    </message>
    <message>
        <source>接收激光器返回</source>
        <translation>Receive laser replies</translation>
    </message>
    <message>
        <source>激光使能输出:</source>
        <translation>Laser enable output:</translation>
    </message>
    <message>
        <source>红光输出:</source>
        <translation>Red light output:</translation>
    </message>
    <message>
        <source>激光DA通道:</source>
        <translation>Laser DA channel:</translation>
    </message>
    <message>
        <source>调高器类型:</source>
        <translation>Height controller type:</translation>
    </message>
    <message>
        <source>板卡调高器</source>
        <translation>Card height controller</translation>
    </message>
    <message>
        <source>独立调高器</source>
        <translation>Stand-alone height controller</translation>
    </message>
    <message>
        <source>电机号:</source>
        <translation>Motor number:</translation>
    </message>
    <message>
        <source>开机提示电容标定</source>
        <translation>Ask for capacitance calibration at start</translation>
    </message>
    <message>
        <source>空气输出:</source>
        <translation>Air output:</translation>
    </message>
    <message>
        <source>氧气输出:</source>
        <translation>Oxygen output:</translation>
    </message>
    <message>
        <source>氮气输出:</source>
        <translation>Nitrogen output:</translation>
    </message>
    <message>
        <source>空气压力报警输入:</source>
        <translation>Air pressure alarm input:</translation>
    </message>
    <message>
        <source>空气报警常开</source>
        <translation>Air alarm normally open</translation>
    </message>
    <message>
        <source>氧气压力报警输入:</source>
        <translation>Oxygen pressure alarm input:</translation>
    </message>
    <message>
        <source>氧气报警常开</source>
        <translation>Oxygen alarm normally open</translation>
    </message>
    <message>
        <source>氮气压力报警输入:</source>
        <translation>Nitrogen pressure alarm input:</translation>
    </message>
    <message>
        <source>氮气报警常开</source>
        <translation>Nitrogen alarm normally open</translation>
    </message>
    <message>
        <source>空气DA通道:</source>
        <translation>Air DA channel:</translation>
    </message>
    <message>
        <source>氧气DA通道:</source>
        <translation>Oxygen DA channel:</translation>
    </message>
    <message>
        <source>氮气DA通道:</source>
        <translation>Nitrogen DA channel:</translation>
    </message>
    <message>
        <source>启用Z轴(焦点)</source>
        <translation>Enable Z axis (focus)</translation>
    </message>
    <message>
        <source>Z轴</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>Z负限位:</source>
        <translation>Z negative limit:</translation>
    </message>
    <message>
        <source>Z正限位:</source>
        <translation>Z positive limit:</translation>
    </message>
    <message>
        <source>急停输入:</source>
        <translation>Emergency stop input:</translation>
    </message>
    <message>
        <source>急停常开</source>
        <translation>Emergency stop normally open</translation>
    </message>
    <message>
        <source>光栅输入:</source>
        <translation>Light curtain input:</translation>
    </message>
    <message>
        <source>光栅常开</source>
        <translation>Light curtain normally open</translation>
    </message>
    <message>
        <source>手动复位报警</source>
        <translation>Reset alarms by hand</translation>
    </message>
    <message>
        <source>双驱偏差报警:</source>
        <translation>Gantry deviation alarm:</translation>
    </message>
    <message>
        <source>双驱危险偏差:</source>
        <translation>Gantry danger deviation:</translation>
    </message>
    <message>
        <source>从轴偏移:</source>
        <translation>Slave axis offset:</translation>
    </message>
    <message>
        <source>自定义报警</source>
        <translation>User alarms</translation>
    </message>
    <message>
        <source>扩展IO板数量:</source>
        <translation>Extension IO cards:</translation>
    </message>
    <message>
        <source>报警灯闪烁</source>
        <translation>Blinking alarm light</translation>
    </message>
    <message>
        <source>报警灯输出:</source>
        <translation>Alarm light output:</translation>
    </message>
    <message>
        <source>亮时间:</source>
        <translation>On time:</translation>
    </message>
    <message>
        <source>灭时间:</source>
        <translation>Off time:</translation>
    </message>
    <message>
        <source>启用心跳输出</source>
        <translation>Enable heartbeat output</translation>
    </message>
    <message>
        <source>心跳输出:</source>
        <translation>Heartbeat output:</translation>
    </message>
    <message>
        <source>心跳周期:</source>
        <translation>Heartbeat period:</translation>
    </message>
    <message>
        <source>润滑</source>
        <translation>Lubrication</translation>
    </message>
    <message>
        <source>按时间润滑</source>
        <translation>Lubricate by time</translation>
    </message>
    <message>
        <source>润滑间隔时间:</source>
        <translation>Lubrication interval:</translation>
    </message>
    <message>
        <source>按里程润滑</source>
        <translation>Lubricate by distance</translation>
    </message>
    <message>
        <source>润滑间隔里程:</source>
        <translation>Lubrication distance:</translation>
    </message>
    <message>
        <source>润滑输出:</source>
        <translation>Lubrication output:</translation>
    </message>
    <message>
        <source>单次润滑时间:</source>
        <translation>Lubrication time:</translation>
    </message>
    <message>
        <source>自定义输出</source>
        <translation>User outputs</translation>
    </message>
    <message>
        <source>启用分区输出</source>
        <translation>Enable zone outputs</translation>
    </message>
    <message>
        <source>仅切割时打开分区输出</source>
        <translation>Zone outputs only while cutting</translation>
    </message>
    <message>
        <source>延时关闭分区输出</source>
        <translation>Switch zone outputs off with a delay</translation>
    </message>
    <message>
        <source>延时时间:</source>
        <translation>Delay:</translation>
    </message>
    <message>
        <source>分区表</source>
        <translation>Zone table</translation>
    </message>
    <message>
        <source>按键</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>X移动方式:</source>
        <translation>X movement:</translation>
    </message>
    <message>
        <source>移动相机</source>
        <translation>Move the camera</translation>
    </message>
    <message>
        <source>移动工件</source>
        <translation>Move the workpiece</translation>
    </message>
    <message>
        <source>Y移动方式:</source>
        <translation>Y movement:</translation>
    </message>
    <message>
        <source>对焦位置:</source>
        <translation>Focus position:</translation>
    </message>
    <message>
        <source>当前位置</source>
        <translation>Current position</translation>
    </message>
    <message>
        <source>固定位置</source>
        <translation>Fixed position</translation>
    </message>
    <message>
        <source>mark点排序</source>
        <translation>Sort marks</translation>
    </message>
    <message>
        <source>识别失败弹窗提示</source>
        <translation>Show a box when recognition fails</translation>
    </message>
    <message>
        <source>连续识别使用间距</source>
        <translation>Use the spacing in continuous recognition</translation>
    </message>
    <message>
        <source>启动视觉模块</source>
        <translation>Enable vision module</translation>
    </message>
    <message>
        <source>启用视觉寻边定位</source>
        <translation>Enable vision edge finding</translation>
    </message>
    <message>
        <source>启动切管模块</source>
        <translation>Enable tube module</translation>
    </message>
    <message>
        <source>启用板管一体</source>
        <translation>Enable sheet and tube</translation>
    </message>
    <message>
        <source>查看qml报警</source>
        <translation>Show QML warnings</translation>
    </message>
    <message>
        <source>查看system报警</source>
        <translation>Show system warnings</translation>
    </message>
    <message>
        <source>启用双切管</source>
        <translation>Enable double tube</translation>
    </message>
    <message>
        <source>启用双工作台</source>
        <translation>Enable double table</translation>
    </message>
    <message>
        <source>上层插补(测试)</source>
        <translation>PC interpolation (test)</translation>
    </message>
    <message>
        <source>启用激光头随动图纸</source>
        <translation>Drawing follows the laser head</translation>
    </message>
    <message>
        <source>当切割选择图形时识别所有mark点</source>
        <translation>Recognise all marks when cutting the selection</translation>
    </message>
    <message>
        <source>平台A</source>
        <translation>Platform A</translation>
    </message>
    <message>
        <source>上料点:</source>
        <translation>Load point:</translation>
    </message>
    <message>
        <source>加工点:</source>
        <translation>Work point:</translation>
    </message>
    <message>
        <source>下料点:</source>
        <translation>Unload point:</translation>
    </message>
    <message>
        <source>平台A上料完成：</source>
        <translation>Platform A loaded:</translation>
    </message>
    <message>
        <source>极性:</source>
        <translation>Polarity:</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Normally closed</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Normally open</translation>
    </message>
    <message>
        <source>平台A下料完成：</source>
        <translation>Platform A unloaded:</translation>
    </message>
    <message>
        <source>平台B</source>
        <translation>Platform B</translation>
    </message>
    <message>
        <source>平台B上料完成：</source>
        <translation>Platform B loaded:</translation>
    </message>
    <message>
        <source>平台B下料完成：</source>
        <translation>Platform B unloaded:</translation>
    </message>
    <message>
        <source>每运动</source>
        <translation>Per move of</translation>
    </message>
    <message>
        <source>mm对应</source>
        <translation>mm gives</translation>
    </message>
    <message>
        <source>个脉冲</source>
        <translation>pulses</translation>
    </message>
    <message>
        <source>JOG反向</source>
        <translation>Reverse JOG</translation>
    </message>
    <message>
        <source>编码器反向</source>
        <translation>Reverse encoder</translation>
    </message>
    <message>
        <source>虚拟编码器</source>
        <translation>Virtual encoder</translation>
    </message>
    <message>
        <source>旋转一周对应count</source>
        <translation>Counts per turn</translation>
    </message>
    <message>
        <source>轴号:</source>
        <translation>Axis number:</translation>
    </message>
    <message>
        <source>Y2轴号:</source>
        <translation>Y2 axis number:</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>连接中</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>气体配置</source>
        <translation>Gas configuration</translation>
    </message>
    <message>
        <source>空气最大气压:</source>
        <translation>Air max. pressure:</translation>
    </message>
    <message>
        <source>氧气最大气压:</source>
        <translation>Oxygen max. pressure:</translation>
    </message>
    <message>
        <source>氮气最大气压:</source>
        <translation>Nitrogen max. pressure:</translation>
    </message>
    <message>
        <source>高压空气输出:</source>
        <translation>HP air output:</translation>
    </message>
    <message>
        <source>高压氧气输出:</source>
        <translation>HP oxygen output:</translation>
    </message>
    <message>
        <source>高压氮气输出:</source>
        <translation>HP nitrogen output:</translation>
    </message>
    <message>
        <source>低压总阀输出:</source>
        <translation>LP main valve output:</translation>
    </message>
    <message>
        <source>高压总阀输出:</source>
        <translation>HP main valve output:</translation>
    </message>
    <message>
        <source>总阀输出:</source>
        <translation>Main valve output:</translation>
    </message>
    <message>
        <source>DA电压范围:</source>
        <translation>DA voltage range:</translation>
    </message>
    <message>
        <source>关闭气体时将DA输出为0</source>
        <translation>Set DA to 0 when gas is off</translation>
    </message>
    <message>
        <source>气体报警</source>
        <translation>Gas alarms</translation>
    </message>
    <message>
        <source>高压空气报警输入:</source>
        <translation>HP air alarm input:</translation>
    </message>
    <message>
        <source>高压氧气报警输入:</source>
        <translation>HP oxygen alarm input:</translation>
    </message>
    <message>
        <source>高压氮气报警输入:</source>
        <translation>HP nitrogen alarm input:</translation>
    </message>
    <message>
        <source>低压总阀报警输入:</source>
        <translation>LP main valve alarm input:</translation>
    </message>
    <message>
        <source>高压总阀报警输入:</source>
        <translation>HP main valve alarm input:</translation>
    </message>
    <message>
        <source>总阀报警输入:</source>
        <translation>Main valve alarm input:</translation>
    </message>
    <message>
        <source>报警电平:</source>
        <translation>Alarm level:</translation>
    </message>
</context>
<context>
    <name>CraftAutoCoolPoint</name>
    <message>
        <source>冷却点</source>
        <translation>Cooling point</translation>
    </message>
    <message>
        <source>引入点冷却</source>
        <translation>Cool at lead-in point</translation>
    </message>
    <message>
        <source>尖角冷却</source>
        <translation>Cool at sharp corners</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftBreakUpDialog</name>
    <message>
        <source>打散</source>
        <translation>Explode</translation>
    </message>
    <message>
        <source>切碎</source>
        <translation>Chop scrap</translation>
    </message>
    <message>
        <source>先区分内外模</source>
        <translation>Identify inner and outer contours first</translation>
    </message>
    <message>
        <source>方式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>按切碎线间距</source>
        <translation>By line spacing</translation>
    </message>
    <message>
        <source>按切碎线数量</source>
        <translation>By line count</translation>
    </message>
    <message>
        <source>切碎间距：</source>
        <translation>Spacing:</translation>
    </message>
    <message>
        <source>纬线数量：</source>
        <translation>Horizontal lines:</translation>
    </message>
    <message>
        <source>经线数量：</source>
        <translation>Vertical lines:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消切碎</source>
        <translation>Remove chop</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftCheckLeadDialog</name>
    <message>
        <source>引线检查</source>
        <translation>Lead check</translation>
    </message>
    <message>
        <source>命令：引线检查</source>
        <translation>Command: lead check</translation>
    </message>
    <message>
        <source>修复方式</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>修改位置</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>修改长度</source>
        <translation>Shorten</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftDockedDialog</name>
    <message>
        <source>停靠</source>
        <translation>Docking</translation>
    </message>
</context>
<context>
    <name>CraftGapDialog</name>
    <message>
        <source>缺口</source>
        <translation>Gap</translation>
    </message>
    <message>
        <source>长度：</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftLeadDialog</name>
    <message>
        <source>引入引出线</source>
        <translation>Lead-in and lead-out</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>直线+圆弧</source>
        <translation>Line and arc</translation>
    </message>
    <message>
        <source>优先顶点引入</source>
        <translation>Prefer corners</translation>
    </message>
    <message>
        <source>优先长边引入</source>
        <translation>Prefer long edges</translation>
    </message>
    <message>
        <source>总长比例设定</source>
        <translation>Position by length ratio</translation>
    </message>
    <message>
        <source>不改变原起点</source>
        <translation>Keep the start point</translation>
    </message>
    <message>
        <source>引入线</source>
        <translation>Lead-in</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>半径</source>
        <translation>Radius</translation>
    </message>
    <message>
        <source>不开光</source>
        <translation>Laser off</translation>
    </message>
    <message>
        <source>引出线</source>
        <translation>Lead-out</translation>
    </message>
    <message>
        <source>引入位置</source>
        <translation>Lead-in position</translation>
    </message>
    <message>
        <source>起点</source>
        <translation>Start point</translation>
    </message>
    <message>
        <source>比例</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>仅封闭图形</source>
        <translation>Closed contours only</translation>
    </message>
    <message>
        <source>仅内模</source>
        <translation>Inner contours only</translation>
    </message>
    <message>
        <source>仅外模</source>
        <translation>Outer contours only</translation>
    </message>
    <message>
        <source>引线检查</source>
        <translation>Lead check</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CraftManualMicroLinkDialog</name>
    <message>
        <source>手动微连</source>
        <translation>Manual micro-joint</translation>
    </message>
    <message>
        <source>微连长度</source>
        <translation>Joint length</translation>
    </message>
    <message>
        <source>微连中</source>
        <translation>Placing…</translation>
    </message>
    <message>
        <source>开始微连</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CraftMicroLinkDialog</name>
    <message>
        <source>自动微连</source>
        <translation>Automatic micro-joints</translation>
    </message>
    <message>
        <source>微连间隔不得小于微连长度!</source>
        <translation>The micro-joint interval must not be smaller than the micro-joint length!</translation>
    </message>
    <message>
        <source>方式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>微连长度</source>
        <translation>Micro-joint length</translation>
    </message>
    <message>
        <source>拐角避让</source>
        <translation>Keep away from corners</translation>
    </message>
    <message>
        <source>避让长度</source>
        <translation>Clearance length</translation>
    </message>
    <message>
        <source>避让角度</source>
        <translation>Clearance angle</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>CraftMutiCircle</name>
    <message>
        <source>多圈</source>
        <translation>Multiple circles</translation>
    </message>
    <message>
        <source>请输入切割圈数：</source>
        <translation>Enter the number of cutting passes:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftOffsetDialog</name>
    <message>
        <source>补偿</source>
        <translation>Compensation</translation>
    </message>
    <message>
        <source>方式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>全部内缩</source>
        <translation>Shrink all</translation>
    </message>
    <message>
        <source>全部外扩</source>
        <translation>Expand all</translation>
    </message>
    <message>
        <source>内模内缩，外模外扩</source>
        <translation>Shrink inner, expand outer</translation>
    </message>
    <message>
        <source>外模内缩，内模外扩</source>
        <translation>Shrink outer, expand inner</translation>
    </message>
    <message>
        <source>外扩：</source>
        <translation>Expand by:</translation>
    </message>
    <message>
        <source>内缩：</source>
        <translation>Shrink by:</translation>
    </message>
    <message>
        <source>圆角</source>
        <translation>Round corners</translation>
    </message>
    <message>
        <source>生成新图形</source>
        <translation>Create new shapes</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftOverCutDialog</name>
    <message>
        <source>过切</source>
        <translation>Over-cut</translation>
    </message>
    <message>
        <source>长度：</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftReleaseAngleDialog</name>
    <message>
        <source>释放角</source>
        <translation>Corner release</translation>
    </message>
    <message>
        <source>请指定半径：</source>
        <translation>Radius:</translation>
    </message>
    <message>
        <source>最小角度：</source>
        <translation>Minimum angle:</translation>
    </message>
    <message>
        <source>最大角度：</source>
        <translation>Maximum angle:</translation>
    </message>
    <message>
        <source>自动释放角不做起点</source>
        <translation>No start point on released corners</translation>
    </message>
    <message>
        <source>自动释放角</source>
        <translation>Automatic corner release</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftReverseAngleDialog</name>
    <message>
        <source>倒圆角</source>
        <translation>Round corners</translation>
    </message>
    <message>
        <source>请指定半径：</source>
        <translation>Radius:</translation>
    </message>
    <message>
        <source>最小角度：</source>
        <translation>Minimum angle:</translation>
    </message>
    <message>
        <source>最大角度：</source>
        <translation>Maximum angle:</translation>
    </message>
    <message>
        <source>自动倒圆角不做起点</source>
        <translation>No start point on rounded corners</translation>
    </message>
    <message>
        <source>自动倒圆角</source>
        <translation>Automatic corner rounding</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CraftRingCutDialog</name>
    <message>
        <source>环切</source>
        <translation>Ring cut</translation>
    </message>
    <message>
        <source>外延长度</source>
        <translation>Extension length</translation>
    </message>
    <message>
        <source>最大角度</source>
        <translation>Maximum angle</translation>
    </message>
    <message>
        <source>不出光</source>
        <translation>Laser off</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>CutRangeDialog</name>
    <message>
        <source>加工范围</source>
        <translation>Work area</translation>
    </message>
</context>
<context>
    <name>CutWorkManager</name>
    <message>
        <source>加工管理</source>
        <translation>Job management</translation>
    </message>
</context>
<context>
    <name>DoubleInterpDialog</name>
    <message>
        <source>轴信息</source>
        <translation>Axes</translation>
    </message>
    <message>
        <source>双Y轴控制台</source>
        <translation>Dual Y console</translation>
    </message>
    <message>
        <source>双Y控制台</source>
        <translation>Dual Y console</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>PLC编辑</source>
        <translation>Edit PLC</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>启动(自动)</source>
        <translation>Start (auto)</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>正在执行的自动化流程</source>
        <translation>Automation step running</translation>
    </message>
    <message>
        <source>双插补</source>
        <translation>Double interpolation</translation>
    </message>
</context>
<context>
    <name>DoubleInterpSelectFileDialog</name>
    <message>
        <source>双插补选择文件</source>
        <translation>Double interpolation files</translation>
    </message>
</context>
<context>
    <name>DoubleXDialog</name>
    <message>
        <source>双旋转轴控制台</source>
        <translation>Dual rotary axis console</translation>
    </message>
    <message>
        <source>浮动坐标系</source>
        <translation>Floating coordinates</translation>
    </message>
    <message>
        <source>工件坐标系%1</source>
        <translation>Work coordinates %1</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>旋转轴A</source>
        <translation>Rotary axis A</translation>
    </message>
    <message>
        <source>旋转轴B</source>
        <translation>Rotary axis B</translation>
    </message>
    <message>
        <source>W轴参数</source>
        <translation>W axis</translation>
    </message>
    <message>
        <source>A旋转W位</source>
        <translation>A rotary W</translation>
    </message>
    <message>
        <source>B旋转W位</source>
        <translation>B rotary W</translation>
    </message>
    <message>
        <source>当前W</source>
        <translation>Current W</translation>
    </message>
    <message>
        <source>A旋转零点：</source>
        <translation>A rotary zero:</translation>
    </message>
    <message>
        <source>B旋转零点：</source>
        <translation>B rotary zero:</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormSelectFileDialog</name>
    <message>
        <source>双平台参数</source>
        <translation>Dual platform parameters</translation>
    </message>
    <message>
        <source>浮动坐标系</source>
        <translation>Floating coordinates</translation>
    </message>
    <message>
        <source>工件坐标系%1</source>
        <translation>Work coordinates %1</translation>
    </message>
    <message>
        <source>双Y轴不同文件</source>
        <translation>Different files per Y axis</translation>
    </message>
    <message>
        <source>A工位</source>
        <translation>Station A</translation>
    </message>
    <message>
        <source>B工位</source>
        <translation>Station B</translation>
    </message>
    <message>
        <source>位置设置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>工位零点：</source>
        <translation>Station zero:</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AxisInfoArea</name>
    <message>
        <source>激光通道1：</source>
        <translation>Laser channel 1:</translation>
    </message>
    <message>
        <source>激光通道2：</source>
        <translation>Laser channel 2:</translation>
    </message>
    <message>
        <source>开</source>
        <translation>on</translation>
    </message>
    <message>
        <source>关</source>
        <translation>off</translation>
    </message>
</context>
<context>
    <name>DoubleInterpSelectFileDialog</name>
    <message>
        <source>双平台参数</source>
        <translation>Dual platform parameters</translation>
    </message>
    <message>
        <source>工件坐标系%1</source>
        <translation>Work coordinates %1</translation>
    </message>
    <message>
        <source>X1-Y1工位</source>
        <translation>X1-Y1 station</translation>
    </message>
    <message>
        <source>X1-Y2工位</source>
        <translation>X1-Y2 station</translation>
    </message>
    <message>
        <source>工位设置</source>
        <translation>Stations</translation>
    </message>
    <message>
        <source>PLC设置</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>双插补不同文件</source>
        <translation>Different files per platform</translation>
    </message>
    <message>
        <source>工位零点：</source>
        <translation>Station zero:</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormDebug</name>
    <message>
        <source>双平台调试</source>
        <translation>Double platform debug</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormDebug</name>
    <message>
        <source>双Y轴参数</source>
        <translation>Dual Y parameters</translation>
    </message>
    <message>
        <source>送料轴Y1</source>
        <translation>Feed axis Y1</translation>
    </message>
    <message>
        <source>送料轴Y2</source>
        <translation>Feed axis Y2</translation>
    </message>
    <message>
        <source>工作点</source>
        <translation>Work point</translation>
    </message>
    <message>
        <source>上料点</source>
        <translation>Load point</translation>
    </message>
    <message>
        <source>下料点</source>
        <translation>Unload point</translation>
    </message>
    <message>
        <source>Y1上料点：</source>
        <translation>Y1 load point:</translation>
    </message>
    <message>
        <source> 工作点：</source>
        <translation> Work point:</translation>
    </message>
    <message>
        <source> 下料点：</source>
        <translation> Unload point:</translation>
    </message>
    <message>
        <source>Y2上料点：</source>
        <translation>Y2 load point:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormDialog</name>
    <message>
        <source>轴信息</source>
        <translation>Axes</translation>
    </message>
    <message>
        <source>双Y轴控制台</source>
        <translation>Dual Y console</translation>
    </message>
    <message>
        <source>双Y控制台</source>
        <translation>Dual Y console</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>平台A</source>
        <translation>Platform A</translation>
    </message>
    <message>
        <source>平台B</source>
        <translation>Platform B</translation>
    </message>
    <message>
        <source>启动(自动)</source>
        <translation>Start (auto)</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>工作点</source>
        <translation>Work point</translation>
    </message>
    <message>
        <source>上料点</source>
        <translation>Load point</translation>
    </message>
    <message>
        <source>下料点</source>
        <translation>Unload point</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>双平台</source>
        <translation>Double platform</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormSelectFileDialog</name>
    <message>
        <source>双平台选择文件</source>
        <translation>Double platform files</translation>
    </message>
</context>
<context>
    <name>DoubleXDialog</name>
    <message>
        <source>双X</source>
        <translation>Double X</translation>
    </message>
</context>
<context>
    <name>DxfFileDialog</name>
    <message>
        <source>文件名:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>文件类型:</source>
        <translation>File type:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>开启预览</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>EditCircleFlyCutDialog</name>
    <message>
        <source>圆飞切</source>
        <translation>Circle fly-cut</translation>
    </message>
    <message>
        <source>圆弧飞切</source>
        <translation>Circle fly-cut</translation>
    </message>
    <message>
        <source>飞行连接两圆最大间距</source>
        <translation>Longest flight between two circles</translation>
    </message>
    <message>
        <source>圆弧先排序在飞切</source>
        <translation>Sort the circles before the fly-cut</translation>
    </message>
    <message>
        <source>局部最短空移</source>
        <translation>Shortest local moves</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Inside out</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Left to right</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Right to left</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Top to bottom</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Bottom to top</translation>
    </message>
    <message>
        <source>模糊识别整圆</source>
        <translation>Recognise near-circles</translation>
    </message>
    <message>
        <source>识别偏差：</source>
        <translation>Recognition tolerance:</translation>
    </message>
    <message>
        <source>安全飞切</source>
        <translation>Safe fly-cut</translation>
    </message>
    <message>
        <source>按零件飞切</source>
        <translation>Fly-cut by part</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditCubeCrossDialog</name>
    <message>
        <source>相贯线</source>
        <translation>Intersection line</translation>
    </message>
</context>
<context>
    <name>EditCubeRadiusDialog</name>
    <message>
        <source>管材半径</source>
        <translation>Tube radius</translation>
    </message>
</context>
<context>
    <name>EditCubeSectionDialog</name>
    <message>
        <source>斜切</source>
        <translation>Bevel cut</translation>
    </message>
</context>
<context>
    <name>EditCurseChart</name>
    <message>
        <source>工艺</source>
        <translation>Craft</translation>
    </message>
    <message>
        <source>速度-功率/频率 图表(</source>
        <translation>Speed - power/frequency chart (</translation>
    </message>
    <message>
        <source>点)</source>
        <translation>points)</translation>
    </message>
    <message>
        <source>功率</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>复制到</source>
        <translation>Copy to</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>绝对值显示</source>
        <translation>Absolute values</translation>
    </message>
    <message>
        <source>平滑方式</source>
        <translation>Interpolation</translation>
    </message>
    <message>
        <source>分段</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>线性</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>平滑</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>从文件读取</source>
        <translation>Load from file</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>EditCvtSmallToPointDialog</name>
    <message>
        <source>小图形转点</source>
        <translation>Small contours to points</translation>
    </message>
</context>
<context>
    <name>EditFullOfPlaceDialog</name>
    <message>
        <source>布满</source>
        <translation>Fill sheet</translation>
    </message>
    <message>
        <source>允许旋转</source>
        <translation>Allow rotation</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>完成删除原图</source>
        <translation>Delete the original when done</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>板材留边</source>
        <translation>Sheet margin</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>零件间距</source>
        <translation>Part spacing</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
</context>
<context>
    <name>EditJavaScriptDialog</name>
    <message>
        <source>javaScript脚本编辑</source>
        <translation>JavaScript scripts</translation>
    </message>
    <message>
        <source>js脚本名称</source>
        <translation>Script name</translation>
    </message>
    <message>
        <source>js脚本路径</source>
        <translation>Script path</translation>
    </message>
    <message>
        <source>显示在界面</source>
        <translation>Show on top bar</translation>
    </message>
    <message>
        <source>按下松开</source>
        <translation>Press and release</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>添加到PLC</source>
        <translation>Add to PLC</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Enter a name</translation>
    </message>
    <message>
        <source>  JavaScript脚本默认编辑器：</source>
        <translation>  Default JavaScript editor: </translation>
    </message>
    <message>
        <source>（未设置，使用内置编辑器）</source>
        <translation>(not set: the built-in editor is used)</translation>
    </message>
</context>
<context>
    <name>EditLayerIndexDialog</name>
    <message>
        <source>指定加工分层</source>
        <translation>Assign layer</translation>
    </message>
    <message>
        <source>图层</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditLayerSortDialog</name>
    <message>
        <source>图层排序</source>
        <translation>Layer order</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Left to right</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Right to left</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>Small to large</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Top to bottom</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Bottom to top</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>Large to small</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Inside to outside</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Outside to inside</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Local nearest</translation>
    </message>
    <message>
        <source>工艺</source>
        <translation>Craft</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditMergePolyline</name>
    <message>
        <source>合并相连线</source>
        <translation>Join connected lines</translation>
    </message>
    <message>
        <source>合并精度(最大距离)</source>
        <translation>Join tolerance (maximum distance)</translation>
    </message>
    <message>
        <source>范围：</source>
        <translation>Scope:</translation>
    </message>
    <message>
        <source>对选中图形生效</source>
        <translation>Selected shapes</translation>
    </message>
    <message>
        <source>对全部图形生效</source>
        <translation>All shapes</translation>
    </message>
    <message>
        <source>合并相同斜度线</source>
        <translation>Join lines of the same slope</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditMirrorDialog</name>
    <message>
        <source>镜像</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>垂直</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditMutiFileConfig</name>
    <message>
        <source>2多文件编辑</source>
        <translation>Multi-file editing</translation>
    </message>
    <message>
        <source>浮动坐标系</source>
        <translation>Floating coordinate system</translation>
    </message>
    <message>
        <source>工件坐标系</source>
        <translation>Work coordinate system</translation>
    </message>
    <message>
        <source>开启多文件加工</source>
        <translation>Enable multi-file cutting</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>全部清除</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>图形导入成功输出：</source>
        <translation>Output when a drawing is imported:</translation>
    </message>
    <message>
        <source>图形导入成功通知</source>
        <translation>Notify when a drawing is imported</translation>
    </message>
    <message>
        <source>输入口</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>坐标系</source>
        <translation>Coordinate system</translation>
    </message>
    <message>
        <source>多文件打开图纸</source>
        <translation>Open drawings from several files</translation>
    </message>
    <message>
        <source>文件读取后自动开始加工</source>
        <translation>Start cutting once the file is read</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>多文件加工</source>
        <translation>Multi-file cutting</translation>
    </message>
</context>
<context>
    <name>EditRectFlyCutDialog</name>
    <message>
        <source>矩形飞切</source>
        <translation>Rectangle fly-cut</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>允许距离偏差：</source>
        <translation>Column tolerance:</translation>
    </message>
    <message>
        <source>光滑连接最大距离：</source>
        <translation>Longest smooth join:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditRegularArray</name>
    <message>
        <source>矩形阵列</source>
        <translation>Rectangular array</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>行距</source>
        <translation>Row spacing</translation>
    </message>
    <message>
        <source>列数</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>列距</source>
        <translation>Column spacing</translation>
    </message>
    <message>
        <source>间距类型</source>
        <translation>Spacing type</translation>
    </message>
    <message>
        <source>间距</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>向左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>向右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>向上</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>向下</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditRotationDialog</name>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditRunwayFlyCutDialog</name>
    <message>
        <source>跑道飞切</source>
        <translation>Runway fly-cut</translation>
    </message>
    <message>
        <source>跑道型飞切</source>
        <translation>Runway fly-cut</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>允许距离偏差：</source>
        <translation>Row tolerance:</translation>
    </message>
    <message>
        <source>光滑连接最大距离：</source>
        <translation>Longest smooth join:</translation>
    </message>
    <message>
        <source>最大飞行线长度</source>
        <translation>Longest flight</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditScaleDialog</name>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>尺寸缩放超过100m，设置失败</source>
        <translation>A size above 100 m is refused</translation>
    </message>
    <message>
        <source>缩放倍数无效，设置失败</source>
        <translation>Invalid scale factor, refused</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>倍数</source>
        <translation>Factor</translation>
    </message>
    <message>
        <source>等比</source>
        <translation>Keep proportions</translation>
    </message>
    <message>
        <source>不计算工艺</source>
        <translation>Without craft</translation>
    </message>
    <message>
        <source>同步到相似图形</source>
        <translation>Apply to similar contours</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditShearDialog</name>
    <message>
        <source>倾斜</source>
        <translation>Shear</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditTranslateDialog</name>
    <message>
        <source>平移</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditVisionGroupDialog</name>
    <message>
        <source>视觉分组</source>
        <translation>Vision groups</translation>
    </message>
    <message>
        <source>请指定分组序号：</source>
        <translation>Group number:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditVisionGroupIsCut</name>
    <message>
        <source>视觉分组加工</source>
        <translation>Vision group cutting</translation>
    </message>
    <message>
        <source>指定分组加工窗口</source>
        <translation>Groups to cut</translation>
    </message>
    <message>
        <source>允许加工的图形</source>
        <translation>Cut: group </translation>
    </message>
    <message>
        <source>不允许加工的图形</source>
        <translation>Not cut: group </translation>
    </message>
    <message>
        <source>开启设定分组模式</source>
        <translation>Group mode</translation>
    </message>
    <message>
        <source>加工完恢复可加工模式</source>
        <translation>Restore after the job</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>All</translation>
    </message>
    <message>
        <source>设置可分组加工：</source>
        <translation>Groups cut:</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Group </translation>
    </message>
    <message>
        <source>指定分组加工信息统计：</source>
        <translation>Summary:</translation>
    </message>
</context>
<context>
    <name>FirstReturnOrgDialog</name>
    <message>
        <source>回零</source>
        <translation>Home</translation>
    </message>
</context>
<context>
    <name>FocusTestDialog</name>
    <message>
        <source>焦点测试</source>
        <translation>Focus test</translation>
    </message>
    <message>
        <source>焦点测试不可用</source>
        <translation>Focus test not available</translation>
    </message>
    <message>
        <source>生成图纸</source>
        <translation>Make drawing</translation>
    </message>
    <message>
        <source>起始焦点位置:</source>
        <translation>Start focus:</translation>
    </message>
    <message>
        <source>终止焦点位置:</source>
        <translation>End focus:</translation>
    </message>
    <message>
        <source>焦点间距:</source>
        <translation>Focus step:</translation>
    </message>
    <message>
        <source>线段长度:</source>
        <translation>Line length:</translation>
    </message>
    <message>
        <source>线段间距:</source>
        <translation>Line spacing:</translation>
    </message>
    <message>
        <source>外框宽度:</source>
        <translation>Frame width:</translation>
    </message>
    <message>
        <source>工艺设置</source>
        <translation>Layer settings</translation>
    </message>
    <message>
        <source>测试说明</source>
        <translation>Test notes</translation>
    </message>
    <message>
        <source>切割开始前请先将焦点回原</source>
        <translation>Home the focus before cutting</translation>
    </message>
    <message>
        <source>建议采用1mm厚度薄板进行测试</source>
        <translation>Test on a 1 mm sheet</translation>
    </message>
    <message>
        <source>切割参数使用工艺1</source>
        <translation>The test cuts with layer 1</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>停止测试</source>
        <translation>Stop test</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>HeightControllerDialog</name>
    <message>
        <source>调高器(已连接)</source>
        <translation>Height controller (connected)</translation>
    </message>
    <message>
        <source>调高器(未连接)</source>
        <translation>Height controller (not connected)</translation>
    </message>
    <message>
        <source>调高器尚未连接</source>
        <translation>The height controller is not connected</translation>
    </message>
    <message>
        <source>刷新成功</source>
        <translation>Update succeeded</translation>
    </message>
    <message>
        <source>刷新失败</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>固件刷新</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>穿孔方式</source>
        <translation>Piercing mode</translation>
    </message>
    <message>
        <source>一级穿孔高度</source>
        <translation>Stage 1 pierce height</translation>
    </message>
    <message>
        <source>一级穿孔延时</source>
        <translation>Stage 1 pierce delay</translation>
    </message>
    <message>
        <source>一级穿孔速度</source>
        <translation>Stage 1 pierce speed</translation>
    </message>
    <message>
        <source>二级穿孔</source>
        <translation>Stage 2 pierce</translation>
    </message>
    <message>
        <source>二级穿孔高度</source>
        <translation>Stage 2 pierce height</translation>
    </message>
    <message>
        <source>二级穿孔延时</source>
        <translation>Stage 2 pierce delay</translation>
    </message>
    <message>
        <source>二级穿孔速度</source>
        <translation>Stage 2 pierce speed</translation>
    </message>
    <message>
        <source>三级穿孔</source>
        <translation>Stage 3 pierce</translation>
    </message>
    <message>
        <source>三级穿孔高度</source>
        <translation>Stage 3 pierce height</translation>
    </message>
    <message>
        <source>三级穿孔延时</source>
        <translation>Stage 3 pierce delay</translation>
    </message>
    <message>
        <source>三级穿孔速度</source>
        <translation>Stage 3 pierce speed</translation>
    </message>
    <message>
        <source>跟随高度</source>
        <translation>Follow height</translation>
    </message>
    <message>
        <source>跟随等级</source>
        <translation>Follow level</translation>
    </message>
    <message>
        <source>跟随误差阈值</source>
        <translation>Following error threshold</translation>
    </message>
    <message>
        <source>跟随误差延时</source>
        <translation>Following error delay</translation>
    </message>
    <message>
        <source>直角跟随</source>
        <translation>Corner follow</translation>
    </message>
    <message>
        <source>直角跟随高度</source>
        <translation>Corner follow height</translation>
    </message>
    <message>
        <source>回中坐标</source>
        <translation>Centre position</translation>
    </message>
    <message>
        <source>停靠位置</source>
        <translation>Dock position</translation>
    </message>
    <message>
        <source>最大行程</source>
        <translation>Max travel</translation>
    </message>
    <message>
        <source>空移速度</source>
        <translation>Empty-move speed</translation>
    </message>
    <message>
        <source>点动低速</source>
        <translation>Jog slow</translation>
    </message>
    <message>
        <source>点动中速</source>
        <translation>Jog medium</translation>
    </message>
    <message>
        <source>点动高速</source>
        <translation>Jog fast</translation>
    </message>
    <message>
        <source>软限位</source>
        <translation>Soft limits</translation>
    </message>
    <message>
        <source>停止时保持报警</source>
        <translation>Keep alarms on stop</translation>
    </message>
    <message>
        <source>切割碰撞报警延时</source>
        <translation>Cutting collision alarm delay</translation>
    </message>
    <message>
        <source>穿孔碰撞报警延时</source>
        <translation>Piercing collision alarm delay</translation>
    </message>
    <message>
        <source>空移碰撞报警延时</source>
        <translation>Empty-move collision alarm delay</translation>
    </message>
    <message>
        <source>伺服报警</source>
        <translation>Servo alarm</translation>
    </message>
    <message>
        <source>编码器报警</source>
        <translation>Encoder alarm</translation>
    </message>
    <message>
        <source>上限位</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>下限位</source>
        <translation>Lower limit</translation>
    </message>
    <message>
        <source>Z坐标错误</source>
        <translation>Z position error</translation>
    </message>
    <message>
        <source>Z超程</source>
        <translation>Z overtravel</translation>
    </message>
    <message>
        <source>电容变小</source>
        <translation>Capacitance dropped</translation>
    </message>
    <message>
        <source>寻边中</source>
        <translation>Finding edges</translation>
    </message>
    <message>
        <source>寻边完成</source>
        <translation>Edge finding done</translation>
    </message>
    <message>
        <source>到达切割面</source>
        <translation>Cutting surface reached</translation>
    </message>
    <message>
        <source>一级穿孔到位</source>
        <translation>Stage 1 pierce reached</translation>
    </message>
    <message>
        <source>二级穿孔到位</source>
        <translation>Stage 2 pierce reached</translation>
    </message>
    <message>
        <source>三级穿孔到位</source>
        <translation>Stage 3 pierce reached</translation>
    </message>
    <message>
        <source>停靠到位</source>
        <translation>Docked</translation>
    </message>
    <message>
        <source>菜单数据更新</source>
        <translation>Menu data updated</translation>
    </message>
    <message>
        <source>保持跟随高度</source>
        <translation>Keep the follow height</translation>
    </message>
    <message>
        <source>电机标定完成</source>
        <translation>Motor calibration done</translation>
    </message>
    <message>
        <source>电容标定完成</source>
        <translation>Capacitance calibration done</translation>
    </message>
    <message>
        <source>自动整定完成</source>
        <translation>Auto-tuning done</translation>
    </message>
    <message>
        <source>渐进穿孔等待</source>
        <translation>Progressive piercing wait</translation>
    </message>
    <message>
        <source>移动完成</source>
        <translation>Move done</translation>
    </message>
    <message>
        <source>回原完成</source>
        <translation>Homing done</translation>
    </message>
    <message>
        <source>蛙跳到安全高度</source>
        <translation>Leapfrog to the safe height</translation>
    </message>
    <message>
        <source>蛙跳完成</source>
        <translation>Leapfrog done</translation>
    </message>
    <message>
        <source>标定进行中</source>
        <translation>Calibrating</translation>
    </message>
    <message>
        <source>标定失败</source>
        <translation>Calibration failed</translation>
    </message>
    <message>
        <source>标定曲线优</source>
        <translation>Calibration curve: excellent</translation>
    </message>
    <message>
        <source>标定曲线良</source>
        <translation>Calibration curve: good</translation>
    </message>
    <message>
        <source>标定曲线一般</source>
        <translation>Calibration curve: fair</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>碰撞</source>
        <translation>Collision</translation>
    </message>
    <message>
        <source>无电容</source>
        <translation>No capacitance</translation>
    </message>
    <message>
        <source>电容丢失</source>
        <translation>Capacitance lost</translation>
    </message>
    <message>
        <source>超偏差</source>
        <translation>Over deviation</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>菜单设置</source>
        <translation>Menu settings</translation>
    </message>
    <message>
        <source>电机标定</source>
        <translation>Motor calibration</translation>
    </message>
    <message>
        <source>电容标定</source>
        <translation>Capacitance calibration</translation>
    </message>
    <message>
        <source>自动标定</source>
        <translation>Auto calibration</translation>
    </message>
    <message>
        <source>回原</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>上升</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下降</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>急停</source>
        <translation>Emergency stop</translation>
    </message>
    <message>
        <source>直接穿孔</source>
        <translation>Direct piercing</translation>
    </message>
    <message>
        <source>分段穿孔</source>
        <translation>Staged piercing</translation>
    </message>
    <message>
        <source>渐进穿孔</source>
        <translation>Progressive piercing</translation>
    </message>
    <message>
        <source>调高器参数</source>
        <translation>Height controller parameters</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>调高器状态</source>
        <translation>Height controller status</translation>
    </message>
    <message>
        <source>当前高度：</source>
        <translation>Current height:</translation>
    </message>
    <message>
        <source>运行状态：</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>系统报警：</source>
        <translation>System alarm:</translation>
    </message>
    <message>
        <source>电容：</source>
        <translation>Capacitance:</translation>
    </message>
    <message>
        <source>电容变化：</source>
        <translation>Capacitance change:</translation>
    </message>
    <message>
        <source>标定值：</source>
        <translation>Calibration value:</translation>
    </message>
    <message>
        <source>标定曲线：</source>
        <translation>Calibration curve:</translation>
    </message>
    <message>
        <source>回原点</source>
        <translation>Homing</translation>
    </message>
    <message>
        <source>停止跟随</source>
        <translation>Stop following</translation>
    </message>
    <message>
        <source>清除报警</source>
        <translation>Clear alarms</translation>
    </message>
    <message>
        <source>重连</source>
        <translation>Reconnect</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
</context>
<context>
    <name>IOConfigList</name>
    <message>
        <source>16位拓展卡</source>
        <translation>16-bit extension card</translation>
    </message>
    <message>
        <source>24位拓展卡</source>
        <translation>24-bit extension card</translation>
    </message>
    <message>
        <source>32位拓展卡</source>
        <translation>32-bit extension card</translation>
    </message>
    <message>
        <source>64位拓展卡</source>
        <translation>64-bit extension card</translation>
    </message>
    <message>
        <source>主板卡IO类型</source>
        <translation>Main card IO type</translation>
    </message>
    <message>
        <source>16位io板卡</source>
        <translation>16-bit IO card</translation>
    </message>
    <message>
        <source>24位io板卡</source>
        <translation>24-bit IO card</translation>
    </message>
    <message>
        <source>32位io板卡</source>
        <translation>32-bit IO card</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除扩展IO可能会导致配置好的IO丢失,是否删除？</source>
        <translation>Deleting an extension IO card may lose the IO already configured. Delete it?</translation>
    </message>
    <message>
        <source>Varnex</source>
        <translation>Varnex</translation>
    </message>
    <message>
        <source>1.设置后请重新打开软件</source>
        <translation>1. Restart the program after changing this</translation>
    </message>
    <message>
        <source>2.删除拓展卡，需要重新配置所有IO，不要随意删除拓展卡</source>
        <translation>2. Deleting an extension card means configuring all IO again; do not delete extension cards lightly</translation>
    </message>
    <message>
        <source>3.板卡IO类型重新选择后，请检查是否引用了不存在的IO（比如事先使用31号输入，后面将板卡IO类型改成16位）</source>
        <translation>3. After choosing another card IO type, check that no setting refers to an IO that no longer exists (for example input 31 used before the card type was changed to 16-bit)</translation>
    </message>
</context>
<context>
    <name>IOListPage</name>
    <message>
        <source>输入口</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>输出口</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>系统命名</source>
        <translation>System name</translation>
    </message>
    <message>
        <source>输入口名称</source>
        <translation>Input name</translation>
    </message>
    <message>
        <source>输出口名称</source>
        <translation>Output name</translation>
    </message>
    <message>
        <source>自定义命名</source>
        <translation>Custom name</translation>
    </message>
</context>
<context>
    <name>IOPages</name>
    <message>
        <source>输入口</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>输出口</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>扩展IO</source>
        <translation>Extension IO</translation>
    </message>
    <message>
        <source>自定义输出</source>
        <translation>User outputs</translation>
    </message>
    <message>
        <source>自定义输入</source>
        <translation>User inputs</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>无线手持盒</source>
        <translation>Wireless handwheel</translation>
    </message>
    <message>
        <source>分区输出</source>
        <translation>Zone outputs</translation>
    </message>
</context>
<context>
    <name>IsShowSomeUI</name>
    <message>
        <source>界面显示</source>
        <translation>Interface elements</translation>
    </message>
</context>
<context>
    <name>JavaScriptPopupDialog</name>
    <message>
        <source>脚本</source>
        <translation>Script</translation>
    </message>
</context>
<context>
    <name>KActionDispatch</name>
    <message>
        <source>不是有效的值, 已拒绝</source>
        <translation>is no usable value, refused</translation>
    </message>
    <message>
        <source>管径或角度不是有效的数值</source>
        <translation>The tube radius or the angle is no usable number</translation>
    </message>
    <message>
        <source>相贯角度的正切为0, 无法生成</source>
        <translation>The tangent of the angle is 0: nothing can be made</translation>
    </message>
    <message>
        <source>生成的路径超出范围</source>
        <translation>The path would lie beyond the drawing range</translation>
    </message>
    <message>
        <source>管径、角度或偏移不是有效的数值</source>
        <translation>A tube radius, the angle or the offset is no usable number</translation>
    </message>
    <message>
        <source>待切管半径2与偏移之和大于待切管半径1, 无法生成</source>
        <translation>Radius 2 and the offset together exceed radius 1: nothing can be made</translation>
    </message>
    <message>
        <source>焦点测试参数不是有效的数值</source>
        <translation>A focus test value is no usable number</translation>
    </message>
    <message>
        <source>焦点间距必须大于0</source>
        <translation>The focus spacing must be above 0</translation>
    </message>
    <message>
        <source>焦点测试的线段过多</source>
        <translation>The focus test would have too many lines</translation>
    </message>
    <message>
        <source>生成的图形超出范围</source>
        <translation>The pattern would lie beyond the drawing range</translation>
    </message>
    <message>
        <source>坐标系不存在</source>
        <translation>No such coordinate system</translation>
    </message>
    <message>
        <source>识别失败，请输入正确序号</source>
        <translation>Recognition failed: give a valid mark number</translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>Recognition failed</translation>
    </message>
    <message>
        <source>识别成功，实际点为(%1, %2)</source>
        <translation>Recognised, measured point (%1, %2)</translation>
    </message>
</context>
<context>
    <name>KAlarmList</name>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>报警描述</source>
        <translation>Alarm description</translation>
    </message>
    <message>
        <source>端口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>电平检测</source>
        <translation>Level detection</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Normally open</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Normally closed</translation>
    </message>
</context>
<context>
    <name>KChart</name>
    <message>
        <source>双击删除或添加</source>
        <translation>Double-click to delete or add</translation>
    </message>
</context>
<context>
    <name>KConfigForm</name>
    <message>
        <source>常开</source>
        <translation>Normally open</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Normally closed</translation>
    </message>
</context>
<context>
    <name>KCutter</name>
    <message>
        <source>G代码文件中有 %1 行无法识别, 已跳过</source>
        <translation>%1 lines of the G-code file could not be read and were skipped</translation>
    </message>
</context>
<context>
    <name>KHandleBoxActionMenu</name>
    <message>
        <source>无动作</source>
        <translation>No action</translation>
    </message>
</context>
<context>
    <name>KIOComboBox</name>
    <message>
        <source>不使用</source>
        <translation>Not used</translation>
    </message>
</context>
<context>
    <name>KInputActionList</name>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>启用输入动作</source>
        <translation>Enable input actions</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>输入口</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>电平检测</source>
        <translation>Level detection</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Normally open</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Normally closed</translation>
    </message>
</context>
<context>
    <name>KNinePointGrid</name>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
</context>
<context>
    <name>KOutputActionList</name>
    <message>
        <source>加入</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>输入口</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>自锁</source>
        <translation>Latching</translation>
    </message>
    <message>
        <source>心跳</source>
        <translation>Heartbeat</translation>
    </message>
    <message>
        <source>启用心跳</source>
        <translation>Enable heartbeat</translation>
    </message>
    <message>
        <source>心跳间隔</source>
        <translation>Heartbeat interval</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>心跳输出</source>
        <translation>Heartbeat output</translation>
    </message>
</context>
<context>
    <name>KRangeTextEdit</name>
    <message>
        <source>设置失败，值在</source>
        <translation> refused: the value must lie within </translation>
    </message>
    <message>
        <source>之间，请注意重新设置</source>
        <translation>; please set it again.</translation>
    </message>
    <message>
        <source>的范围在</source>
        <translation> range: </translation>
    </message>
    <message>
        <source>之间</source>
        <translation>.</translation>
    </message>
</context>
<context>
    <name>KSettingField</name>
    <message>
        <source>的范围在</source>
        <translation> range: </translation>
    </message>
    <message>
        <source>之间</source>
        <translation>.</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation> could not be set</translation>
    </message>
</context>
<context>
    <name>KSplitZoneControl</name>
    <message>
        <source>使用分区输出</source>
        <translation>Use zone outputs</translation>
    </message>
    <message>
        <source>仅在切割时打开分区输出</source>
        <translation>Switch zone outputs on only while cutting</translation>
    </message>
    <message>
        <source>延时关闭输入口</source>
        <translation>Delay before switching off</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>列</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>请先设置XY原点方向，与XY行程范围，再设置分区输出</source>
        <translation>Set the XY home direction and the XY travel range first, then the zone outputs</translation>
    </message>
    <message>
        <source>修改XY原点方向，XY行程范围，请检查分区输出</source>
        <translation>After changing the XY home direction or the XY travel range, check the zone outputs</translation>
    </message>
    <message>
        <source>设置完毕后，回原点时会统一坐标系</source>
        <translation>Once set, homing brings the coordinate systems into line</translation>
    </message>
    <message>
        <source>不使用</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>输出: </source>
        <translation>Output: </translation>
    </message>
</context>
<context>
    <name>LaserDialog</name>
    <message>
        <source>激光器</source>
        <translation>Laser</translation>
    </message>
</context>
<context>
    <name>LayerSettingDialog</name>
    <message>
        <source>图层参数</source>
        <translation>Layer parameters</translation>
    </message>
    <message>
        <source>功率曲线</source>
        <translation>Power curve</translation>
    </message>
    <message>
        <source>频率曲线</source>
        <translation>Frequency curve</translation>
    </message>
    <message>
        <source>编辑曲线</source>
        <translation>Edit curves</translation>
    </message>
</context>
<context>
    <name>LogSystemDialog</name>
    <message>
        <source>日志系统</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>文件(F)</source>
        <translation>File(F)</translation>
    </message>
    <message>
        <source>另存为(ctrl+shift+S)</source>
        <translation>Save as (ctrl+shift+S)</translation>
    </message>
    <message>
        <source>查看(V)</source>
        <translation>View(V)</translation>
    </message>
    <message>
        <source>立即刷新</source>
        <translation>Refresh now</translation>
    </message>
    <message>
        <source>绘图</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Exceptions</translation>
    </message>
    <message>
        <source>全部(Z)</source>
        <translation>All(Z)</translation>
    </message>
    <message>
        <source>复制当前行</source>
        <translation>Copy line</translation>
    </message>
    <message>
        <source>复制全部日志</source>
        <translation>Copy whole log</translation>
    </message>
    <message>
        <source>绘</source>
        <translation>D</translation>
    </message>
    <message>
        <source>信</source>
        <translation>I</translation>
    </message>
    <message>
        <source>警</source>
        <translation>W</translation>
    </message>
    <message>
        <source>异</source>
        <translation>E</translation>
    </message>
</context>
<context>
    <name>LowPasswordDialog</name>
    <message>
        <source>切换到</source>
        <translation>Switch to </translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>请输入密码，将会切换到</source>
        <translation>Enter the password to switch to </translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>密码错误，请重新输入</source>
        <translation>Wrong password, please try again</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>尚未设置管理员密码</source>
        <translation>No administrator password is set</translation>
    </message>
</context>
<context>
    <name>MainBottom</name>
    <message>
        <source>绘图信息</source>
        <translation>Drawing messages</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warnings</translation>
    </message>
    <message>
        <source>QML警告</source>
        <translation>QML warnings</translation>
    </message>
</context>
<context>
    <name>MainControlPanel</name>
    <message>
        <source>手动控制</source>
        <translation>Manual control</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>步进</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>快速</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>标记当前</source>
        <translation>Mark here</translation>
    </message>
    <message>
        <source>返回标记</source>
        <translation>To mark</translation>
    </message>
    <message>
        <source>光闸</source>
        <translation>Shutter</translation>
    </message>
    <message>
        <source>红光</source>
        <translation>Red light</translation>
    </message>
    <message>
        <source>激光</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>吹气</source>
        <translation>Blow</translation>
    </message>
    <message>
        <source>精准出光</source>
        <translation>Precise shot</translation>
    </message>
    <message>
        <source>加工控制</source>
        <translation>Job control</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>走边框</source>
        <translation>Run border</translation>
    </message>
    <message>
        <source>模拟</source>
        <translation>Simulate</translation>
    </message>
    <message>
        <source>空走</source>
        <translation>Dry run</translation>
    </message>
    <message>
        <source>断点定位</source>
        <translation>Find breakpoint</translation>
    </message>
    <message>
        <source>断点继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>回退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source> 不穿孔快速继续</source>
        <translation> Fast continue without piercing</translation>
    </message>
    <message>
        <source>加工时间：</source>
        <translation>Job time:</translation>
    </message>
    <message>
        <source>计划加工件数：</source>
        <translation>Planned pieces:</translation>
    </message>
    <message>
        <source>计算加工件数：</source>
        <translation>Pieces counted:</translation>
    </message>
    <message>
        <source> 浮动坐标系</source>
        <translation> Floating coordinate system</translation>
    </message>
    <message>
        <source> 工件坐标系</source>
        <translation> Work coordinate system</translation>
    </message>
    <message>
        <source> 设置当前位置为零点</source>
        <translation> Set the current position as origin</translation>
    </message>
    <message>
        <source>确定将当前位置设置为[工件坐标系</source>
        <translation>Set the current position as the [work coordinate system</translation>
    </message>
    <message>
        <source>]零点?</source>
        <translation>] origin?</translation>
    </message>
    <message>
        <source>焦点位置：</source>
        <translation>Focus position:</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>寻中轴位置：</source>
        <translation>Centring axis position:</translation>
    </message>
    <message>
        <source>记寻中</source>
        <translation>Record centre</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Z回原</source>
        <translation>Z home</translation>
    </message>
    <message>
        <source>Z标定</source>
        <translation>Z calibration</translation>
    </message>
    <message>
        <source> 下料位</source>
        <translation> Unload</translation>
    </message>
    <message>
        <source> 标记</source>
        <translation> Mark</translation>
    </message>
    <message>
        <source>循环加工</source>
        <translation>Loop cutting</translation>
    </message>
    <message>
        <source>加工后自动返回</source>
        <translation>Return after cutting</translation>
    </message>
    <message>
        <source> 零点</source>
        <translation> Origin</translation>
    </message>
    <message>
        <source> 起点</source>
        <translation> Start point</translation>
    </message>
    <message>
        <source> 终点</source>
        <translation> End</translation>
    </message>
    <message>
        <source> 原点</source>
        <translation> Home</translation>
    </message>
    <message>
        <source>只加工选择的图形</source>
        <translation>Cut the selection only</translation>
    </message>
    <message>
        <source>启用软限位保护</source>
        <translation>Enable soft limits</translation>
    </message>
    <message>
        <source>您确定要启用软限位保护嘛?</source>
        <translation>Enable the soft limits?</translation>
    </message>
    <message>
        <source>关闭软限位保护将增加机械撞机的风险,您确定要关闭嘛?</source>
        <translation>Switching the soft limits off raises the risk of a crash. Switch them off?</translation>
    </message>
    <message>
        <source>只视觉定位不切割</source>
        <translation>Vision positioning only, no cutting</translation>
    </message>
    <message>
        <source>板管一体：</source>
        <translation>Sheet and tube:</translation>
    </message>
    <message>
        <source>切管</source>
        <translation>Tube cutting</translation>
    </message>
    <message>
        <source>切板</source>
        <translation>Sheet</translation>
    </message>
    <message>
        <source>前进/回退距离：</source>
        <translation>Forward/back distance:</translation>
    </message>
    <message>
        <source>前进/回退速度：</source>
        <translation>Forward/back speed:</translation>
    </message>
</context>
<context>
    <name>MainLogic</name>
    <message>
        <source>空气</source>
        <translation>Air</translation>
    </message>
    <message>
        <source>氧气</source>
        <translation>Oxygen</translation>
    </message>
    <message>
        <source>氮气</source>
        <translation>Nitrogen</translation>
    </message>
    <message>
        <source>低压气</source>
        <translation>Low-pressure gas</translation>
    </message>
    <message>
        <source>高压空气</source>
        <translation>High-pressure air</translation>
    </message>
    <message>
        <source>高压氧气</source>
        <translation>High-pressure oxygen</translation>
    </message>
    <message>
        <source>高压氮气</source>
        <translation>High-pressure nitrogen</translation>
    </message>
    <message>
        <source>高压气</source>
        <translation>High-pressure gas</translation>
    </message>
    <message>
        <source>使用时间：</source>
        <translation>Elapsed:</translation>
    </message>
    <message>
        <source>s  预计剩余时间：</source>
        <translation>s  remaining:</translation>
    </message>
</context>
<context>
    <name>MainMachineButtons</name>
    <message>
        <source>三点寻边</source>
        <translation>Three-point edge finding</translation>
    </message>
    <message>
        <source>手动寻边</source>
        <translation>Manual edge finding</translation>
    </message>
    <message>
        <source>寻边</source>
        <translation>Edge finding</translation>
    </message>
    <message>
        <source>误差测定</source>
        <translation>Error measurement</translation>
    </message>
    <message>
        <source>球杆仪</source>
        <translation>Ball bar</translation>
    </message>
    <message>
        <source>干涉测试</source>
        <translation>Interference test</translation>
    </message>
    <message>
        <source>多文件</source>
        <translation>Multiple files</translation>
    </message>
</context>
<context>
    <name>MainMessage</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainOverlays</name>
    <message>
        <source>机床运行时，严禁将手和身体的任意部位伸进机床!</source>
        <translation>While the machine runs, keep your hands and body out of it!</translation>
    </message>
    <message>
        <source>脚本正在运行</source>
        <translation>A script is running</translation>
    </message>
    <message>
        <source>脚本正在运行，点击该区域终止</source>
        <translation>A script is running; click here to stop it</translation>
    </message>
    <message>
        <source>正在回零，禁止操作 </source>
        <translation>Homing, please wait </translation>
    </message>
    <message>
        <source>取消回零 </source>
        <translation>Cancel homing </translation>
    </message>
    <message>
        <source>报警复位</source>
        <translation>Reset alarm</translation>
    </message>
</context>
<context>
    <name>MainRight</name>
    <message>
        <source>加工</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>不加工</source>
        <translation>Do not cut</translation>
    </message>
    <message>
        <source>图层</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>冻结</source>
        <translation>Freeze</translation>
    </message>
    <message>
        <source>已加工</source>
        <translation>Cut done</translation>
    </message>
    <message>
        <source>自定义输出</source>
        <translation>User outputs</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Param.</translation>
    </message>
</context>
<context>
    <name>MainStatusBar</name>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>机床坐标</source>
        <translation>Machine position</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>调机工具</source>
        <translation>Tuning tool</translation>
    </message>
    <message>
        <source>系统重连</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>操作进度： </source>
        <translation>Progress: </translation>
    </message>
    <message>
        <source>IO状态</source>
        <translation>IO status</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>System settings</translation>
    </message>
</context>
<context>
    <name>MainTop</name>
    <message>
        <source>桥接</source>
        <translation>Bridge</translation>
    </message>
    <message>
        <source>共边</source>
        <translation>Common edge</translation>
    </message>
    <message>
        <source>C字形共边</source>
        <translation>C-shaped common edge</translation>
    </message>
    <message>
        <source>画点：请指定点</source>
        <translation>Point: pick the point</translation>
    </message>
    <message>
        <source>画直线：请指定起点</source>
        <translation>Line: pick the start</translation>
    </message>
    <message>
        <source>画矩形：请指定起点</source>
        <translation>Rectangle: pick the first corner</translation>
    </message>
    <message>
        <source>画跑道：请指定起点</source>
        <translation>Runway: pick the start</translation>
    </message>
    <message>
        <source>画圆：请指定圆心，右键可以更多设置</source>
        <translation>Circle: pick the centre; right-click for more settings</translation>
    </message>
    <message>
        <source>画圆弧：请指定圆心，右键可以更多设置</source>
        <translation>Arc: pick the centre; right-click for more settings</translation>
    </message>
    <message>
        <source>画椭圆：请指定中心，右键可以更多设置</source>
        <translation>Ellipse: pick the centre; right-click for more settings</translation>
    </message>
    <message>
        <source>画多段线：请指定起点，右键可以更多设置</source>
        <translation>Polyline: pick the start; right-click for more settings</translation>
    </message>
    <message>
        <source>画星星：请指定中心，右键可以更多设置</source>
        <translation>Star: pick the centre; right-click for more settings</translation>
    </message>
    <message>
        <source>文字：请指定插入点</source>
        <translation>Text: pick the insertion point</translation>
    </message>
    <message>
        <source>测量：请指定起点</source>
        <translation>Measure: pick the start</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Trim</translation>
    </message>
    <message>
        <source>延伸</source>
        <translation>Extend</translation>
    </message>
    <message>
        <source>曲线分割</source>
        <translation>Split curve</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>最近</source>
        <translation>Recent</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>顺时针旋转45°</source>
        <translation>Rotate 45° clockwise</translation>
    </message>
    <message>
        <source>逆时针旋转45°</source>
        <translation>Rotate 45° counter-clockwise</translation>
    </message>
    <message>
        <source>顺时针旋转90°</source>
        <translation>Rotate 90° clockwise</translation>
    </message>
    <message>
        <source>逆时针旋转90°</source>
        <translation>Rotate 90° counter-clockwise</translation>
    </message>
    <message>
        <source>旋转180°</source>
        <translation>Rotate 180°</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>选择所有相似图形</source>
        <translation>Select similar contours</translation>
    </message>
    <message>
        <source>选择所有闭合图形</source>
        <translation>Select closed contours</translation>
    </message>
    <message>
        <source>选择所有内模图形</source>
        <translation>Select inner contours</translation>
    </message>
    <message>
        <source>选择所有外模图形</source>
        <translation>Select outer contours</translation>
    </message>
    <message>
        <source>选择所有非闭合图形</source>
        <translation>Select open contours</translation>
    </message>
    <message>
        <source>按类型选择</source>
        <translation>Select by type</translation>
    </message>
    <message>
        <source>点</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>多段线</source>
        <translation>Polyline</translation>
    </message>
    <message>
        <source>样条线</source>
        <translation>Spline</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>按图层选择</source>
        <translation>Select by layer</translation>
    </message>
    <message>
        <source>mark层</source>
        <translation>Mark layer</translation>
    </message>
    <message>
        <source>工艺</source>
        <translation>Craft</translation>
    </message>
    <message>
        <source>最前</source>
        <translation>To front</translation>
    </message>
    <message>
        <source>最后</source>
        <translation>To back</translation>
    </message>
    <message>
        <source>向前</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>向后</source>
        <translation>Backward</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Left to right</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Right to left</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>Small to large</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Top to bottom</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Bottom to top</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>Large to small</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Inside to outside</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Outside to inside</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Local nearest</translation>
    </message>
    <message>
        <source>网格排序</source>
        <translation>Grid order</translation>
    </message>
    <message>
        <source>工艺顺序</source>
        <translation>Layer order</translation>
    </message>
    <message>
        <source>不改方向</source>
        <translation>Keep directions</translation>
    </message>
    <message>
        <source>单向优化</source>
        <translation>One-way optimisation</translation>
    </message>
    <message>
        <source>角星</source>
        <translation>-pointed star</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>群组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>打散</source>
        <translation>Explode</translation>
    </message>
    <message>
        <source>变换</source>
        <translation>Transform</translation>
    </message>
    <message>
        <source>平移</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>倾斜</source>
        <translation>Shear</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Counter-clockwise</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>次序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>分层</source>
        <translation>Layers</translation>
    </message>
    <message>
        <source>绘图</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>跑道</source>
        <translation>Runway</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>星星</source>
        <translation>Star</translation>
    </message>
    <message>
        <source>文字：</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>字体：</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>高度：</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>宽度：</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>排序方式</source>
        <translation>Sort type</translation>
    </message>
    <message>
        <source>高级排序</source>
        <translation>Advanced sort</translation>
    </message>
    <message>
        <source>图层排序</source>
        <translation>Layer order</translation>
    </message>
    <message>
        <source>手动排序</source>
        <translation>Manual order</translation>
    </message>
    <message>
        <source>显示序号</source>
        <translation>Show numbers</translation>
    </message>
    <message>
        <source>显示空移</source>
        <translation>Show empty moves</translation>
    </message>
    <message>
        <source>引线</source>
        <translation>Leads</translation>
    </message>
    <message>
        <source>引入引出线</source>
        <translation>Lead-in and lead-out</translation>
    </message>
    <message>
        <source>清除引入引出线</source>
        <translation>Remove leads</translation>
    </message>
    <message>
        <source>引线检查</source>
        <translation>Lead check</translation>
    </message>
    <message>
        <source>拐角</source>
        <translation>Corners</translation>
    </message>
    <message>
        <source>释放角</source>
        <translation>Corner release</translation>
    </message>
    <message>
        <source>倒圆角</source>
        <translation>Round corners</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>软件配置</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>用户设置</source>
        <translation>User settings</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>报表</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>报告单</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>脚本参数</source>
        <translation>Script parameters</translation>
    </message>
    <message>
        <source>全部回原点</source>
        <translation>Home all</translation>
    </message>
    <message>
        <source>X轴回原点</source>
        <translation>X axis homing</translation>
    </message>
    <message>
        <source>Y轴回原点</source>
        <translation>Y axis homing</translation>
    </message>
    <message>
        <source>Z轴回原点</source>
        <translation>Z axis homing</translation>
    </message>
    <message>
        <source>X2轴回原点</source>
        <translation>X2 axis homing</translation>
    </message>
    <message>
        <source>Y2轴回原点</source>
        <translation>Y2 axis homing</translation>
    </message>
    <message>
        <source>Z2轴回原点</source>
        <translation>Z2 axis homing</translation>
    </message>
    <message>
        <source>W轴回原点</source>
        <translation>W axis homing</translation>
    </message>
    <message>
        <source>回原点设置</source>
        <translation>Homing settings</translation>
    </message>
    <message>
        <source>回原点</source>
        <translation>Homing</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>上对齐</source>
        <translation>Align top</translation>
    </message>
    <message>
        <source>下对齐</source>
        <translation>Align bottom</translation>
    </message>
    <message>
        <source>横对齐</source>
        <translation>Align horizontally</translation>
    </message>
    <message>
        <source>竖对齐</source>
        <translation>Align vertically</translation>
    </message>
    <message>
        <source>居中对齐</source>
        <translation>Align centre</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>对齐</source>
        <translation>Align</translation>
    </message>
    <message>
        <source>阵列</source>
        <translation>Array</translation>
    </message>
    <message>
        <source>转为曲线</source>
        <translation>Convert to curves</translation>
    </message>
    <message>
        <source>优化</source>
        <translation>Optimize</translation>
    </message>
    <message>
        <source>删除重复线</source>
        <translation>Delete duplicate lines</translation>
    </message>
    <message>
        <source>删除微小段</source>
        <translation>Delete tiny segments</translation>
    </message>
    <message>
        <source>合并多段线</source>
        <translation>Join polylines</translation>
    </message>
    <message>
        <source>样条转多段</source>
        <translation>Spline to polyline</translation>
    </message>
    <message>
        <source>转化为点</source>
        <translation>Convert to points</translation>
    </message>
    <message>
        <source>折断交叉线</source>
        <translation>Break at crossings</translation>
    </message>
    <message>
        <source>拆散多段线</source>
        <translation>Explode polylines</translation>
    </message>
    <message>
        <source>区分内外模</source>
        <translation>Tell inner and outer contours apart</translation>
    </message>
    <message>
        <source>一键优化</source>
        <translation>One-click optimize</translation>
    </message>
    <message>
        <source>阴切</source>
        <translation>Inner cut</translation>
    </message>
    <message>
        <source>阳切</source>
        <translation>Outer cut</translation>
    </message>
    <message>
        <source>补偿</source>
        <translation>Compensation</translation>
    </message>
    <message>
        <source>取消补偿</source>
        <translation>Remove compensation</translation>
    </message>
    <message>
        <source>缺口</source>
        <translation>Gap</translation>
    </message>
    <message>
        <source>过切</source>
        <translation>Over-cut</translation>
    </message>
    <message>
        <source>多圈</source>
        <translation>Multiple circles</translation>
    </message>
    <message>
        <source>封口</source>
        <translation>Close ends</translation>
    </message>
    <message>
        <source>环切</source>
        <translation>Ring cut</translation>
    </message>
    <message>
        <source>微连</source>
        <translation>Micro-joint</translation>
    </message>
    <message>
        <source>炸开微连</source>
        <translation>Break up micro-joints</translation>
    </message>
    <message>
        <source>冷却点</source>
        <translation>Cooling point</translation>
    </message>
    <message>
        <source>自动冷却点</source>
        <translation>Automatic cooling points</translation>
    </message>
    <message>
        <source>清除冷却点</source>
        <translation>Clear cooling points</translation>
    </message>
    <message>
        <source>起点</source>
        <translation>Start point</translation>
    </message>
    <message>
        <source>批量修改</source>
        <translation>Batch edit</translation>
    </message>
    <message>
        <source>自定义输出</source>
        <translation>User outputs</translation>
    </message>
    <message>
        <source>命令：释放角</source>
        <translation>Command: release angle</translation>
    </message>
    <message>
        <source>命令：倒圆角</source>
        <translation>Command: round corner</translation>
    </message>
    <message>
        <source>生成报告单</source>
        <translation>Make the report</translation>
    </message>
    <message>
        <source>计费设置</source>
        <translation>Billing settings</translation>
    </message>
    <message>
        <source>转为图形</source>
        <translation>Convert to shapes</translation>
    </message>
    <message>
        <source>全部转图形</source>
        <translation>Convert all to shapes</translation>
    </message>
    <message>
        <source>横线交叉微联</source>
        <translation>Micro-joints at horizontal crossings</translation>
    </message>
    <message>
        <source>竖线交叉微联</source>
        <translation>Micro-joints at vertical crossings</translation>
    </message>
    <message>
        <source>机床</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>导入零件</source>
        <translation>Import parts</translation>
    </message>
    <message>
        <source>删除所有排样零件</source>
        <translation>Delete all nesting parts</translation>
    </message>
    <message>
        <source>将选中图形设为板材</source>
        <translation>Make the selected shapes sheets</translation>
    </message>
    <message>
        <source>删除所有排样板材</source>
        <translation>Delete all nesting sheets</translation>
    </message>
    <message>
        <source>排样</source>
        <translation>Nesting</translation>
    </message>
    <message>
        <source>零件</source>
        <translation>Parts</translation>
    </message>
    <message>
        <source>板材</source>
        <translation>Sheets</translation>
    </message>
    <message>
        <source>清除排样结果</source>
        <translation>Clear the nesting result</translation>
    </message>
    <message>
        <source>布满</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>异形布满</source>
        <translation>Irregular fill</translation>
    </message>
    <message>
        <source>PLC过程</source>
        <translation>PLC process</translation>
    </message>
    <message>
        <source>手动微连</source>
        <translation>Manual joint</translation>
    </message>
    <message>
        <source>切碎</source>
        <translation>Chop</translation>
    </message>
    <message>
        <source>视觉</source>
        <translation>Vision</translation>
    </message>
    <message>
        <source>视觉分组</source>
        <translation>Vision group</translation>
    </message>
    <message>
        <source>指定分组</source>
        <translation>Groups to cut</translation>
    </message>
    <message>
        <source>飞切</source>
        <translation>Fly-cut</translation>
    </message>
    <message>
        <source>直线飞切</source>
        <translation>Line fly-cut</translation>
    </message>
    <message>
        <source>圆弧飞切</source>
        <translation>Circle fly-cut</translation>
    </message>
    <message>
        <source>跑道飞切</source>
        <translation>Runway fly-cut</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>画线</source>
        <translation>Draw line</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>画圆</source>
        <translation>Draw circle</translation>
    </message>
    <message>
        <source>画点</source>
        <translation>Draw point</translation>
    </message>
    <message>
        <source>画圆弧</source>
        <translation>Draw arc</translation>
    </message>
    <message>
        <source>画椭圆</source>
        <translation>Draw ellipse</translation>
    </message>
    <message>
        <source>画多段线</source>
        <translation>Draw polyline</translation>
    </message>
    <message>
        <source>画矩形</source>
        <translation>Draw rectangle</translation>
    </message>
    <message>
        <source>画跑道</source>
        <translation>Draw runway</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>释放角</source>
        <translation>Corner release</translation>
    </message>
    <message>
        <source>倒圆角</source>
        <translation>Round corners</translation>
    </message>
    <message>
        <source>加起点工艺</source>
        <translation>Set start point</translation>
    </message>
    <message>
        <source>设置图形顺序</source>
        <translation>Set contour order</translation>
    </message>
    <message>
        <source>加微联工艺</source>
        <translation>Add micro-joint</translation>
    </message>
    <message>
        <source>加冷却点工艺</source>
        <translation>Add cooling point</translation>
    </message>
    <message>
        <source>桥接</source>
        <translation>Bridge</translation>
    </message>
    <message>
        <source>粘贴图形</source>
        <translation>Paste contours</translation>
    </message>
    <message>
        <source>延申曲线</source>
        <translation>Extend curve</translation>
    </message>
    <message>
        <source>修剪曲线</source>
        <translation>Trim curve</translation>
    </message>
    <message>
        <source>画星星</source>
        <translation>Draw star</translation>
    </message>
    <message>
        <source>分割曲线</source>
        <translation>Split curve</translation>
    </message>
    <message>
        <source>定位到此位置</source>
        <translation>Move here</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Counter-clockwise</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Left to right</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Right to left</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>Small to large</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Top to bottom</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Bottom to top</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>Large to small</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Inside to outside</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Outside to inside</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Local nearest</translation>
    </message>
    <message>
        <source>从此位置排序</source>
        <translation>Sort from here</translation>
    </message>
    <message>
        <source>角星</source>
        <translation>-pointed star</translation>
    </message>
    <message>
        <source>次序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>最前</source>
        <translation>To front</translation>
    </message>
    <message>
        <source>最后</source>
        <translation>To back</translation>
    </message>
    <message>
        <source>向前</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>向后</source>
        <translation>Backward</translation>
    </message>
    <message>
        <source>添加到零件库</source>
        <translation>Add to the parts</translation>
    </message>
    <message>
        <source>数量%1个</source>
        <translation>Quantity %1</translation>
    </message>
    <message>
        <source>输入零件数量</source>
        <translation>Enter the part quantity</translation>
    </message>
    <message>
        <source>添加到板材库</source>
        <translation>Add to the sheets</translation>
    </message>
    <message>
        <source>标记Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>标记为mark点</source>
        <translation>Make a mark</translation>
    </message>
    <message>
        <source>取消标记为mark点</source>
        <translation>Not a mark</translation>
    </message>
    <message>
        <source>取消分组</source>
        <translation>No vision group</translation>
    </message>
    <message>
        <source>视觉模板绑定到该mark点</source>
        <translation>Bind the template to the mark</translation>
    </message>
    <message>
        <source>取消视觉绑定模板</source>
        <translation>Remove the bound template</translation>
    </message>
    <message>
        <source>获取该mark点绑定的模板</source>
        <translation>Read the bound template</translation>
    </message>
    <message>
        <source>此时相机位于该mark点</source>
        <translation>The camera is over this mark</translation>
    </message>
    <message>
        <source>切割预览</source>
        <translation>Cut preview</translation>
    </message>
    <message>
        <source>取消切割预览</source>
        <translation>Cancel the cut preview</translation>
    </message>
</context>
<context>
    <name>ManualFindEdge</name>
    <message>
        <source>手动寻边</source>
        <translation>Manual edge finding</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>此点为点1</source>
        <translation>This is point 1</translation>
    </message>
    <message>
        <source>此点为点2</source>
        <translation>This is point 2</translation>
    </message>
    <message>
        <source>清除计算结果</source>
        <translation>Clear the result</translation>
    </message>
    <message>
        <source>边界方向</source>
        <translation>Edge direction</translation>
    </message>
    <message>
        <source>板材角度:</source>
        <translation>Sheet angle:</translation>
    </message>
    <message>
        <source>已经清理计算结果</source>
        <translation>The result has been cleared</translation>
    </message>
</context>
<context>
    <name>MccDebugTool</name>
    <message>
        <source>调机工具</source>
        <translation>Tuning tool</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>Positive limit</translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>Negative limit</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>已回零</source>
        <translation>Homed</translation>
    </message>
    <message>
        <source>闭环</source>
        <translation>Closed loop</translation>
    </message>
    <message>
        <source>到位</source>
        <translation>In place</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>双驱报警</source>
        <translation>Gantry alarm</translation>
    </message>
    <message>
        <source>X轴</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>Y1轴</source>
        <translation>Y1 axis</translation>
    </message>
    <message>
        <source>Y2轴</source>
        <translation>Y2 axis</translation>
    </message>
    <message>
        <source>Z轴</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>W轴</source>
        <translation>W axis</translation>
    </message>
    <message>
        <source>当前轴号：</source>
        <translation>Current axis:</translation>
    </message>
    <message>
        <source>编码器位置：</source>
        <translation>Encoder position:</translation>
    </message>
    <message>
        <source>位置：</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>开使能</source>
        <translation>Drive on</translation>
    </message>
    <message>
        <source>关使能</source>
        <translation>Drive off</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>脉冲运动测试</source>
        <translation>Pulse move test</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Positive</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>自动检测轴号：请将机床运动至行程中间</source>
        <translation>Detect axis numbers: move the machine to the middle of its travel</translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>Detect</translation>
    </message>
    <message>
        <source>一键全关/开使能</source>
        <translation>All drives on/off</translation>
    </message>
    <message>
        <source>一键全关使能</source>
        <translation>All drives off</translation>
    </message>
    <message>
        <source>一键全开使能</source>
        <translation>All drives on</translation>
    </message>
    <message>
        <source>轴状态</source>
        <translation>Axis status</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>MessageReturnOrgDialog</name>
    <message>
        <source>回零提示</source>
        <translation>Homing reminder</translation>
    </message>
</context>
<context>
    <name>MotorInterfereCorrectDialog</name>
    <message>
        <source>干涉测试</source>
        <translation>Interference test</translation>
    </message>
    <message>
        <source>干涉测试不可用</source>
        <translation>Interference test not available</translation>
    </message>
    <message>
        <source>干涉矫正</source>
        <translation>Interference correction</translation>
    </message>
    <message>
        <source>当前调试轴</source>
        <translation>Axis under test</translation>
    </message>
    <message>
        <source>步长</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>单步延时</source>
        <translation>Step delay</translation>
    </message>
    <message>
        <source>初始位置</source>
        <translation>Start position</translation>
    </message>
    <message>
        <source>目标位置</source>
        <translation>Target position</translation>
    </message>
    <message>
        <source>起点越程</source>
        <translation>Start overtravel</translation>
    </message>
    <message>
        <source>终点越程</source>
        <translation>End overtravel</translation>
    </message>
    <message>
        <source>重复次数</source>
        <translation>Repetitions</translation>
    </message>
    <message>
        <source>次</source>
        <translation>times</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>NestArea</name>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>全不选</source>
        <translation>Select none</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>排样</source>
        <translation>Nesting</translation>
    </message>
    <message>
        <source>排样结果</source>
        <translation>Nesting result</translation>
    </message>
    <message>
        <source>已加工</source>
        <translation>Cut done</translation>
    </message>
    <message>
        <source>未加工</source>
        <translation>Not cut</translation>
    </message>
    <message>
        <source>个零件</source>
        <translation> parts</translation>
    </message>
    <message>
        <source>利用率</source>
        <translation>Utilization</translation>
    </message>
    <message>
        <source>复制图形</source>
        <translation>Copy shapes</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>零件</source>
        <translation>Parts</translation>
    </message>
    <message>
        <source>板材</source>
        <translation>Sheets</translation>
    </message>
    <message>
        <source>已排板材</source>
        <translation>Nested sheets</translation>
    </message>
</context>
<context>
    <name>NestConfigDialog</name>
    <message>
        <source>排样设置</source>
        <translation>Nesting settings</translation>
    </message>
    <message>
        <source>排样参数设置</source>
        <translation>Nesting settings</translation>
    </message>
    <message>
        <source>零件选择</source>
        <translation>Parts to nest</translation>
    </message>
    <message>
        <source>零件库中所有的零件</source>
        <translation>All parts in the list</translation>
    </message>
    <message>
        <source>仅勾选的零件</source>
        <translation>Only the ticked parts</translation>
    </message>
    <message>
        <source>板材选择</source>
        <translation>Sheets to use</translation>
    </message>
    <message>
        <source>零件库中所有的板材</source>
        <translation>All sheets in the list</translation>
    </message>
    <message>
        <source>仅勾选的板材</source>
        <translation>Only the ticked sheets</translation>
    </message>
    <message>
        <source>标准板材</source>
        <translation>Standard sheet</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>清除排样结果</source>
        <translation>Clear the nesting result</translation>
    </message>
    <message>
        <source>先清除之前的排样结果</source>
        <translation>Clear the earlier nesting result first</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>零件间距</source>
        <translation>Part spacing</translation>
    </message>
    <message>
        <source>板材间距</source>
        <translation>Sheet margin</translation>
    </message>
    <message>
        <source>排样开始</source>
        <translation>Start nesting</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
</context>
<context>
    <name>NestDebugDialog</name>
    <message>
        <source>排样调试</source>
        <translation>Nesting debug</translation>
    </message>
    <message>
        <source>排样调试窗口</source>
        <translation>Nesting debug window</translation>
    </message>
    <message>
        <source>排样开始</source>
        <translation>Start nesting</translation>
    </message>
    <message>
        <source>排样停止</source>
        <translation>Stop nesting</translation>
    </message>
    <message>
        <source>累计耗时：</source>
        <translation>Time taken:</translation>
    </message>
    <message>
        <source>是否显示排样过程</source>
        <translation>Show the nesting as it runs</translation>
    </message>
    <message>
        <source>排样进度：</source>
        <translation>Nesting progress:</translation>
    </message>
    <message>
        <source>个数：</source>
        <translation>Count: </translation>
    </message>
    <message>
        <source>应用该种群</source>
        <translation>Apply this population</translation>
    </message>
    <message>
        <source>种群迭代次：</source>
        <translation>Generation: </translation>
    </message>
    <message>
        <source>调试该种群</source>
        <translation>Debug this population</translation>
    </message>
    <message>
        <source>适应度：</source>
        <translation>Fitness: </translation>
    </message>
    <message>
        <source>遗传排样</source>
        <translation>Genetic nesting</translation>
    </message>
    <message>
        <source>遗传排样停止</source>
        <translation>Stop genetic nesting</translation>
    </message>
    <message>
        <source>遗传排样开始</source>
        <translation>Start genetic nesting</translation>
    </message>
</context>
<context>
    <name>NestInputCountDialog</name>
    <message>
        <source>排样数量</source>
        <translation>Nesting quantities</translation>
    </message>
    <message>
        <source>请输入零件个数</source>
        <translation>Enter the number of parts</translation>
    </message>
    <message>
        <source>零件个数</source>
        <translation>Number of parts</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>OptimSettingDialog</name>
    <message>
        <source>用户设置</source>
        <translation>User settings</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>样条精度最大不能超过0.01,否则自动优化为最大值0.01</source>
        <translation>The spline tolerance is at most 0.01; a larger value is set to 0.01</translation>
    </message>
    <message>
        <source>优化设置</source>
        <translation>Optimisation</translation>
    </message>
    <message>
        <source>用户自定义</source>
        <translation>Customisation</translation>
    </message>
    <message>
        <source>样条精度</source>
        <translation>Spline tolerance</translation>
    </message>
    <message>
        <source>自动删除重复线</source>
        <translation>Remove duplicate lines</translation>
    </message>
    <message>
        <source>重复线精度</source>
        <translation>Duplicate tolerance</translation>
    </message>
    <message>
        <source>自动合并相连线</source>
        <translation>Join connected lines</translation>
    </message>
    <message>
        <source>合并精度</source>
        <translation>Join tolerance</translation>
    </message>
    <message>
        <source>自动删除微小图形</source>
        <translation>Remove tiny contours</translation>
    </message>
    <message>
        <source>微小尺寸</source>
        <translation>Tiny size</translation>
    </message>
    <message>
        <source>界面元素显示</source>
        <translation>Interface elements</translation>
    </message>
    <message>
        <source>显示软限位</source>
        <translation>Show soft limits</translation>
    </message>
    <message>
        <source>显示上层插补</source>
        <translation>Show PC interpolation</translation>
    </message>
    <message>
        <source>显示自动PSO</source>
        <translation>Show automatic PSO</translation>
    </message>
    <message>
        <source>显示切管截面</source>
        <translation>Show tube section</translation>
    </message>
    <message>
        <source>显示相贯线</source>
        <translation>Show intersection line</translation>
    </message>
    <message>
        <source>显示管材投影</source>
        <translation>Show tube projection</translation>
    </message>
    <message>
        <source>显示自动回原点</source>
        <translation>Show automatic return</translation>
    </message>
    <message>
        <source>显示随动</source>
        <translation>Show height follow</translation>
    </message>
    <message>
        <source>显示电机干涉</source>
        <translation>Show motor interference</translation>
    </message>
    <message>
        <source>启用寻边功能</source>
        <translation>Enable edge finding</translation>
    </message>
    <message>
        <source>关闭寻边功能，寻边结果清空</source>
        <translation>Edge finding switched off; its result is cleared</translation>
    </message>
    <message>
        <source>加工显示自定义按钮</source>
        <translation>Custom buttons while cutting</translation>
    </message>
    <message>
        <source>图形交互设置</source>
        <translation>Drawing interaction</translation>
    </message>
    <message>
        <source>选中图形虚线显示</source>
        <translation>Dashed selection</translation>
    </message>
    <message>
        <source>点击空白处取消选中</source>
        <translation>Click on empty space deselects</translation>
    </message>
    <message>
        <source>禁止拖动图形</source>
        <translation>No dragging of contours</translation>
    </message>
    <message>
        <source>紫色显示图形</source>
        <translation>Purple contours</translation>
    </message>
    <message>
        <source>自动优化排序</source>
        <translation>Optimise the order automatically</translation>
    </message>
    <message>
        <source>自动打开上次文件</source>
        <translation>Open the last file at start</translation>
    </message>
    <message>
        <source>自动打散DXF群组</source>
        <translation>Explode DXF groups</translation>
    </message>
    <message>
        <source>打开文件自动适配零点</source>
        <translation>Fit the origin when opening</translation>
    </message>
    <message>
        <source>走边框反向</source>
        <translation>Run border reversed</translation>
    </message>
    <message>
        <source>圆起点位置自定义</source>
        <translation>Circle start point</translation>
    </message>
    <message>
        <source>圆起点位置:</source>
        <translation>Circle start:</translation>
    </message>
    <message>
        <source>切割系统信息自定义</source>
        <translation>System information</translation>
    </message>
    <message>
        <source>软件名称:</source>
        <translation>Software name:</translation>
    </message>
    <message>
        <source>公司名称:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>公司传真:</source>
        <translation>Fax:</translation>
    </message>
    <message>
        <source>技术支持:</source>
        <translation>Support:</translation>
    </message>
    <message>
        <source>公司地址:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>日志系统自定义</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>排序控制自定义</source>
        <translation>Sorting</translation>
    </message>
    <message>
        <source>启用排序提示</source>
        <translation>Sort reminders</translation>
    </message>
    <message>
        <source>快速渲染</source>
        <translation>Fast drawing</translation>
    </message>
    <message>
        <source>简化绘制</source>
        <translation>Simplified drawing</translation>
    </message>
    <message>
        <source>使用绘制缓存</source>
        <translation>Drawing cache</translation>
    </message>
    <message>
        <source>简化比例:</source>
        <translation>Simplification ratio:</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Show frame rate</translation>
    </message>
    <message>
        <source>文件设置</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>快速读取文件</source>
        <translation>Quick file reading</translation>
    </message>
    <message>
        <source>日志保存周期: </source>
        <translation>Log retention: </translation>
    </message>
    <message>
        <source>天</source>
        <translation>days</translation>
    </message>
</context>
<context>
    <name>ParamSettingDialog</name>
    <message>
        <source>参数设置</source>
        <translation>Parameters</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>请输入密码</source>
        <translation>Enter password</translation>
    </message>
    <message>
        <source>尚未设置ROOT密码，输入的密码将成为ROOT密码</source>
        <translation>No root password is set yet; the password you enter becomes the root password</translation>
    </message>
    <message>
        <source>您正在进行的操作受到密码保护，请输入密码</source>
        <translation>This operation is password protected; please enter the password</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>密码错误，请重新输入</source>
        <translation>Wrong password, please try again</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确认密码</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>尚未设置ROOT密码，请输入两次新的ROOT密码</source>
        <translation>No root password is set yet: enter the new root password twice</translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation>The two entries differ</translation>
    </message>
    <message>
        <source>密码不能为空</source>
        <translation>The password cannot be empty</translation>
    </message>
</context>
<context>
    <name>PasswordSettingPage</name>
    <message>
        <source>密码设置</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>密码已修改</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <source>密码不能为空</source>
        <translation>The password cannot be empty</translation>
    </message>
    <message>
        <source>密码与权限</source>
        <translation>Passwords and access</translation>
    </message>
    <message>
        <source>是否启用操作员模式</source>
        <translation>Operator mode</translation>
    </message>
    <message>
        <source>ROOT密码:</source>
        <translation>Root password:</translation>
    </message>
    <message>
        <source>管理员密码:</source>
        <translation>Administrator password:</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>确认密码:</source>
        <translation>Confirm:</translation>
    </message>
    <message>
        <source>密码已设置</source>
        <translation>Password set</translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation>The two entries differ</translation>
    </message>
    <message>
        <source>请先设置管理员密码</source>
        <translation>Set an administrator password first</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RepeateCutDialog</name>
    <message>
        <source>循环加工 已加工(</source>
        <translation>Repeated cutting, done (</translation>
    </message>
    <message>
        <source>次)</source>
        <translation> times)</translation>
    </message>
    <message>
        <source>循环次数</source>
        <translation>Repeat count</translation>
    </message>
    <message>
        <source>次</source>
        <translation>times</translation>
    </message>
    <message>
        <source>循环间隔</source>
        <translation>Repeat interval</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>加工模式</source>
        <translation>Cutting mode</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>空走</source>
        <translation>Dry run</translation>
    </message>
    <message>
        <source>清除之前的加工计数</source>
        <translation>Clear the earlier count</translation>
    </message>
    <message>
        <source>点确定立即开始加工</source>
        <translation>Cutting starts at once on OK</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消循环</source>
        <translation>Cancel repeating</translation>
    </message>
    <message>
        <source>重复加工</source>
        <translation>Repeat cutting</translation>
    </message>
</context>
<context>
    <name>ReportProgressBar</name>
    <message>
        <source>正在生成加工报告单...</source>
        <translation>Making the job report...</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>ReturnHomeConfig</name>
    <message>
        <source>原点信号</source>
        <translation>Home signal</translation>
    </message>
    <message>
        <source>限位信号</source>
        <translation>Limit signal</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Positive</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>正向(上升沿)</source>
        <translation>Positive (rising edge)</translation>
    </message>
    <message>
        <source>正向(下降沿)</source>
        <translation>Positive (falling edge)</translation>
    </message>
    <message>
        <source>负向(上升沿)</source>
        <translation>Negative (rising edge)</translation>
    </message>
    <message>
        <source>负向(下降沿)</source>
        <translation>Negative (falling edge)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Normally open</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Normally closed</translation>
    </message>
    <message>
        <source>报警选项</source>
        <translation>Alarm options</translation>
    </message>
    <message>
        <source>以报警方式提示回原点</source>
        <translation>Ask for homing as an alarm</translation>
    </message>
    <message>
        <source>每次开软件提示用户回原点</source>
        <translation>Ask for homing at every start</translation>
    </message>
    <message>
        <source>信号检测</source>
        <translation>Signal check</translation>
    </message>
    <message>
        <source>x轴回原点采样信号</source>
        <translation>X axis homing signal</translation>
    </message>
    <message>
        <source>y轴回原点采样信号</source>
        <translation>Y axis homing signal</translation>
    </message>
    <message>
        <source>原点方向</source>
        <translation>Home direction</translation>
    </message>
    <message>
        <source>x轴搜索原点方向</source>
        <translation>X axis search direction</translation>
    </message>
    <message>
        <source>x轴启用Z相信号</source>
        <translation>X axis uses the Z phase</translation>
    </message>
    <message>
        <source>x轴回原点极限方向</source>
        <translation>X axis limit direction</translation>
    </message>
    <message>
        <source>y轴搜索原点方向</source>
        <translation>Y axis search direction</translation>
    </message>
    <message>
        <source>y轴启用Z相信号</source>
        <translation>Y axis uses the Z phase</translation>
    </message>
    <message>
        <source>y轴回原点极限方向</source>
        <translation>Y axis limit direction</translation>
    </message>
    <message>
        <source>行程配置逻辑</source>
        <translation>Travel logic</translation>
    </message>
    <message>
        <source>X正限位输入：</source>
        <translation>X positive limit input:</translation>
    </message>
    <message>
        <source>X负限位输入：</source>
        <translation>X negative limit input:</translation>
    </message>
    <message>
        <source>X原点输入：</source>
        <translation>X home input:</translation>
    </message>
    <message>
        <source>Y正限位输入：</source>
        <translation>Y positive limit input:</translation>
    </message>
    <message>
        <source>Y负限位输入：</source>
        <translation>Y negative limit input:</translation>
    </message>
    <message>
        <source>Y原点输入：</source>
        <translation>Y home input:</translation>
    </message>
    <message>
        <source>w正限位：</source>
        <translation>W positive limit:</translation>
    </message>
    <message>
        <source>w负限位：</source>
        <translation>W negative limit:</translation>
    </message>
    <message>
        <source>w原点：</source>
        <translation>W home:</translation>
    </message>
    <message>
        <source>y2正限位输入：</source>
        <translation>Y2 positive limit input:</translation>
    </message>
    <message>
        <source>y2负限位输入：</source>
        <translation>Y2 negative limit input:</translation>
    </message>
    <message>
        <source>y2原点输入：</source>
        <translation>Y2 home input:</translation>
    </message>
    <message>
        <source>调高正：</source>
        <translation>Height positive:</translation>
    </message>
    <message>
        <source>调高负：</source>
        <translation>Height negative:</translation>
    </message>
    <message>
        <source>一键常开</source>
        <translation>All normally open</translation>
    </message>
    <message>
        <source>一键常闭</source>
        <translation>All normally closed</translation>
    </message>
    <message>
        <source>回原点速度</source>
        <translation>Homing speed</translation>
    </message>
    <message>
        <source>粗定位速度</source>
        <translation>Coarse search speed</translation>
    </message>
    <message>
        <source>精定位速度</source>
        <translation>Fine search speed</translation>
    </message>
    <message>
        <source>回退距离</source>
        <translation>Back-off distance</translation>
    </message>
    <message>
        <source>x回原点回退距离</source>
        <translation>X back-off after homing</translation>
    </message>
    <message>
        <source>y回原点回退距离</source>
        <translation>Y back-off after homing</translation>
    </message>
    <message>
        <source>是否总线回零</source>
        <translation>Bus homing</translation>
    </message>
    <message>
        <source>x轴启用总线回原点</source>
        <translation>X axis bus homing</translation>
    </message>
    <message>
        <source>y轴启用总线回原点</source>
        <translation>Y axis bus homing</translation>
    </message>
    <message>
        <source>z轴启用总线回原点</source>
        <translation>Z axis bus homing</translation>
    </message>
    <message>
        <source>w轴启用总线回原点</source>
        <translation>W axis bus homing</translation>
    </message>
    <message>
        <source>X/Y回零方式</source>
        <translation>X/Y homing mode</translation>
    </message>
    <message>
        <source>x轴启用板卡回零模式</source>
        <translation>X axis card homing mode</translation>
    </message>
    <message>
        <source>y轴启用板卡回零模式</source>
        <translation>Y axis card homing mode</translation>
    </message>
</context>
<context>
    <name>ScriptEditor</name>
    <message>
        <source>脚本编辑器</source>
        <translation>Script editor</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Break</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>步进</source>
        <translation>Step into</translation>
    </message>
    <message>
        <source>步过</source>
        <translation>Step over</translation>
    </message>
    <message>
        <source>步出</source>
        <translation>Step out</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>欢迎使用JavaScript脚本</source>
        <translation>Welcome to JavaScript scripts</translation>
    </message>
</context>
<context>
    <name>ScriptParamDialog</name>
    <message>
        <source>脚本参数设置</source>
        <translation>Script parameters</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>变量名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>变量值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>变量描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>变量名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>添加变量成功</source>
        <translation>Parameter added</translation>
    </message>
    <message>
        <source>添加变量失败，变量名已存在</source>
        <translation>Not added: the name exists already</translation>
    </message>
</context>
<context>
    <name>SpecialShapedFullOfPlaceDialog</name>
    <message>
        <source>异形布满</source>
        <translation>Shaped fill</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>板材留边</source>
        <translation>Sheet margin</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>第一步: 选择需要布满的零件并添加到零件库</source>
        <translation>Step 1: select the parts to fill with and add them to the part list</translation>
    </message>
    <message>
        <source>第二步: 选择异形板材再点击</source>
        <translation>Step 2: select the irregular sheet, then click</translation>
    </message>
    <message>
        <source>规则：</source>
        <translation>Rule: </translation>
    </message>
    <message>
        <source>零件间距</source>
        <translation>Part spacing</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
</context>
<context>
    <name>StatusAxisDialog</name>
    <message>
        <source>运动轴</source>
        <translation>Axes</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>Positive limit</translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>Negative limit</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>已回零</source>
        <translation>Homed</translation>
    </message>
    <message>
        <source>闭环</source>
        <translation>Closed loop</translation>
    </message>
    <message>
        <source>到位</source>
        <translation>In place</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>X轴 </source>
        <translation>X axis </translation>
    </message>
    <message>
        <source>Y1轴 </source>
        <translation>Y1 axis </translation>
    </message>
    <message>
        <source>Y2轴 </source>
        <translation>Y2 axis </translation>
    </message>
    <message>
        <source>Z轴 </source>
        <translation>Z axis </translation>
    </message>
    <message>
        <source>W轴 </source>
        <translation>W axis </translation>
    </message>
    <message>
        <source>P2-X轴 </source>
        <translation>P2-X axis </translation>
    </message>
    <message>
        <source>P2-Y1轴 </source>
        <translation>P2-Y1 axis </translation>
    </message>
    <message>
        <source>P2-Y2轴 </source>
        <translation>P2-Y2 axis </translation>
    </message>
    <message>
        <source>P2-Z轴 </source>
        <translation>P2-Z axis </translation>
    </message>
    <message>
        <source>调高器 </source>
        <translation>Height controller </translation>
    </message>
    <message>
        <source>号轴</source>
        <translation>axis</translation>
    </message>
    <message>
        <source>未启用</source>
        <translation>Not enabled</translation>
    </message>
</context>
<context>
    <name>StatusIODialog</name>
    <message>
        <source>IO状态</source>
        <translation>IO status</translation>
    </message>
    <message>
        <source>触点</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>自锁</source>
        <translation>Latching</translation>
    </message>
    <message>
        <source>输入口测试</source>
        <translation>Input test</translation>
    </message>
    <message>
        <source>输入号</source>
        <translation>Input no.</translation>
    </message>
    <message>
        <source>输出号</source>
        <translation>Output no.</translation>
    </message>
    <message>
        <source>作用</source>
        <translation>Purpose</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>TestDebugDialog</name>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>测试窗口</source>
        <translation>Test window</translation>
    </message>
    <message>
        <source>测试图形</source>
        <translation>Test shapes</translation>
    </message>
</context>
<context>
    <name>VerticalityCorrectionPage</name>
    <message>
        <source>启用垂直度矫正</source>
        <translation>Enable squareness correction</translation>
    </message>
    <message>
        <source>以X轴为基准矫正Y轴</source>
        <translation>Correct Y against X</translation>
    </message>
    <message>
        <source>以Y轴为基准矫正X轴</source>
        <translation>Correct X against Y</translation>
    </message>
    <message>
        <source>空走一个矩形,输入边长AB, AC 和 对角线长度L1, L2.</source>
        <translation>Run a rectangle empty and enter its sides AB, AC and diagonals L1, L2.</translation>
    </message>
    <message>
        <source>AB长度: </source>
        <translation>AB length: </translation>
    </message>
    <message>
        <source>AC长度: </source>
        <translation>AC length: </translation>
    </message>
    <message>
        <source>L1长度: </source>
        <translation>L1 length: </translation>
    </message>
    <message>
        <source>L2长度: </source>
        <translation>L2 length: </translation>
    </message>
</context>
<context>
    <name>VisionDialog</name>
    <message>
        <source>视觉</source>
        <translation>Vision</translation>
    </message>
    <message>
        <source>请输入数字</source>
        <translation>: please enter a number</translation>
    </message>
    <message>
        <source>相机光源开</source>
        <translation>Camera light on</translation>
    </message>
    <message>
        <source>识别参数</source>
        <translation>Recognition</translation>
    </message>
    <message>
        <source>相机标定</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>mark数据</source>
        <translation>Marks</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>十字</source>
        <translation>Cross</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>图像中心</source>
        <translation>Image centre</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>手动识别</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>使用三点定位</source>
        <translation>Three-point locate</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>创建模型</source>
        <translation>Create model</translation>
    </message>
    <message>
        <source>直径</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>长度</source>
        <translation> length</translation>
    </message>
    <message>
        <source>线宽</source>
        <translation>Line width</translation>
    </message>
    <message>
        <source>导出为模型</source>
        <translation>Export as model</translation>
    </message>
    <message>
        <source>容差</source>
        <translation>Tolerance</translation>
    </message>
    <message>
        <source>曝光</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>横</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>竖</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>绑定到图形</source>
        <translation>Bind to entity</translation>
    </message>
    <message>
        <source>是否绑定当前模版到图形? </source>
        <translation>Bind the current template to the entities? </translation>
    </message>
    <message>
        <source>用户取消了绑定当前模版到图形</source>
        <translation>The operator cancelled binding the template</translation>
    </message>
    <message>
        <source>曝光上限系数</source>
        <translation>Exposure limit factor</translation>
    </message>
    <message>
        <source>失败后切换到手动识别</source>
        <translation>Manual after a failure</translation>
    </message>
    <message>
        <source>失败重复次数</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>是否补偿角度</source>
        <translation>Compensate the angle</translation>
    </message>
    <message>
        <source>光源</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>关光源</source>
        <translation>Light off</translation>
    </message>
    <message>
        <source>开光源</source>
        <translation>Light on</translation>
    </message>
    <message>
        <source>第一步: 设置分辨率</source>
        <translation>Step 1: resolution</translation>
    </message>
    <message>
        <source>第二步: 设置相机方向</source>
        <translation>Step 2: orientation</translation>
    </message>
    <message>
        <source>第三步: 设置像素比</source>
        <translation>Step 3: pixel ratio</translation>
    </message>
    <message>
        <source>第四步: 设置偏移量</source>
        <translation>Step 4: offset</translation>
    </message>
    <message>
        <source>设置分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>宽</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>注意:重新设置分辨率之后必须

重启软件生效

修改分辨率可能会导致图像变形

影响识别,谨慎修改!</source>
        <translation>Note: a new resolution takes effect

after a restart of the program

and may distort the picture

and the recognition: change with care!</translation>
    </message>
    <message>
        <source>Z轴</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>清晰位置</source>
        <translation>Focus height</translation>
    </message>
    <message>
        <source>当前位置为清晰</source>
        <translation>Sharp here</translation>
    </message>
    <message>
        <source>是否确定当前位置为清晰位</source>
        <translation>Take the current position as the sharp one?</translation>
    </message>
    <message>
        <source>是否确定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>移到清晰位置</source>
        <translation>Move to focus</translation>
    </message>
    <message>
        <source>相机</source>
        <translation>Camera </translation>
    </message>
    <message>
        <source>水平镜像</source>
        <translation>Mirror horizontally</translation>
    </message>
    <message>
        <source>垂直镜像</source>
        <translation>Mirror vertically</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>像素比</source>
        <translation>Pixel ratio</translation>
    </message>
    <message>
        <source>比值</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>计算像素比</source>
        <translation>Compute ratio</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Figure</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>生成</source>
        <translation>Cut </translation>
    </message>
    <message>
        <source>定位</source>
        <translation> figure</translation>
    </message>
    <message>
        <source>当前位置为零点</source>
        <translation>Zero here</translation>
    </message>
    <message>
        <source>停靠在十字中心</source>
        <translation>Dock at the cross</translation>
    </message>
    <message>
        <source>矫正相机1</source>
        <translation>Correct camera 1</translation>
    </message>
    <message>
        <source>矫正相机2</source>
        <translation>Correct camera 2</translation>
    </message>
    <message>
        <source>矫正相机3</source>
        <translation>Correct camera 3</translation>
    </message>
    <message>
        <source>矫正相机4</source>
        <translation>Correct camera 4</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Compute</translation>
    </message>
    <message>
        <source>相机移到零点</source>
        <translation>Camera to zero</translation>
    </message>
    <message>
        <source>相机为零点</source>
        <translation>Camera is zero</translation>
    </message>
    <message>
        <source>延时</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>识别延时</source>
        <translation>Recognition delay</translation>
    </message>
    <message>
        <source>mark列表</source>
        <translation>Mark list</translation>
    </message>
    <message>
        <source>涨缩误差设置</source>
        <translation>Scale error</translation>
    </message>
    <message>
        <source>误差</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>偏移误差设置</source>
        <translation>Offset error</translation>
    </message>
    <message>
        <source>允许最大误差</source>
        <translation>Largest error</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>相机重连</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>虚拟相机</source>
        <translation>Test picture</translation>
    </message>
    <message>
        <source>请点击图形精准位置手动识别，并点击继续 </source>
        <translation>Click the exact position of the figure, then press Continue </translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>三点定位</source>
        <translation>Three-point locate</translation>
    </message>
    <message>
        <source>点击图像移动平台</source>
        <translation>Click to move</translation>
    </message>
    <message>
        <source>显示刻度尺</source>
        <translation>Show ruler</translation>
    </message>
    <message>
        <source>XJog反向</source>
        <translation>Reverse X jog</translation>
    </message>
    <message>
        <source>YJog反向</source>
        <translation>Reverse Y jog</translation>
    </message>
    <message>
        <source>铺满窗口</source>
        <translation>Fit window</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>相机到切割头</source>
        <translation>Camera to head</translation>
    </message>
    <message>
        <source>切割头到相机</source>
        <translation>Head to camera</translation>
    </message>
    <message>
        <source>第%1组</source>
        <translation>Group %1</translation>
    </message>
    <message>
        <source>移到</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>Recognise</translation>
    </message>
    <message>
        <source>选中mark
理论点:(</source>
        <translation>Selected mark
Drawn point:(</translation>
    </message>
    <message>
        <source>
实际点:(</source>
        <translation>
Measured point:(</translation>
    </message>
</context>
<context>
    <name>VisionDialog_double</name>
    <message>
        <source>视觉（双平台）</source>
        <translation>Vision (double platform)</translation>
    </message>
</context>
<context>
    <name>VxcCHCMain</name>
    <message>
        <source>调高器</source>
        <translation>Height controller</translation>
    </message>
    <message>
        <source>跟随开</source>
        <translation>Follow on</translation>
    </message>
    <message>
        <source>跟随关</source>
        <translation>Follow off</translation>
    </message>
    <message>
        <source>跟随快</source>
        <translation>Follow faster</translation>
    </message>
    <message>
        <source>跟随慢</source>
        <translation>Follow slower</translation>
    </message>
    <message>
        <source>跟随高</source>
        <translation>Follow higher</translation>
    </message>
    <message>
        <source>跟随低</source>
        <translation>Follow lower</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>回原</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>变速</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WAxisReturnHomeConfig</name>
    <message>
        <source>w轴回零</source>
        <translation>W axis homing</translation>
    </message>
    <message>
        <source>w轴是否参与回零</source>
        <translation>W axis takes part in homing</translation>
    </message>
    <message>
        <source>信号检测</source>
        <translation>Signal check</translation>
    </message>
    <message>
        <source>w轴搜索原点方向</source>
        <translation>W axis search direction</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Positive</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>w轴回原点采样信号</source>
        <translation>W axis homing signal</translation>
    </message>
    <message>
        <source>原点信号</source>
        <translation>Home signal</translation>
    </message>
    <message>
        <source>限位信号</source>
        <translation>Limit signal</translation>
    </message>
    <message>
        <source>原点方向</source>
        <translation>Home direction</translation>
    </message>
    <message>
        <source>w轴启用Z相信号</source>
        <translation>W axis uses the Z phase</translation>
    </message>
    <message>
        <source>w轴回原点极限方向</source>
        <translation>W axis limit direction</translation>
    </message>
    <message>
        <source>正向(上升沿)</source>
        <translation>Positive (rising edge)</translation>
    </message>
    <message>
        <source>正向(下降沿)</source>
        <translation>Positive (falling edge)</translation>
    </message>
    <message>
        <source>负向(上升沿)</source>
        <translation>Negative (rising edge)</translation>
    </message>
    <message>
        <source>负向(下降沿)</source>
        <translation>Negative (falling edge)</translation>
    </message>
</context>
<context>
    <name>abortSoftware</name>
    <message>
        <source>关于Varnex</source>
        <translation>About Varnex</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>公司名称:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>传真:</source>
        <translation>Fax:</translation>
    </message>
    <message>
        <source>技术支持:</source>
        <translation>Support:</translation>
    </message>
    <message>
        <source>地址:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>数控系统</source>
        <translation>Control system</translation>
    </message>
    <message>
        <source>ROM版本 :</source>
        <translation>ROM version:</translation>
    </message>
    <message>
        <source>板卡SN版本:</source>
        <translation>Card SN:</translation>
    </message>
    <message>
        <source>HW版本   :</source>
        <translation>HW version:</translation>
    </message>
    <message>
        <source>MCCX版本 :</source>
        <translation>MCCX version:</translation>
    </message>
    <message>
        <source>FPGA版本:</source>
        <translation>FPGA version:</translation>
    </message>
    <message>
        <source>调高器版本 :</source>
        <translation>Height controller version:</translation>
    </message>
    <message>
        <source>软件版本   :</source>
        <translation>Software version:</translation>
    </message>
    <message>
        <source>发布时间    :</source>
        <translation>Release date:</translation>
    </message>
    <message>
        <source>计算机</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>系统名称:</source>
        <translation>System name:</translation>
    </message>
    <message>
        <source>系统版本  :</source>
        <translation>System version:</translation>
    </message>
    <message>
        <source>系统内存:</source>
        <translation>Memory:</translation>
    </message>
    <message>
        <source>CPU型号:</source>
        <translation>CPU:</translation>
    </message>
    <message>
        <source>显卡版本:</source>
        <translation>Graphics card:</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>正在切割中，禁止退出！</source>
        <translation>Cutting in progress, the program cannot close!</translation>
    </message>
    <message>
        <source>脚本正在运行，禁止退出！</source>
        <translation>A script is running, the program cannot close!</translation>
    </message>
    <message>
        <source>排样正在运行，禁止退出！</source>
        <translation>Nesting is running, the program cannot close!</translation>
    </message>
    <message>
        <source>格式错误</source>
        <translation>Wrong format</translation>
    </message>
    <message>
        <source>仅支持 .vxc 和 .dxf 文件！</source>
        <translation>Only .vxc and .dxf files are supported!</translation>
    </message>
</context>
<context>
    <name>EditCustomActionDialog</name>
    <message>
        <source>PLC过程编辑</source>
        <translation>PLC process editor</translation>
    </message>
    <message>
        <source>请谨慎修改！</source>
        <translation>Edit with care!</translation>
    </message>
    <message>
        <source>预置标准切割_</source>
        <translation>Preset standard cut_</translation>
    </message>
    <message>
        <source>直接切割</source>
        <translation>Direct cut</translation>
    </message>
    <message>
        <source>之后添加</source>
        <translation>Add after</translation>
    </message>
    <message>
        <source>之前添加</source>
        <translation>Add before</translation>
    </message>
    <message>
        <source>向前</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>向后</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>清除一步</source>
        <translation>Delete step</translation>
    </message>
    <message>
        <source>删除所有</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>高级脚本编辑</source>
        <translation>Script editor</translation>
    </message>
    <message>
        <source>恢复默认配置</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>激光</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>焦点控制</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>气体</source>
        <translation>Gas</translation>
    </message>
    <message>
        <source>数字输入</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>数字输出</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>延时</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>调用过程</source>
        <translation>Call procedure</translation>
    </message>
    <message>
        <source>开激光</source>
        <translation>Laser on</translation>
    </message>
    <message>
        <source>关激光</source>
        <translation>Laser off</translation>
    </message>
    <message>
        <source>开光闸</source>
        <translation>Shutter open</translation>
    </message>
    <message>
        <source>关光闸</source>
        <translation>Shutter close</translation>
    </message>
    <message>
        <source>开红光</source>
        <translation>Red light on</translation>
    </message>
    <message>
        <source>关红光</source>
        <translation>Red light off</translation>
    </message>
    <message>
        <source>设置占空比</source>
        <translation>Set duty cycle</translation>
    </message>
    <message>
        <source>设置脉冲频率</source>
        <translation>Set pulse frequency</translation>
    </message>
    <message>
        <source>设置峰值功率</source>
        <translation>Set peak power</translation>
    </message>
    <message>
        <source>设置切割占空比</source>
        <translation>Set cutting duty cycle</translation>
    </message>
    <message>
        <source>设置切割脉冲频率</source>
        <translation>Set cutting pulse frequency</translation>
    </message>
    <message>
        <source>设置切割峰值功率</source>
        <translation>Set cutting peak power</translation>
    </message>
    <message>
        <source>设置一级占空比</source>
        <translation>Set stage 1 duty cycle</translation>
    </message>
    <message>
        <source>设置一级脉冲频率</source>
        <translation>Set stage 1 pulse frequency</translation>
    </message>
    <message>
        <source>设置一级峰值功率</source>
        <translation>Set stage 1 peak power</translation>
    </message>
    <message>
        <source>设置二级占空比</source>
        <translation>Set stage 2 duty cycle</translation>
    </message>
    <message>
        <source>设置二级脉冲频率</source>
        <translation>Set stage 2 pulse frequency</translation>
    </message>
    <message>
        <source>设置二级峰值功率</source>
        <translation>Set stage 2 peak power</translation>
    </message>
    <message>
        <source>设置三级占空比</source>
        <translation>Set stage 3 duty cycle</translation>
    </message>
    <message>
        <source>设置三级脉冲频率</source>
        <translation>Set stage 3 pulse frequency</translation>
    </message>
    <message>
        <source>设置三级峰值功率</source>
        <translation>Set stage 3 peak power</translation>
    </message>
    <message>
        <source>设置切割焦点位置</source>
        <translation>Set cutting focus</translation>
    </message>
    <message>
        <source>设置切割气压</source>
        <translation>Set cutting pressure</translation>
    </message>
    <message>
        <source>设置切割焦点位置（并行）</source>
        <translation>Set cutting focus (parallel)</translation>
    </message>
    <message>
        <source>设置切割气压（并行）</source>
        <translation>Set cutting pressure (parallel)</translation>
    </message>
    <message>
        <source>设置一级焦点位置</source>
        <translation>Set stage 1 focus</translation>
    </message>
    <message>
        <source>设置一级气压</source>
        <translation>Set stage 1 pressure</translation>
    </message>
    <message>
        <source>设置一级焦点位置（并行）</source>
        <translation>Set stage 1 focus (parallel)</translation>
    </message>
    <message>
        <source>设置一级气压（并行）</source>
        <translation>Set stage 1 pressure (parallel)</translation>
    </message>
    <message>
        <source>设置二级焦点位置</source>
        <translation>Set stage 2 focus</translation>
    </message>
    <message>
        <source>设置二级气压</source>
        <translation>Set stage 2 pressure</translation>
    </message>
    <message>
        <source>设置二级焦点位置（并行）</source>
        <translation>Set stage 2 focus (parallel)</translation>
    </message>
    <message>
        <source>设置二级气压（并行）</source>
        <translation>Set stage 2 pressure (parallel)</translation>
    </message>
    <message>
        <source>设置三级焦点位置</source>
        <translation>Set stage 3 focus</translation>
    </message>
    <message>
        <source>设置三级气压</source>
        <translation>Set stage 3 pressure</translation>
    </message>
    <message>
        <source>设置三级焦点位置（并行）</source>
        <translation>Set stage 3 focus (parallel)</translation>
    </message>
    <message>
        <source>设置三级气压（并行）</source>
        <translation>Set stage 3 pressure (parallel)</translation>
    </message>
    <message>
        <source>改变焦点到</source>
        <translation>Focus to</translation>
    </message>
    <message>
        <source>调整焦点（相对）</source>
        <translation>Focus relative</translation>
    </message>
    <message>
        <source>打开气体</source>
        <translation>Gas on</translation>
    </message>
    <message>
        <source>关闭气体</source>
        <translation>Gas off</translation>
    </message>
    <message>
        <source>改变焦点到（并行）</source>
        <translation>Focus to (parallel)</translation>
    </message>
    <message>
        <source>调整焦点（相对）（并行）</source>
        <translation>Focus relative (parallel)</translation>
    </message>
    <message>
        <source>打开气体（并行）</source>
        <translation>Gas on (parallel)</translation>
    </message>
    <message>
        <source>关闭气体（并行）</source>
        <translation>Gas off (parallel)</translation>
    </message>
    <message>
        <source>等待焦点动作完成（并行）</source>
        <translation>Wait for focus (parallel)</translation>
    </message>
    <message>
        <source>等待气体动作完成（并行）</source>
        <translation>Wait for gas (parallel)</translation>
    </message>
    <message>
        <source>等待某个输入口</source>
        <translation>Wait for input</translation>
    </message>
    <message>
        <source>等待输入口1</source>
        <translation>Wait for input 1</translation>
    </message>
    <message>
        <source>等待输入口2</source>
        <translation>Wait for input 2</translation>
    </message>
    <message>
        <source>等待输入口3</source>
        <translation>Wait for input 3</translation>
    </message>
    <message>
        <source>等待输入口4</source>
        <translation>Wait for input 4</translation>
    </message>
    <message>
        <source>等待输入口5</source>
        <translation>Wait for input 5</translation>
    </message>
    <message>
        <source>等待输入口6</source>
        <translation>Wait for input 6</translation>
    </message>
    <message>
        <source>关闭所有输出口</source>
        <translation>All outputs off</translation>
    </message>
    <message>
        <source>打开某个输出口</source>
        <translation>Output on</translation>
    </message>
    <message>
        <source>关闭某个输出口</source>
        <translation>Output off</translation>
    </message>
    <message>
        <source>打开0输出口</source>
        <translation>Output 0 on</translation>
    </message>
    <message>
        <source>关闭0输出口</source>
        <translation>Output 0 off</translation>
    </message>
    <message>
        <source>打开1输出口</source>
        <translation>Output 1 on</translation>
    </message>
    <message>
        <source>关闭1输出口</source>
        <translation>Output 1 off</translation>
    </message>
    <message>
        <source>打开2输出口</source>
        <translation>Output 2 on</translation>
    </message>
    <message>
        <source>关闭2输出口</source>
        <translation>Output 2 off</translation>
    </message>
    <message>
        <source>打开3输出口</source>
        <translation>Output 3 on</translation>
    </message>
    <message>
        <source>关闭3输出口</source>
        <translation>Output 3 off</translation>
    </message>
    <message>
        <source>打开4输出口</source>
        <translation>Output 4 on</translation>
    </message>
    <message>
        <source>关闭4输出口</source>
        <translation>Output 4 off</translation>
    </message>
    <message>
        <source>打开5输出口</source>
        <translation>Output 5 on</translation>
    </message>
    <message>
        <source>关闭5输出口</source>
        <translation>Output 5 off</translation>
    </message>
    <message>
        <source>打开6输出口</source>
        <translation>Output 6 on</translation>
    </message>
    <message>
        <source>关闭6输出口</source>
        <translation>Output 6 off</translation>
    </message>
    <message>
        <source>切割停留时间</source>
        <translation>Cutting dwell</translation>
    </message>
    <message>
        <source>一级停留时间</source>
        <translation>Stage 1 dwell</translation>
    </message>
    <message>
        <source>二级停留时间</source>
        <translation>Stage 2 dwell</translation>
    </message>
    <message>
        <source>三级停留时间</source>
        <translation>Stage 3 dwell</translation>
    </message>
    <message>
        <source>冷却点延时</source>
        <translation>Cooling point delay</translation>
    </message>
    <message>
        <source>关光前延时</source>
        <translation>Delay before laser off</translation>
    </message>
    <message>
        <source>一级停光吹气延时</source>
        <translation>Stage 1 blow delay</translation>
    </message>
    <message>
        <source>二级停光吹气延时</source>
        <translation>Stage 2 blow delay</translation>
    </message>
    <message>
        <source>三级停光吹气延时</source>
        <translation>Stage 3 blow delay</translation>
    </message>
    <message>
        <source>1号自定义过程</source>
        <translation>Custom procedure 1</translation>
    </message>
    <message>
        <source>2号自定义过程</source>
        <translation>Custom procedure 2</translation>
    </message>
    <message>
        <source>3号自定义过程</source>
        <translation>Custom procedure 3</translation>
    </message>
    <message>
        <source>4号自定义过程</source>
        <translation>Custom procedure 4</translation>
    </message>
    <message>
        <source>5号自定义过程</source>
        <translation>Custom procedure 5</translation>
    </message>
    <message>
        <source>6号自定义过程</source>
        <translation>Custom procedure 6</translation>
    </message>
    <message>
        <source>7号自定义过程</source>
        <translation>Custom procedure 7</translation>
    </message>
    <message>
        <source>8号自定义过程</source>
        <translation>Custom procedure 8</translation>
    </message>
    <message>
        <source>9号自定义过程</source>
        <translation>Custom procedure 9</translation>
    </message>
    <message>
        <source>10号自定义过程</source>
        <translation>Custom procedure 10</translation>
    </message>
    <message>
        <source>11号自定义过程</source>
        <translation>Custom procedure 11</translation>
    </message>
    <message>
        <source>12号自定义过程</source>
        <translation>Custom procedure 12</translation>
    </message>
    <message>
        <source>13号自定义过程</source>
        <translation>Custom procedure 13</translation>
    </message>
    <message>
        <source>14号自定义过程</source>
        <translation>Custom procedure 14</translation>
    </message>
    <message>
        <source>15号自定义过程</source>
        <translation>Custom procedure 15</translation>
    </message>
    <message>
        <source>切割流程</source>
        <translation>Cutting</translation>
    </message>
    <message>
        <source>切割流程进入</source>
        <translation>Job enter</translation>
    </message>
    <message>
        <source>循环开始</source>
        <translation>Loop start</translation>
    </message>
    <message>
        <source>文件开始</source>
        <translation>File start</translation>
    </message>
    <message>
        <source>起始参数设置</source>
        <translation>Start parameters</translation>
    </message>
    <message>
        <source>空移前</source>
        <translation>Before jump</translation>
    </message>
    <message>
        <source>穿孔前</source>
        <translation>Before piercing</translation>
    </message>
    <message>
        <source>1级穿孔前</source>
        <translation>Before pierce 1</translation>
    </message>
    <message>
        <source>2级穿孔前</source>
        <translation>Before pierce 2</translation>
    </message>
    <message>
        <source>3级穿孔前</source>
        <translation>Before pierce 3</translation>
    </message>
    <message>
        <source>1级停光吹气</source>
        <translation>Stage 1 blow</translation>
    </message>
    <message>
        <source>2级停光吹气</source>
        <translation>Stage 2 blow</translation>
    </message>
    <message>
        <source>3级停光吹气</source>
        <translation>Stage 3 blow</translation>
    </message>
    <message>
        <source>切割前设置参数</source>
        <translation>Cut parameters</translation>
    </message>
    <message>
        <source>切割前</source>
        <translation>Before cut</translation>
    </message>
    <message>
        <source>切割后设置参数</source>
        <translation>After-cut parameters</translation>
    </message>
    <message>
        <source>结束参数设置</source>
        <translation>End parameters</translation>
    </message>
    <message>
        <source>文件结束（回零前）</source>
        <translation>File end (before zero)</translation>
    </message>
    <message>
        <source>文件结束并回零后</source>
        <translation>File end (after zero)</translation>
    </message>
    <message>
        <source>循环结束</source>
        <translation>Loop end</translation>
    </message>
    <message>
        <source>切割流程退出</source>
        <translation>Job exit</translation>
    </message>
    <message>
        <source>X1Y1切割流程</source>
        <translation>X1Y1 cutting</translation>
    </message>
    <message>
        <source>X1Y1切割流程进入</source>
        <translation>X1Y1 Job enter</translation>
    </message>
    <message>
        <source>X1Y1起始参数设置</source>
        <translation>X1Y1 Start parameters</translation>
    </message>
    <message>
        <source>X1Y1空移前</source>
        <translation>X1Y1 Before jump</translation>
    </message>
    <message>
        <source>X1Y1切割前设置参数</source>
        <translation>X1Y1 Cut parameters</translation>
    </message>
    <message>
        <source>X1Y1切割前</source>
        <translation>X1Y1 Before cut</translation>
    </message>
    <message>
        <source>X1Y1切割后设置参数</source>
        <translation>X1Y1 After-cut parameters</translation>
    </message>
    <message>
        <source>X1Y1切割流程退出</source>
        <translation>X1Y1 Job exit</translation>
    </message>
    <message>
        <source>X1Y2切割流程</source>
        <translation>X1Y2 cutting</translation>
    </message>
    <message>
        <source>X1Y2切割流程进入</source>
        <translation>X1Y2 Job enter</translation>
    </message>
    <message>
        <source>X1Y2起始参数设置</source>
        <translation>X1Y2 Start parameters</translation>
    </message>
    <message>
        <source>X1Y2空移前</source>
        <translation>X1Y2 Before jump</translation>
    </message>
    <message>
        <source>X1Y2切割前设置参数</source>
        <translation>X1Y2 Cut parameters</translation>
    </message>
    <message>
        <source>X1Y2切割前</source>
        <translation>X1Y2 Before cut</translation>
    </message>
    <message>
        <source>X1Y2切割后设置参数</source>
        <translation>X1Y2 After-cut parameters</translation>
    </message>
    <message>
        <source>X1Y2切割流程退出</source>
        <translation>X1Y2 Job exit</translation>
    </message>
    <message>
        <source>X2Y1切割流程</source>
        <translation>X2Y1 cutting</translation>
    </message>
    <message>
        <source>X2Y1切割流程进入</source>
        <translation>X2Y1 Job enter</translation>
    </message>
    <message>
        <source>X2Y1起始参数设置</source>
        <translation>X2Y1 Start parameters</translation>
    </message>
    <message>
        <source>X2Y1空移前</source>
        <translation>X2Y1 Before jump</translation>
    </message>
    <message>
        <source>X2Y1切割前设置参数</source>
        <translation>X2Y1 Cut parameters</translation>
    </message>
    <message>
        <source>X2Y1切割前</source>
        <translation>X2Y1 Before cut</translation>
    </message>
    <message>
        <source>X2Y1切割后设置参数</source>
        <translation>X2Y1 After-cut parameters</translation>
    </message>
    <message>
        <source>X2Y1切割流程退出</source>
        <translation>X2Y1 Job exit</translation>
    </message>
    <message>
        <source>X2Y2切割流程</source>
        <translation>X2Y2 cutting</translation>
    </message>
    <message>
        <source>X2Y2切割流程进入</source>
        <translation>X2Y2 Job enter</translation>
    </message>
    <message>
        <source>X2Y2起始参数设置</source>
        <translation>X2Y2 Start parameters</translation>
    </message>
    <message>
        <source>X2Y2空移前</source>
        <translation>X2Y2 Before jump</translation>
    </message>
    <message>
        <source>X2Y2切割前设置参数</source>
        <translation>X2Y2 Cut parameters</translation>
    </message>
    <message>
        <source>X2Y2切割前</source>
        <translation>X2Y2 Before cut</translation>
    </message>
    <message>
        <source>X2Y2切割后设置参数</source>
        <translation>X2Y2 After-cut parameters</translation>
    </message>
    <message>
        <source>X2Y2切割流程退出</source>
        <translation>X2Y2 Job exit</translation>
    </message>
    <message>
        <source>视觉流程</source>
        <translation>Vision</translation>
    </message>
    <message>
        <source>视觉空移</source>
        <translation>Vision jump</translation>
    </message>
    <message>
        <source>视觉调焦</source>
        <translation>Vision focus</translation>
    </message>
    <message>
        <source>视觉识别前</source>
        <translation>Before recognition</translation>
    </message>
    <message>
        <source>视觉识别失败</source>
        <translation>Recognition failed</translation>
    </message>
    <message>
        <source>视觉识别成功</source>
        <translation>Recognition done</translation>
    </message>
    <message>
        <source>加工动作事件</source>
        <translation>Machine commands</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>走边框</source>
        <translation>Run border</translation>
    </message>
    <message>
        <source>模拟</source>
        <translation>Simulate</translation>
    </message>
    <message>
        <source>空走</source>
        <translation>Dry run</translation>
    </message>
    <message>
        <source>断点定位</source>
        <translation>Go to breakpoint</translation>
    </message>
    <message>
        <source>断点继续</source>
        <translation>Continue from breakpoint</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Step forward</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Step back</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Return to zero</translation>
    </message>
    <message>
        <source>回零开始</source>
        <translation>Homing start</translation>
    </message>
    <message>
        <source>回零成功结束</source>
        <translation>Homing done</translation>
    </message>
    <message>
        <source>回零中止结束</source>
        <translation>Homing aborted</translation>
    </message>
    <message>
        <source>监听事件</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>GPIO输入变化</source>
        <translation>Input change</translation>
    </message>
    <message>
        <source>报警事件</source>
        <translation>Warnings</translation>
    </message>
    <message>
        <source>进入报警状态</source>
        <translation>Warning entered</translation>
    </message>
    <message>
        <source>退出报警状态</source>
        <translation>Warning left</translation>
    </message>
    <message>
        <source>程序事件</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>程序启动时</source>
        <translation>Program start</translation>
    </message>
    <message>
        <source>程序启动时（圆管）</source>
        <translation>Program start (tube)</translation>
    </message>
    <message>
        <source>程序启动时（平面）</source>
        <translation>Program start (plate)</translation>
    </message>
    <message>
        <source>程序退出时</source>
        <translation>Program exit</translation>
    </message>
    <message>
        <source>双平台自动化事件</source>
        <translation>Double platform</translation>
    </message>
    <message>
        <source>进入双平台自动化</source>
        <translation>Enter double platform</translation>
    </message>
    <message>
        <source>退出双平台自动化</source>
        <translation>Leave double platform</translation>
    </message>
    <message>
        <source>自定义过程</source>
        <translation>Custom procedures</translation>
    </message>
    <message>
        <source>平台A准备加工</source>
        <translation>Platform A before cut</translation>
    </message>
    <message>
        <source>平台A加工完毕</source>
        <translation>Platform A after cut</translation>
    </message>
    <message>
        <source>平台A准备裂片</source>
        <translation>Platform A before split</translation>
    </message>
    <message>
        <source>平台A加工裂片</source>
        <translation>Platform A after split</translation>
    </message>
    <message>
        <source>平台A上料前</source>
        <translation>Platform A before load</translation>
    </message>
    <message>
        <source>平台A上料后</source>
        <translation>Platform A after load</translation>
    </message>
    <message>
        <source>平台A下料前</source>
        <translation>Platform A before unload</translation>
    </message>
    <message>
        <source>平台A下料后</source>
        <translation>Platform A after unload</translation>
    </message>
    <message>
        <source>平台B准备加工</source>
        <translation>Platform B before cut</translation>
    </message>
    <message>
        <source>平台B加工完毕</source>
        <translation>Platform B after cut</translation>
    </message>
    <message>
        <source>平台B准备裂片</source>
        <translation>Platform B before split</translation>
    </message>
    <message>
        <source>平台B加工裂片</source>
        <translation>Platform B after split</translation>
    </message>
    <message>
        <source>平台B上料前</source>
        <translation>Platform B before load</translation>
    </message>
    <message>
        <source>平台B上料后</source>
        <translation>Platform B after load</translation>
    </message>
    <message>
        <source>平台B下料前</source>
        <translation>Platform B before unload</translation>
    </message>
    <message>
        <source>平台B下料后</source>
        <translation>Platform B after unload</translation>
    </message>
</context>
<context>
    <name>ProductionCountDialog</name>
    <message>
        <source>加工计数管理</source>
        <translation>Production count</translation>
    </message>
    <message>
        <source>计件管理</source>
        <translation>Piece count</translation>
    </message>
    <message>
        <source>计划加工件数：</source>
        <translation>Planned pieces:</translation>
    </message>
    <message>
        <source>计算加工件数：</source>
        <translation>Counted pieces:</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>完成计划后：</source>
        <translation>When the plan is reached:</translation>
    </message>
    <message>
        <source>不做任何动作</source>
        <translation>Do nothing</translation>
    </message>
    <message>
        <source>弹出对话框提示</source>
        <translation>Show a message</translation>
    </message>
    <message>
        <source>禁止再继续加工</source>
        <translation>Forbid further cutting</translation>
    </message>
    <message>
        <source>自动暂停</source>
        <translation>Automatic pause</translation>
    </message>
    <message>
        <source>在以下时间后停止</source>
        <translation>Stop after</translation>
    </message>
    <message>
        <source>10秒</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>10分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>半小时</source>
        <translation>half an hour</translation>
    </message>
    <message>
        <source>1小时</source>
        <translation>1 h</translation>
    </message>
    <message>
        <source>2小时</source>
        <translation>2 h</translation>
    </message>
    <message>
        <source>3小时</source>
        <translation>3 h</translation>
    </message>
    <message>
        <source>4小时</source>
        <translation>4 h</translation>
    </message>
    <message>
        <source>5小时</source>
        <translation>5 h</translation>
    </message>
    <message>
        <source>6小时</source>
        <translation>6 h</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>AirCorrectDialog</name>
    <message>
        <source>气压校正</source>
        <translation>Gas pressure correction</translation>
    </message>
    <message>
        <source>空气</source>
        <translation>Air</translation>
    </message>
    <message>
        <source>氧气</source>
        <translation>Oxygen</translation>
    </message>
    <message>
        <source>氮气</source>
        <translation>Nitrogen</translation>
    </message>
    <message>
        <source>不使用</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>启用气体DA矫正</source>
        <translation>Enable gas DA correction</translation>
    </message>
    <message>
        <source>DA通道:</source>
        <translation>DA channel:</translation>
    </message>
    <message>
        <source>DA最大电压:</source>
        <translation>DA full scale:</translation>
    </message>
    <message>
        <source>最大气压:</source>
        <translation>Max. pressure:</translation>
    </message>
    <message>
        <source>测试气压:</source>
        <translation>Test pressure:</translation>
    </message>
    <message>
        <source>关气</source>
        <translation>Gas off</translation>
    </message>
    <message>
        <source>开气</source>
        <translation>Gas on</translation>
    </message>
    <message>
        <source>点数:</source>
        <translation>Points:</translation>
    </message>
    <message>
        <source>平均分配DA</source>
        <translation>Spread DA evenly</translation>
    </message>
    <message>
        <source>保持时间:</source>
        <translation>Hold time:</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>DA依次输出</source>
        <translation>Output DA in turn</translation>
    </message>
    <message>
        <source>输出下一个</source>
        <translation>Output next</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>DA电压</source>
        <translation>DA voltage</translation>
    </message>
    <message>
        <source>气压</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
</context>
<context>
    <name>KNestDispatch</name>
    <message>
        <source>共布满%1个</source>
        <translation>%1 placed in all</translation>
    </message>
    <message>
        <source>内部错误</source>
        <translation>Internal error</translation>
    </message>
    <message>
        <source>图纸已关闭或切换</source>
        <translation>The drawing was closed or switched</translation>
    </message>
    <message>
        <source>布满不支持TEXT类型,请转换为曲线</source>
        <translation>Fill does not support TEXT, convert it to curves</translation>
    </message>
    <message>
        <source>布满图形不合法</source>
        <translation>The fill shape is not valid</translation>
    </message>
    <message>
        <source>布满失败：</source>
        <translation>Fill failed: </translation>
    </message>
    <message>
        <source>布满已取消</source>
        <translation>Fill cancelled</translation>
    </message>
    <message>
        <source>布满数量过多，最多%1个图形</source>
        <translation>Too many copies to fill, at most %1 shapes</translation>
    </message>
    <message>
        <source>排样结果重叠或超出板材，未应用：</source>
        <translation>Nesting result overlaps or leaves the sheet, not applied: </translation>
    </message>
    <message>
        <source>排样：数据为空，无法测试</source>
        <translation>Nesting: no data, cannot test</translation>
    </message>
</context>
<context>
    <name>KNestGeneticRunner</name>
    <message>
        <source>排样：数据为空，无法测试</source>
        <translation>Nesting: no data, cannot test</translation>
    </message>
</context>
<context>
    <name>KNestManager</name>
    <message>
        <source>应用该种群成功</source>
        <translation>Population applied</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>排样结果重叠或超出板材，未应用：</source>
        <translation>Nesting result overlaps or leaves the sheet, not applied: </translation>
    </message>
    <message>
        <source>排样：零件或板材数量过多，最多%1个</source>
        <translation>Nesting: too many parts or sheets, at most %1</translation>
    </message>
    <message>
        <source>无法应用该种群</source>
        <translation>Cannot apply this population</translation>
    </message>
    <message>
        <source>无法应用该种群：所用板材已不在板材列表中</source>
        <translation>Cannot apply this population: the sheet it used is no longer in the sheet list</translation>
    </message>
    <message>
        <source>无法设置该种群为调试种群</source>
        <translation>Cannot set this population as the debug population</translation>
    </message>
    <message>
        <source>设置该种群为调试种群成功</source>
        <translation>Population set as the debug population</translation>
    </message>
</context>
<context>
    <name>KNestModel</name>
    <message>
        <source>排样：未选择排样图形</source>
        <translation>Nesting: no shapes selected for nesting</translation>
    </message>
    <message>
        <source>排样：添加成功</source>
        <translation>Nesting: added</translation>
    </message>
    <message>
        <source>排样：零件或板材存在问题，只支持不带孔或者单层孔</source>
        <translation>Nesting: a part or sheet has a problem; only shapes without holes or with one level of holes are supported</translation>
    </message>
</context>
<context>
    <name>KNestProcess</name>
    <message>
        <source>排样结果重叠或超出板材，未应用：</source>
        <translation>Nesting result overlaps or leaves the sheet, not applied: </translation>
    </message>
    <message>
        <source>排样：数据为空，无法测试</source>
        <translation>Nesting: no data, cannot test</translation>
    </message>
    <message>
        <source>排样：继续时停止</source>
        <translation>Nesting: stopped while continuing</translation>
    </message>
    <message>
        <source>排样：间距无效</source>
        <translation>Nesting: spacing not valid</translation>
    </message>
    <message>
        <source>板材或零件为空，请检查数量是否正常</source>
        <translation>No sheet or part, check the counts</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
</context>
<context>
    <name>KVisionView</name>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>图片打开失败</source>
        <translation>The picture could not be opened</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>不支持的图片格式：</source>
        <translation>Unsupported picture type: </translation>
    </message>
    <message>
        <source>没有图像可保存</source>
        <translation>No picture to save</translation>
    </message>
    <message>
        <source>图片保存失败：</source>
        <translation>The picture could not be saved: </translation>
    </message>
    <message>
        <source>没有图像，无法创建模型</source>
        <translation>No picture: a model cannot be created</translation>
    </message>
    <message>
        <source>圆的像素直径小于10，无法导出为模型</source>
        <translation>The circle is less than 10 pixels across: it cannot be exported as a model</translation>
    </message>
    <message>
        <source>十字的像素长度或线宽太小，无法导出为模型</source>
        <translation>The cross or its line is too small in pixels: it cannot be exported as a model</translation>
    </message>
</context>
<context>
    <name>KCreateModel</name>
    <message>
        <source>创建模型</source>
        <translation>Create model</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>框选范围</source>
        <translation>Select range</translation>
    </message>
    <message>
        <source>擦除轮廓</source>
        <translation>Erase contour</translation>
    </message>
    <message>
        <source>还原轮廓</source>
        <translation>Restore contour</translation>
    </message>
    <message>
        <source>设置识别点</source>
        <translation>Set recognition point</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>没有轮廓 </source>
        <translation>No contour </translation>
    </message>
    <message>
        <source>确定放弃创建吗 </source>
        <translation>Give up creating the model? </translation>
    </message>
</context>
<context>
    <name>KContourView</name>
    <message>
        <source>模型名称</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>模型名称无效：</source>
        <translation>Invalid model name: </translation>
    </message>
    <message>
        <source>将覆盖已经存在该名字的模型哦 </source>
        <translation>A model of this name exists and will be overwritten </translation>
    </message>
    <message>
        <source>模型保存失败：</source>
        <translation>The model could not be saved: </translation>
    </message>
</context>
</TS>
