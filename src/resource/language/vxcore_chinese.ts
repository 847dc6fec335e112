<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>GetEstimateTime</name>
    <message>
        <source>加工时间估算中止：</source>
        <translation>Time estimate stopped:</translation>
    </message>
</context>
<context>
    <name>HeightControllerAxisSearchHome</name>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>回零未完成</source>
        <translation>Homing not finished</translation>
    </message>
    <message>
        <source>未到位</source>
        <translation>Not in place</translation>
    </message>
</context>
<context>
    <name>KAbstractAxisSearchHome</name>
    <message>
        <source>%1回零失败: %2</source>
        <translation>%1 homing failed: %2</translation>
    </message>
</context>
<context>
    <name>KActionDispatch</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>格式错误,解析失败 </source>
        <translation>Wrong format, the file could not be read </translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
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
        <source>加工中，不能编辑图形</source>
        <translation>The drawing cannot be edited while cutting</translation>
    </message>
    <message>
        <source>操作员模式下不能编辑图形</source>
        <translation>The drawing cannot be edited at the operator level</translation>
    </message>
    <message>
        <source>只能编辑当前图纸</source>
        <translation>Only the current drawing can be edited</translation>
    </message>
    <message>
        <source>没有图纸</source>
        <translation>No drawing</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>平移</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>旋转2</source>
        <translation>Rotate 2</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>倾斜</source>
        <translation>Shear</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>序号设置异常</source>
        <translation>The order number could not be set</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>是否对保存对&quot;未命名&quot;的修改</source>
        <translation>Save the changes to &quot;Untitled&quot;?</translation>
    </message>
    <message>
        <source>是否对保存对</source>
        <translation>Save the changes to</translation>
    </message>
    <message>
        <source>的修改</source>
        <translation>?</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>The file could not be opened</translation>
    </message>
    <message>
        <source>文件不存在 </source>
        <translation>The file does not exist </translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>The file could not be saved</translation>
    </message>
    <message>
        <source>文件保存失败，请检查文件属性，或使用另存为</source>
        <translation>The file could not be saved; check its attributes or use Save as</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>要保存当前文档吗 </source>
        <translation>Save the current document? </translation>
    </message>
    <message>
        <source>Do you want to close it </source>
        <translation>Do you want to close it </translation>
    </message>
    <message>
        <source>Varnex</source>
        <translation>Varnex</translation>
    </message>
    <message>
        <source>导入文件</source>
        <translation>Import file</translation>
    </message>
    <message>
        <source>引线检查已取消</source>
        <translation>Lead check cancelled</translation>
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
        <source>从内到外</source>
        <translation>Inside to outside</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Outside to inside</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>Small to large</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>Large to small</translation>
    </message>
    <message>
        <source>网格排序</source>
        <translation>Grid order</translation>
    </message>
    <message>
        <source>任意角度排序</source>
        <translation>Sort at any angle</translation>
    </message>
    <message>
        <source>高级排序</source>
        <translation>Advanced sort</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>图层排序</source>
        <translation>Layer order</translation>
    </message>
    <message>
        <source>手动设置序号：第一个序号为1</source>
        <translation>Manual order: the first number is 1</translation>
    </message>
    <message>
        <source>设置该图形序号为%d，下一个图形序号为%d</source>
        <translation>This contour gets number %d, the next gets %d</translation>
    </message>
    <message>
        <source>设置该图形序号为%d，序号全部设置完毕 </source>
        <translation>This contour gets number %d; all numbers are set </translation>
    </message>
    <message>
        <source>未选中图形！</source>
        <translation>Nothing is selected!</translation>
    </message>
    <message>
        <source>阵列的行数、列数至少为1，间距须为有效数字</source>
        <translation>Rows and columns must be at least 1 and the spacing a valid number</translation>
    </message>
    <message>
        <source>阵列数量过多，最多%1个图形</source>
        <translation>Too many array copies, at most %1</translation>
    </message>
    <message>
        <source>阵列超出绘图范围</source>
        <translation>The array leaves the drawing area</translation>
    </message>
    <message>
        <source>矩形阵列</source>
        <translation>Rectangular array</translation>
    </message>
    <message>
        <source>布满的板材尺寸、间距和边距须为有效数字</source>
        <translation>The sheet size, spacing and margins must be valid numbers</translation>
    </message>
    <message>
        <source>布满的间距使图形重叠，无法布满</source>
        <translation>The spacing makes the copies overlap; the sheet cannot be filled</translation>
    </message>
    <message>
        <source>布满数量过多，最多%1个图形</source>
        <translation>Too many copies, at most %1</translation>
    </message>
    <message>
        <source>填满阵列</source>
        <translation>Fill array</translation>
    </message>
    <message>
        <source>引线检查通过！ </source>
        <translation>The lead check passed! </translation>
    </message>
    <message>
        <source>存在不合法的引线，是否自动修复？ </source>
        <translation>Some leads are invalid. Repair them automatically? </translation>
    </message>
    <message>
        <source>存在修复失败引线，请手动更改！ </source>
        <translation>Some leads could not be repaired; please change them by hand! </translation>
    </message>
    <message>
        <source>超出切割行程范围 </source>
        <translation>Outside the cutting travel </translation>
    </message>
    <message>
        <source>无法使用自动曲线，请自行调整！</source>
        <translation>No automatic curve can be used, please adjust!</translation>
    </message>
    <message>
        <source>开启切管时会更改x轴细分，并启用w轴。
请严格检查细分，并设置x轴！ </source>
        <translation>Tube mode changes the X axis ratio and enables the W axis.
Check the ratios carefully and set up the X axis! </translation>
    </message>
    <message>
        <source>W轴每圈脉冲数无效，切管模块未开启</source>
        <translation>Invalid W axis pulses per turn; the tube module was not switched on</translation>
    </message>
    <message>
        <source>切管模块切换为切板模块,请严格检查细分
防止飞车！ </source>
        <translation>Switching from tube to sheet mode: check the axis ratios carefully
to prevent a runaway! </translation>
    </message>
    <message>
        <source>translate</source>
        <translation>translate</translation>
    </message>
    <message>
        <source>清除机械坐标极其危险，如果不是测试使用，请点击No</source>
        <translation>Clearing the machine coordinates is very dangerous; unless you are testing, click No</translation>
    </message>
    <message>
        <source>配置中的密码以明文保存，已改为加密保存。</source>
        <translation>A password was stored in clear text; it is now stored as a hash.</translation>
    </message>
    <message>
        <source>配置中的密码无法识别，未被采用，请重新设置密码。</source>
        <translation>A stored password could not be read and was not taken; please set the password again.</translation>
    </message>
    <message>
        <source>配置数据库读取失败，软件将退出!</source>
        <translation>The settings database cannot be read; the program will close!</translation>
    </message>
    <message>
        <source>配置文件无法打开，是否重新创建配置文件</source>
        <translation>The settings cannot be opened. Create them anew?</translation>
    </message>
    <message>
        <source>配置文件创建失败，Varnex.db无法写入!</source>
        <translation>The settings could not be created: Varnex.db cannot be written!</translation>
    </message>
    <message>
        <source>配置文件不存在，可能损坏或第一次打开，是否需要创建</source>
        <translation>No settings found (damaged or first start). Create them?</translation>
    </message>
    <message>
        <source>配置文件%1无法读取，软件将退出!</source>
        <translation>The settings file %1 cannot be read; the program will close!</translation>
    </message>
    <message>
        <source>配置文件%1无法解析，软件将退出!</source>
        <translation>The settings file %1 cannot be parsed; the program will close!</translation>
    </message>
    <message>
        <source>配置保存失败，Varnex.db不可用!</source>
        <translation>The settings were not saved: Varnex.db is not available!</translation>
    </message>
    <message>
        <source>配置保存失败，Varnex.db无法写入!</source>
        <translation>The settings were not saved: Varnex.db cannot be written!</translation>
    </message>
    <message>
        <source>导出配置 </source>
        <translation>Export configuration </translation>
    </message>
    <message>
        <source>导出配置成功</source>
        <translation>Configuration exported</translation>
    </message>
    <message>
        <source>导出配置失败</source>
        <translation>The configuration could not be exported</translation>
    </message>
    <message>
        <source>导入配置 </source>
        <translation>Import configuration </translation>
    </message>
    <message>
        <source>导入配置失败</source>
        <translation>The configuration could not be imported</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>配置文件被非法篡改，请联系官方人员，或者用备份配置还原</source>
        <translation>The settings were tampered with; contact support or restore the backup</translation>
    </message>
    <message>
        <source>导入配置失败：%1 格式错误，未导入任何配置</source>
        <translation>Import failed: %1 has a wrong format; nothing was imported</translation>
    </message>
    <message>
        <source>导入配置成功</source>
        <translation>Configuration imported</translation>
    </message>
    <message>
        <source>不是有效的精度, 已拒绝</source>
        <translation>Not a valid tolerance, refused</translation>
    </message>
    <message>
        <source>删除相同图形</source>
        <translation>Delete identical shapes</translation>
    </message>
    <message>
        <source>删除重合图形 </source>
        <translation>Delete overlapping shapes </translation>
    </message>
    <message>
        <source>删除微小图形 </source>
        <translation>Delete tiny shapes </translation>
    </message>
    <message>
        <source>参数不是有效数字, 已拒绝</source>
        <translation>The value is not a valid number, refused</translation>
    </message>
    <message>
        <source>补偿值过小, 未补偿</source>
        <translation>Compensation value too small, nothing compensated</translation>
    </message>
    <message>
        <source>切割圈数无效, 已拒绝</source>
        <translation>Invalid number of cutting passes, refused</translation>
    </message>
    <message>
        <source>微连数量过大, 已拒绝</source>
        <translation>Too many micro-joints, refused</translation>
    </message>
    <message>
        <source>微连长度无效, 已拒绝</source>
        <translation>Invalid micro-joint length, refused</translation>
    </message>
    <message>
        <source>确定要在原地进行阵列复刻吗?</source>
        <translation>Make the array in place?</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1轴错误：轴号为%2，请检查</source>
        <translation>%1 axis error: the axis number is %2, please check</translation>
    </message>
    <message>
        <source>%1 %2 mm 不在 0 到 %3 mm 之间, 已拒绝</source>
        <translation>%1 %2 mm is not between 0 and %3 mm, refused</translation>
    </message>
    <message>
        <source>补偿值</source>
        <translation>Compensation value</translation>
    </message>
    <message>
        <source>缺口长度</source>
        <translation>Gap length</translation>
    </message>
    <message>
        <source>过切长度</source>
        <translation>Over-cut length</translation>
    </message>
    <message>
        <source>环切外延长度</source>
        <translation>Ring-cut extension</translation>
    </message>
    <message>
        <source>补偿值超出图形 %1 可补偿的范围, 未补偿</source>
        <translation>Shapes %1 cannot take this compensation value, nothing compensated</translation>
    </message>
    <message>
        <source>等 %1 个</source>
        <translation>%1 in all</translation>
    </message>
    <message>
        <source>程序零点 (%1, %2) 使图形超出坐标范围, 图形未移动</source>
        <translation>The work origin (%1, %2) would take the drawing out of the coordinate range; nothing was moved</translation>
    </message>
    <message>
        <source>导入配置失败：%1 内容无效，未导入任何配置</source>
        <translation>Import failed: the contents of %1 are not valid; nothing was imported</translation>
    </message>
    <message>
        <source>%1轴%2输入错误：输入号为%3，请检查</source>
        <translation>%1 axis %2 input error: input number %3, please check</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>positive limit</translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>negative limit</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>origin</translation>
    </message>
    <message>
        <source>寻边点坐标无效,不允许寻边!</source>
        <translation>The edge points are not valid: no edge finding!</translation>
    </message>
    <message>
        <source>寻边两点距离过近,无法计算板材角度!</source>
        <translation>The two edge points are too close: no sheet angle!</translation>
    </message>
    <message>
        <source>分组序号超出范围(1-%1)</source>
        <translation>Group number out of range (1-%1)</translation>
    </message>
    <message>
        <source>绑定成功</source>
        <translation>Bound</translation>
    </message>
    <message>
        <source>获取绑定成功</source>
        <translation>Template read back</translation>
    </message>
    <message>
        <source>获取绑定失败，并没有绑定模板</source>
        <translation>No template bound</translation>
    </message>
    <message>
        <source>取消绑定成功</source>
        <translation>Binding removed</translation>
    </message>
    <message>
        <source>定位图形参数无效</source>
        <translation>The figure values are not valid</translation>
    </message>
    <message>
        <source>未启用寻边功能,不允许寻边!</source>
        <translation>Edge finding is switched off!</translation>
    </message>
    <message>
        <source>第二条边的点离第一条边过近,无法计算板材原点!</source>
        <translation>The second edge point is too close to the first edge: no sheet corner!</translation>
    </message>
    <message>
        <source>涨缩比错误，是否继续 </source>
        <translation>The scale ratio is wrong. Continue? </translation>
    </message>
</context>
<context>
    <name>KAirCorrect</name>
    <message>
        <source>无法打开文件：%1</source>
        <translation>Cannot open file: %1</translation>
    </message>
    <message>
        <source>不是气体矫正参数文件：%1</source>
        <translation>Not a gas correction file: %1</translation>
    </message>
    <message>
        <source>导入气体矫正参数</source>
        <translation>Import gas correction</translation>
    </message>
    <message>
        <source>导出气体矫正参数</source>
        <translation>Export gas correction</translation>
    </message>
</context>
<context>
    <name>KAlarmListModel</name>
    <message>
        <source>输入口%1已有报警，不能重复配置</source>
        <translation>Input %1 already has an alarm and cannot be configured twice</translation>
    </message>
    <message>
        <source>报警“%1”的输入口%2已有报警“%3”，该报警已停用，请为其另选输入口</source>
        <translation>Input %2 of the alarm "%1" already has the alarm "%3"; this alarm is switched off, choose another input for it</translation>
    </message>
</context>
<context>
    <name>KCustomOutputManager</name>
    <message>
        <source>心跳输出</source>
        <translation>Heartbeat output</translation>
    </message>
</context>
<context>
    <name>KAutoPLCManager</name>
    <message>
        <source>系统内置PLC</source>
        <translation>Built-in PLC</translation>
    </message>
</context>
<context>
    <name>KConfigTools</name>
    <message>
        <source>开启自润滑功能失败!</source>
        <translation>Could not switch on automatic lubrication!</translation>
    </message>
</context>
<context>
    <name>KCurseDataModel</name>
    <message>
        <source>点数过多，最多256个点 </source>
        <translation>Too many points, at most 256 </translation>
    </message>
    <message>
        <source>间距太小，无法插入 </source>
        <translation>Too close to insert a point </translation>
    </message>
</context>
<context>
    <name>KCurseManager</name>
    <message>
        <source>warning: curse is empty</source>
        <translation>warning: curse is empty</translation>
    </message>
</context>
<context>
    <name>KCutPathQuene</name>
    <message>
        <source>计算错误</source>
        <translation>Calculation error</translation>
    </message>
    <message>
        <source>getBreakPointState 错误</source>
        <translation>getBreakPointState failed</translation>
    </message>
</context>
<context>
    <name>KCutTime</name>
    <message>
        <source>%1时%2分%3秒%4毫秒</source>
        <translation>%1 h %2 min %3 s %4 ms</translation>
    </message>
    <message>
        <source>%1时</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1分</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1秒</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>KCutter</name>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>已经达到预定切割次数</source>
        <translation>The planned number of pieces is reached</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>切割停止：关跟随等待到位时停止</source>
        <translation>Cutting stopped while waiting for the follow-off</translation>
    </message>
    <message>
        <source>关跟随等待到位超时</source>
        <translation>Follow-off did not finish in time</translation>
    </message>
    <message>
        <source>标记点序号无效</source>
        <translation>Invalid mark number</translation>
    </message>
    <message>
        <source>返回点 超出切割范围，无法返回！</source>
        <translation>The return point lies outside the work area; cannot return!</translation>
    </message>
    <message>
        <source>返回时板卡连接断开</source>
        <translation>The card link was lost during the return</translation>
    </message>
    <message>
        <source>返回超时</source>
        <translation>Return timed out</translation>
    </message>
    <message>
        <source>调高器未回原点，不允许加工!</source>
        <translation>The height controller is not homed; cutting is not allowed!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>新增图形, 设置图层可能导致加工次序变化，是否先排序?</source>
        <translation>New contours or layer changes may change the cutting order. Sort first?</translation>
    </message>
    <message>
        <source>机床即将开始运动，确定之后开始误差测定 </source>
        <translation>The machine is about to move; confirm to start measuring the following error </translation>
    </message>
    <message>
        <source>机床即将开始运动，确定之后开始视觉预览 </source>
        <translation>The machine is about to move; confirm to start the vision preview </translation>
    </message>
    <message>
        <source>切割未完成：%1</source>
        <translation>Cutting not finished: %1</translation>
    </message>
    <message>
        <source>Vx-RYN-210未连接,请检查!</source>
        <translation>Vx-RYN-210 is not connected, please check!</translation>
    </message>
    <message>
        <source>轴%1回零失败</source>
        <translation>Axis %1 homing failed</translation>
    </message>
    <message>
        <source>回零失败：调高器无法抬起</source>
        <translation>Homing failed: the height controller cannot lift</translation>
    </message>
    <message>
        <source>轴%1回零失败: 电机未配置</source>
        <translation>Axis %1 homing failed: no motor assigned</translation>
    </message>
    <message>
        <source>x轴去负限位</source>
        <translation>X going to negative limit</translation>
    </message>
    <message>
        <source>y轴去负限位</source>
        <translation>Y going to negative limit</translation>
    </message>
    <message>
        <source>回零中止</source>
        <translation>Homing aborted</translation>
    </message>
    <message>
        <source>x轴到负限位</source>
        <translation>X to negative limit</translation>
    </message>
    <message>
        <source>y轴到负限位</source>
        <translation>Y to negative limit</translation>
    </message>
    <message>
        <source>x轴去回零点</source>
        <translation>X going to home point</translation>
    </message>
    <message>
        <source>y轴去回零点</source>
        <translation>Y going to home point</translation>
    </message>
    <message>
        <source>x轴到回零点</source>
        <translation>X to home point</translation>
    </message>
    <message>
        <source>y轴到回零点</source>
        <translation>Y to home point</translation>
    </message>
    <message>
        <source>Y轴回零失败: 电机未配置</source>
        <translation>Y homing failed: no motor assigned</translation>
    </message>
    <message>
        <source>终止回零</source>
        <translation>Stop homing</translation>
    </message>
    <message>
        <source>回零正在停止</source>
        <translation>Homing is stopping</translation>
    </message>
    <message>
        <source>调高器未连接是否继续回原点?</source>
        <translation>The height controller is not connected. Home anyway?</translation>
    </message>
    <message>
        <source>未回零</source>
        <translation>Not homed</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>回零完成</source>
        <translation>Homing done</translation>
    </message>
    <message>
        <source>切割范围保存失败</source>
        <translation>The work area could not be saved</translation>
    </message>
    <message>
        <source>X回零</source>
        <translation>X home</translation>
    </message>
    <message>
        <source>Y回零</source>
        <translation>Y home</translation>
    </message>
    <message>
        <source>Z回零</source>
        <translation>Z home</translation>
    </message>
    <message>
        <source>W回零</source>
        <translation>W home</translation>
    </message>
    <message>
        <source>调高器回零未完成</source>
        <translation>Height controller homing not finished</translation>
    </message>
    <message>
        <source>当前存在断点，是否要重新开始加工？</source>
        <translation>There is a break point. Start the job again from the beginning?</translation>
    </message>
    <message>
        <source>未启用寻边功能,不允许寻边!</source>
        <translation>Edge finding is not enabled; edge finding is not allowed!</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>该点超过平台，是否强制移动</source>
        <translation>The point lies beyond the platform. Move all the same?</translation>
    </message>
</context>
<context>
    <name>KCutterDispatch</name>
    <message>
        <source>给定的运动指令已超出行程范围</source>
        <translation>The requested move lies outside the travel</translation>
    </message>
</context>
<context>
    <name>KCutterReportSheet</name>
    <message>
        <source>进度计算异常!</source>
        <translation>Progress calculation failed!</translation>
    </message>
    <message>
        <source>当前图纸为空,不支持生成PDF!</source>
        <translation>The drawing is empty; no PDF can be made!</translation>
    </message>
    <message>
        <source>取消生成加工报告单</source>
        <translation>Cancel the job report</translation>
    </message>
    <message>
        <source>生产报告单</source>
        <translation>Production report</translation>
    </message>
    <message>
        <source>名称: </source>
        <translation>Name: </translation>
    </message>
    <message>
        <source>幅面尺寸</source>
        <translation>Sheet size</translation>
    </message>
    <message>
        <source>预计加工时间</source>
        <translation>Estimated job time</translation>
    </message>
    <message>
        <source>切割总长</source>
        <translation>Cut length</translation>
    </message>
    <message>
        <source>预计切割时间</source>
        <translation>Estimated cutting time</translation>
    </message>
    <message>
        <source>空移总长</source>
        <translation>Empty-move length</translation>
    </message>
    <message>
        <source>预计空移时间</source>
        <translation>Estimated empty-move time</translation>
    </message>
    <message>
        <source>穿孔次数</source>
        <translation>Pierces</translation>
    </message>
    <message>
        <source>次</source>
        <translation>times</translation>
    </message>
    <message>
        <source>预计穿孔时间</source>
        <translation>Estimated piercing time</translation>
    </message>
    <message>
        <source>计价类型</source>
        <translation>Price type</translation>
    </message>
    <message>
        <source>单价(元)</source>
        <translation>Unit price</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>总价(元)</source>
        <translation>Total price</translation>
    </message>
    <message>
        <source>板材计价(/m^2)</source>
        <translation>Sheet price (/m^2)</translation>
    </message>
    <message>
        <source>切割计价(/m)</source>
        <translation>Cutting price (/m)</translation>
    </message>
    <message>
        <source>穿孔计价(/次)</source>
        <translation>Pierce price (/pierce)</translation>
    </message>
    <message>
        <source>时长计价(/小时)</source>
        <translation>Time price (/hour)</translation>
    </message>
</context>
<context>
    <name>KCuttingManager</name>
    <message>
        <source>超出切割范围，请自行调整！</source>
        <translation>Outside the work area, please adjust!</translation>
    </message>
    <message>
        <source>设置坐标系</source>
        <translation>Set coordinate system</translation>
    </message>
    <message>
        <source>[切割中]</source>
        <translation>[cutting]</translation>
    </message>
</context>
<context>
    <name>KCuttingProcess</name>
    <message>
        <source>没有加工数据</source>
        <translation>Nothing to cut</translation>
    </message>
    <message>
        <source>切割过程中存在未处理异常，请联系官方人员，已退出</source>
        <translation>An unhandled fault occurred while cutting; please contact support. The job ended</translation>
    </message>
    <message>
        <source>循环开始</source>
        <translation>Loop start</translation>
    </message>
    <message>
        <source>循环结束</source>
        <translation>Loop end</translation>
    </message>
    <message>
        <source>寻边停止</source>
        <translation>Edge finding stopped</translation>
    </message>
    <message>
        <source>mark点个数为0或者未选择mark图形</source>
        <translation>There are no mark points, or no mark shape is selected</translation>
    </message>
</context>
<context>
    <name>KDocument</name>
    <message>
        <source>打开文件%1</source>
        <translation>Open file %1</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>The file could not be opened</translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>The file could not be saved</translation>
    </message>
    <message>
        <source>文件保存失败，请检查文件属性，或使用另存为</source>
        <translation>The file could not be saved; check its attributes or use Save as</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
</context>
<context>
    <name>KDwgInteface</name>
    <message>
        <source>块引用展开的工作量超过上限 %1 步，图纸未打开</source>
        <translation>Expanding block references exceeds %1 steps; the drawing was not opened</translation>
    </message>
    <message>
        <source>样条曲线的计算量超过上限 %1 步，其余样条曲线未导入</source>
        <translation>Spline work exceeds %1 steps; the remaining splines were not imported</translation>
    </message>
    <message>
        <source>样条曲线无法转换，已跳过：%1</source>
        <translation>A spline could not be converted and was skipped: %1</translation>
    </message>
    <message>
        <source>块引用的副本数量超过上限 %1，其余副本未导入</source>
        <translation>More than %1 block copies; the rest were not imported</translation>
    </message>
    <message>
        <source>图元轮廓的总段数超过上限 %1，其余图元未导入</source>
        <translation>More than %1 contour segments; the remaining entities were not imported</translation>
    </message>
    <message>
        <source>%1 个图元换算为毫米后超出坐标范围，未导入</source>
        <translation>%1 entities would lie outside the coordinate range in millimetres and were not imported</translation>
    </message>
</context>
<context>
    <name>KDxfImport</name>
    <message>
        <source>文件不完整（在文件结束标记之前中断），未打开</source>
        <translation>The file is incomplete (it ends before its end marker) and was not opened</translation>
    </message>
    <message>
        <source>%1 个图元的数值无效，未导入</source>
        <translation>%1 entities with invalid values were not imported</translation>
    </message>
    <message>
        <source>块引用展开的工作量超过上限 %1 步，图纸未打开</source>
        <translation>Expanding block references exceeds %1 steps; the drawing was not opened</translation>
    </message>
    <message>
        <source>图元轮廓的总段数超过上限 %1，其余图元未导入</source>
        <translation>More than %1 contour segments; the remaining entities were not imported</translation>
    </message>
    <message>
        <source>图元数量超过上限 %1，其余图元未导入</source>
        <translation>More than %1 entities; the rest were not imported</translation>
    </message>
    <message>
        <source>样条曲线的计算量超过上限 %1 步，其余样条曲线未导入</source>
        <translation>Spline work exceeds %1 steps; the remaining splines were not imported</translation>
    </message>
    <message>
        <source>样条曲线无法转换，已跳过：%1</source>
        <translation>A spline could not be converted and was skipped: %1</translation>
    </message>
    <message>
        <source>块嵌套超过上限 %1 层，深层块未导入</source>
        <translation>Blocks nested deeper than %1 levels were not imported</translation>
    </message>
    <message>
        <source>块引用了自身，未导入：%1</source>
        <translation>A block refers to itself and was not imported: %1</translation>
    </message>
    <message>
        <source>阵列插入的副本数量超过上限 %1，未导入：%2</source>
        <translation>An array insert has more than %1 copies and was not imported: %2</translation>
    </message>
    <message>
        <source>图层数量超过上限，%1 个图元放在不切割的图层 0</source>
        <translation>Too many layers; %1 entities were put on layer 0, which is not cut</translation>
    </message>
    <message>
        <source>%1 个图元换算为毫米后超出坐标范围，未导入</source>
        <translation>%1 entities would lie outside the coordinate range in millimetres and were not imported</translation>
    </message>
</context>
<context>
    <name>KEntitySplit</name>
    <message>
        <source>折断交叉图形 </source>
        <translation>Split crossings </translation>
    </message>
</context>
<context>
    <name>KFlyCut</name>
    <message>
        <source>飞切过切距离设置错误</source>
        <translation>Invalid fly-cut over-cut distance</translation>
    </message>
    <message>
        <source>快速飞切计算错误</source>
        <translation>Fast fly-cut calculation failed</translation>
    </message>
    <message>
        <source>改用曲线连接</source>
        <translation>Joined with a curve instead</translation>
    </message>
</context>
<context>
    <name>KIOConfiger</name>
    <message>
        <source>16位拓展卡</source>
        <translation>16-bit extension card</translation>
    </message>
    <message>
        <source>该扩展IO或其后的扩展IO上的IO正在使用，请先取消再删除：</source>
        <translation>An IO of this extension card or of a later one is in use; release it before deleting: </translation>
    </message>
</context>
<context>
    <name>KIOLinks</name>
    <message>
        <source>Varnex</source>
        <translation>Varnex</translation>
    </message>
</context>
<context>
    <name>KIOManager</name>
    <message>
        <source>急停输入</source>
        <translation>Emergency stop input</translation>
    </message>
    <message>
        <source>光栅输入</source>
        <translation>Light curtain input</translation>
    </message>
    <message>
        <source>空气压力报警输入</source>
        <translation>Air pressure alarm input</translation>
    </message>
    <message>
        <source>氧气压力报警输入</source>
        <translation>Oxygen pressure alarm input</translation>
    </message>
    <message>
        <source>氮气压力报警输入</source>
        <translation>Nitrogen pressure alarm input</translation>
    </message>
    <message>
        <source>高压空气报警输入</source>
        <translation>High-pressure air alarm input</translation>
    </message>
    <message>
        <source>高压氧气报警输入</source>
        <translation>High-pressure oxygen alarm input</translation>
    </message>
    <message>
        <source>高压氮气报警输入</source>
        <translation>High-pressure nitrogen alarm input</translation>
    </message>
    <message>
        <source>低压报警输入</source>
        <translation>Low-pressure alarm input</translation>
    </message>
    <message>
        <source>高压报警输入</source>
        <translation>High-pressure alarm input</translation>
    </message>
    <message>
        <source>气体报警输入</source>
        <translation>Gas alarm input</translation>
    </message>
    <message>
        <source>平台A上料完成</source>
        <translation>Platform A loaded</translation>
    </message>
    <message>
        <source>平台A下料完成</source>
        <translation>Platform A unloaded</translation>
    </message>
    <message>
        <source>平台B上料完成</source>
        <translation>Platform B loaded</translation>
    </message>
    <message>
        <source>平台B下料完成</source>
        <translation>Platform B unloaded</translation>
    </message>
    <message>
        <source>激光使能输出</source>
        <translation>Laser enable output</translation>
    </message>
    <message>
        <source>红光输出</source>
        <translation>Red light output</translation>
    </message>
    <message>
        <source>空气输出</source>
        <translation>Air output</translation>
    </message>
    <message>
        <source>氧气输出</source>
        <translation>Oxygen output</translation>
    </message>
    <message>
        <source>氮气输出</source>
        <translation>Nitrogen output</translation>
    </message>
    <message>
        <source>高压空气输出</source>
        <translation>High-pressure air output</translation>
    </message>
    <message>
        <source>高压氧气输出</source>
        <translation>High-pressure oxygen output</translation>
    </message>
    <message>
        <source>高压氮气输出</source>
        <translation>High-pressure nitrogen output</translation>
    </message>
    <message>
        <source>低压气输出</source>
        <translation>Low-pressure gas output</translation>
    </message>
    <message>
        <source>高压气输出</source>
        <translation>High-pressure gas output</translation>
    </message>
    <message>
        <source>气体总阀输出</source>
        <translation>Main gas valve output</translation>
    </message>
    <message>
        <source>运行指示输出</source>
        <translation>Running indicator output</translation>
    </message>
    <message>
        <source>就绪指示输出</source>
        <translation>Ready indicator output</translation>
    </message>
    <message>
        <source>报警铃输出</source>
        <translation>Alarm bell output</translation>
    </message>
    <message>
        <source>报警灯输出</source>
        <translation>Alarm light output</translation>
    </message>
    <message>
        <source>红光指示输出</source>
        <translation>Red light indicator output</translation>
    </message>
    <message>
        <source>激光指示输出</source>
        <translation>Laser indicator output</translation>
    </message>
    <message>
        <source>心跳输出</source>
        <translation>Heartbeat output</translation>
    </message>
    <message>
        <source>润滑输出</source>
        <translation>Lubrication output</translation>
    </message>
    <message>
        <source>多文件加工完成输出</source>
        <translation>Multi-file done output</translation>
    </message>
    <message>
        <source>输入口</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>输出口</source>
        <translation>Output</translation>
    </message>
</context>
<context>
    <name>KLogInformationModel</name>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>日志文件 (*.log);;所有文件 (*)</source>
        <translation>Log files (*.log);;All files (*)</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>无法打开文件进行写入</source>
        <translation>Cannot open the file for writing</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
</context>
<context>
    <name>KLogRecord</name>
    <message>
        <source>日志数据库打开失败.</source>
        <translation>Could not open the log database.</translation>
    </message>
    <message>
        <source>日志数据库写入失败，日志改为输出到标准错误。</source>
        <translation>Could not write to the log database; the log goes to standard error instead.</translation>
    </message>
</context>
<context>
    <name>KMccAxisSearchHome</name>
    <message>
        <source>回退距离或速度无效</source>
        <translation>Invalid back-off distance or speed</translation>
    </message>
</context>
<context>
    <name>KMutiFileConfig</name>
    <message>
        <source>未启用多文件，io无效</source>
        <translation>Multi-file is off; the input has no effect</translation>
    </message>
    <message>
        <source>多文件失败：文件路径未空</source>
        <translation>Multi-file failed: no file path</translation>
    </message>
    <message>
        <source>多文件失败：文件不存在</source>
        <translation>Multi-file failed: the file does not exist</translation>
    </message>
    <message>
        <source>多文件失败：文件打开失败</source>
        <translation>Multi-file failed: the file could not be opened</translation>
    </message>
</context>
<context>
    <name>KNestManager</name>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
</context>
<context>
    <name>KNestModel</name>
    <message>
        <source>排样：未选择排样图形</source>
        <translation>Nesting: no shapes selected for nesting</translation>
    </message>
</context>
<context>
    <name>KNestProcess</name>
    <message>
        <source>排样：数据为空，无法测试</source>
        <translation>Nesting: no data, nothing to test</translation>
    </message>
    <message>
        <source>排样：间距无效</source>
        <translation>Nesting: invalid spacing</translation>
    </message>
    <message>
        <source>板材或零件为空，请检查数量是否正常</source>
        <translation>No sheets or no parts; check the quantities</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>排样：继续时停止</source>
        <translation>Nesting: stopped while continuing</translation>
    </message>
</context>
<context>
    <name>KNetAdapterService</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>网卡地址未设置：%1</source>
        <translation>The network adapter address was not set: %1</translation>
    </message>
</context>
<context>
    <name>KProcessParameter</name>
    <message>
        <source>层号 %1 不在 0 到 19 之间</source>
        <translation>Layer %1 is not between 0 and 19</translation>
    </message>
    <message>
        <source>无法打开文件 %1：%2</source>
        <translation>Cannot open file %1: %2</translation>
    </message>
    <message>
        <source>文件 %1 过大，不是工艺参数文件</source>
        <translation>File %1 is too large to be a process-parameter file</translation>
    </message>
    <message>
        <source>文件 %1 无法解析（位置 %2）：%3</source>
        <translation>File %1 cannot be parsed (at %2): %3</translation>
    </message>
    <message>
        <source>文件 %1 不是工艺参数文件</source>
        <translation>File %1 is not a process-parameter file</translation>
    </message>
    <message>
        <source>导出工艺参数</source>
        <translation>Export process parameters</translation>
    </message>
    <message>
        <source>工艺参数未能保存到 %1：%2</source>
        <translation>The process parameters could not be saved to %1: %2</translation>
    </message>
    <message>
        <source>导入工艺参数</source>
        <translation>Import process parameters</translation>
    </message>
    <message>
        <source>以下数值无效或超出范围，未导入：%1</source>
        <translation>These values are invalid or out of range and were not imported: %1</translation>
    </message>
</context>
<context>
    <name>KShownText</name>
    <message>
        <source>系统内置PLC</source>
        <translation>Built-in PLC</translation>
    </message>
    <message>
        <source>拓展PLC %1</source>
        <translation>Extension PLC %1</translation>
    </message>
    <message>
        <source>loadSetup时，VxVision.json打开失败</source>
        <translation>VxVision.json could not be opened while loading the vision setup</translation>
    </message>
    <message>
        <source>加载MVCameraControl.dll失败</source>
        <translation>The camera library MVCameraControl could not be loaded</translation>
    </message>
    <message>
        <source>加载相机库</source>
        <translation>Camera library loaded</translation>
    </message>
    <message>
        <source>激光器无应答</source>
        <translation>the laser does not answer</translation>
    </message>
    <message>
        <source>激光器应答无效</source>
        <translation>the laser's answer is invalid</translation>
    </message>
    <message>
        <source>无法写入串口</source>
        <translation>cannot write to the serial port</translation>
    </message>
    <message>
        <source>串口读取失败</source>
        <translation>reading the serial port failed</translation>
    </message>
    <message>
        <source>无动作</source>
        <translation>No action</translation>
    </message>
    <message>
        <source>激光切割系统</source>
        <translation>Laser cutting system</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>示例路1号</source>
        <translation>1 Example Road</translation>
    </message>
    <message>
        <source>销售及技术支持电话</source>
        <translation>Sales and support phone</translation>
    </message>
    <message>
        <source>%1: 该命令尚未提供</source>
        <translation>%1: this command is not available yet</translation>
    </message>
    <message>
        <source>所选图形数量不为1！</source>
        <translation>Select exactly one shape!</translation>
    </message>
    <message>
        <source>曲线文件过大，未读取: %1</source>
        <translation>Curve file too large, not read: %1</translation>
    </message>
    <message>
        <source>曲线文件 %1 中的曲线未读取: %2</source>
        <translation>Curves of the curve file %1 not read: %2</translation>
    </message>
    <message>
        <source>曲线文件保存失败: %1 %2</source>
        <translation>Curve file not saved: %1 %2</translation>
    </message>
    <message>
        <source>loadOneLayerCurse: 图层%1不存在</source>
        <translation>loadOneLayerCurse: layer %1 does not exist</translation>
    </message>
    <message>
        <source>saveOneLayerCurse: 图层%1不存在</source>
        <translation>saveOneLayerCurse: layer %1 does not exist</translation>
    </message>
    <message>
        <source>选择小于%1</source>
        <translation>Select smaller than %1</translation>
    </message>
    <message>
        <source>当前半径为 %1 ，该图形半径为 %2 ，图形宽度与指定半径不一致，需要修复</source>
        <translation>The current radius is %1, this shape's radius is %2: the shape's width does not match the given radius and needs repair</translation>
    </message>
    <message>
        <source>引线检查</source>
        <translation>Lead check</translation>
    </message>
    <message>
        <source>引线检查中，请稍等</source>
        <translation>Checking leads, please wait</translation>
    </message>
    <message>
        <source>引线修复中，请稍等</source>
        <translation>Repairing leads, please wait</translation>
    </message>
    <message>
        <source>回零限位方向类型%1无效，请检查</source>
        <translation>Homing limit direction type %1 is invalid, please check</translation>
    </message>
    <message>
        <source>配置工具板卡同步失败：轴号错误，未写入板卡</source>
        <translation>Configuration tool card sync failed: wrong axis number, nothing written to the card</translation>
    </message>
    <message>
        <source>配置工具板卡同步失败：板卡未接受 %1</source>
        <translation>Configuration tool card sync failed: the card did not accept %1</translation>
    </message>
    <message>
        <source>配置工具板卡同步成功</source>
        <translation>Configuration tool card sync done</translation>
    </message>
    <message>
        <source>软限位设置失败：X或Y轴细分无效</source>
        <translation>Soft limits not set: invalid X or Y axis resolution</translation>
    </message>
    <message>
        <source>软限位设置失败：板卡未接受 %1</source>
        <translation>Soft limits not set: the card did not accept %1</translation>
    </message>
    <message>
        <source>网络名称:</source>
        <translation>Network name:</translation>
    </message>
    <message>
        <source>网卡mac:</source>
        <translation>Adapter MAC:</translation>
    </message>
    <message>
        <source>网络ip:</source>
        <translation>Network IP:</translation>
    </message>
    <message>
        <source>子网掩码:</source>
        <translation>Subnet mask:</translation>
    </message>
    <message>
        <source>请先将板卡与调高器网线拔出，点击Ok将开始设置</source>
        <translation>First unplug the network cables of the card and the height controller; click Ok to start the setting</translation>
    </message>
    <message>
        <source>调高器显示程序不存在：%1</source>
        <translation>The height controller display program does not exist: %1</translation>
    </message>
    <message>
        <source>调高器显示程序无法启动：%1</source>
        <translation>The height controller display program cannot start: %1</translation>
    </message>
    <message>
        <source>切割段计算时间：</source>
        <translation>Cut segment computing time:</translation>
    </message>
    <message>
        <source>取消清空</source>
        <translation>Clearing cancelled</translation>
    </message>
    <message>
        <source>清空机械零点失败：板卡未接受 %1</source>
        <translation>Machine zero not cleared: the card did not accept %1</translation>
    </message>
    <message>
        <source>严重警告：您清空了机械零点</source>
        <translation>Serious warning: you cleared the machine zero</translation>
    </message>
    <message>
        <source>严重警告：您清空了程序零点</source>
        <translation>Serious warning: you cleared the program zero</translation>
    </message>
    <message>
        <source>正在进行中，请稍等</source>
        <translation>In progress, please wait</translation>
    </message>
    <message>
        <source>请重新打开软件！以完成语言切换。</source>
        <translation>Please reopen the software! To complete the language switch.</translation>
    </message>
    <message>
        <source>Varnex.db 不可用，平台配置未加载</source>
        <translation>Varnex.db is not available, the platform configuration was not loaded</translation>
    </message>
    <message>
        <source>配置文件已损坏，无法读取，备份失败！
是否使用默认配置重新创建配置文件？(取消将退出软件)</source>
        <translation>The configuration file is damaged and cannot be read, and the backup failed!
Create the configuration file again from the defaults? (Cancel quits the software)</translation>
    </message>
    <message>
        <source>配置文件已损坏，无法读取，已备份到:
%1
是否使用默认配置重新创建配置文件？(取消将退出软件)</source>
        <translation>The configuration file is damaged and cannot be read; it was backed up to:
%1
Create the configuration file again from the defaults? (Cancel quits the software)</translation>
    </message>
    <message>
        <source>平台配置加载时:</source>
        <translation>While loading the platform configuration:</translation>
    </message>
    <message>
        <source>平台配置中有%1处内容未被采用，相应设置保持原值，详情见运行日志。</source>
        <translation>%1 entries of the platform configuration were not taken; those settings keep their values, see the run log for details.</translation>
    </message>
    <message>
        <source>平台配置未保存: 配置未成功加载</source>
        <translation>Platform configuration not saved: the configuration was not loaded</translation>
    </message>
    <message>
        <source>切管配置不允许导入平板机!</source>
        <translation>A tube configuration cannot be imported into a sheet machine!</translation>
    </message>
    <message>
        <source>平板配置不允许导入切管机!</source>
        <translation>A sheet configuration cannot be imported into a tube machine!</translation>
    </message>
    <message>
        <source>网卡&quot;%1&quot;不存在</source>
        <translation>Network adapter &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>地址%1或掩码%2不是有效的IPv4地址</source>
        <translation>Address %1 or mask %2 is not a valid IPv4 address</translation>
    </message>
    <message>
        <source>网卡地址未设置:</source>
        <translation>Adapter address not set:</translation>
    </message>
    <message>
        <source>将把网卡&quot;%1&quot;设置为静态地址 %2，子网掩码 %3。
确定设置吗？</source>
        <translation>The network adapter &quot;%1&quot; will get the static address %2, subnet mask %3.
Set it?</translation>
    </message>
    <message>
        <source>网卡地址设置(未执行):</source>
        <translation>Adapter address setting (not run):</translation>
    </message>
    <message>
        <source>停止信号：作业 %1 ms 内未结束</source>
        <translation>Stop signal: the job did not end within %1 ms</translation>
    </message>
    <message>
        <source>板卡未连接,部分版本信息获取失败...</source>
        <translation>The card is not connected, some version information is missing...</translation>
    </message>
    <message>
        <source>独立调高器未连接,调高器信息获取失败...</source>
        <translation>The separate height controller is not connected, its information is missing...</translation>
    </message>
    <message>
        <source>您已开启Varnex，请勿重复开启</source>
        <translation>Varnex is already running, do not start it twice</translation>
    </message>
    <message>
        <source>无法创建单实例锁，Varnex不能启动：%1</source>
        <translation>Cannot create the single-instance lock, Varnex cannot start: %1</translation>
    </message>
    <message>
        <source>程序退出时</source>
        <translation>On program exit</translation>
    </message>
    <message>
        <source>关气超时，%1 ms 内未完成</source>
        <translation>Gas off timed out, not done within %1 ms</translation>
    </message>
    <message>
        <source>冷却点位置无效, 已忽略:</source>
        <translation>Invalid cooling point position, ignored:</translation>
    </message>
    <message>
        <source>微连位置无效, 已忽略:</source>
        <translation>Invalid micro-joint position, ignored:</translation>
    </message>
    <message>
        <source>补偿结果不连续, 已舍弃</source>
        <translation>Compensation result not continuous, dropped</translation>
    </message>
    <message>
        <source>补偿失败</source>
        <translation>Compensation failed</translation>
    </message>
    <message>
        <source>补偿失败: 坐标无效</source>
        <translation>Compensation failed: invalid coordinates</translation>
    </message>
    <message>
        <source>补偿失败:</source>
        <translation>Compensation failed:</translation>
    </message>
    <message>
        <source>补偿失败: 补偿值无效</source>
        <translation>Compensation failed: invalid compensation value</translation>
    </message>
    <message>
        <source>多圈切割圈数过大, 已限制为</source>
        <translation>Too many rounds for multi-round cutting, limited to</translation>
    </message>
    <message>
        <source>(给定</source>
        <translation>(given</translation>
    </message>
    <message>
        <source>环切参数无效, 未加环:</source>
        <translation>Invalid ring-cut parameters, no ring added:</translation>
    </message>
    <message>
        <source>起点不在轮廓上, 已忽略: 边</source>
        <translation>Start point not on the contour, ignored: edge</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>position</translation>
    </message>
    <message>
        <source>边数</source>
        <translation>edge count</translation>
    </message>
    <message>
        <source>边工艺超出轮廓, 已忽略: 边</source>
        <translation>Edge craft beyond the contour, ignored: edge</translation>
    </message>
    <message>
        <source>微连</source>
        <translation>Micro-joint</translation>
    </message>
    <message>
        <source>冷却点</source>
        <translation>Cooling point</translation>
    </message>
    <message>
        <source>缩短的微连</source>
        <translation>Shortened micro-joint</translation>
    </message>
    <message>
        <source>无效引线序号已忽略:</source>
        <translation>Invalid lead number ignored:</translation>
    </message>
    <message>
        <source>边工艺的边序号不在轮廓上, 已跳过:</source>
        <translation>Edge number of the edge craft not on the contour, skipped:</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>设定的加工次数已达到</source>
        <translation>The set number of runs is reached</translation>
    </message>
    <message>
        <source>正在加工中，忽略命令: %1</source>
        <translation>Job running, command ignored: %1</translation>
    </message>
    <message>
        <source>调高器未连接，不允许加工!</source>
        <translation>Height controller not connected, cutting not allowed!</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>断点定位</source>
        <translation>Locate breakpoint</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>空走</source>
        <translation>Dry run</translation>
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
        <source>板卡没有连接，请检查！</source>
        <translation>The card is not connected, please check!</translation>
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
        <source>继续错误</source>
        <translation>Continue failed</translation>
    </message>
    <message>
        <source>返回运动进行中</source>
        <translation>Return move in progress</translation>
    </message>
    <message>
        <source>请确认Vx-RYN-210下方有板且能跟随,确认开始标定？</source>
        <translation>Make sure there is a sheet under the Vx-RYN-210 and it can follow. Start the calibration?</translation>
    </message>
    <message>
        <source>开始标定</source>
        <translation>Calibration started</translation>
    </message>
    <message>
        <source>跟随超时...</source>
        <translation>Following timed out...</translation>
    </message>
    <message>
        <source>一键电容标定完成</source>
        <translation>One-key capacitance calibration done</translation>
    </message>
    <message>
        <source>一键电容标定未完成</source>
        <translation>One-key capacitance calibration not completed</translation>
    </message>
    <message>
        <source>未回原点报警</source>
        <translation>Not homed alarm</translation>
    </message>
    <message>
        <source>回零开始</source>
        <translation>Homing started</translation>
    </message>
    <message>
        <source>回零成功结束</source>
        <translation>Homing ended successfully</translation>
    </message>
    <message>
        <source>回零中止结束</source>
        <translation>Homing ended, aborted</translation>
    </message>
    <message>
        <source>X轴回原点不可用</source>
        <translation>X axis homing not available</translation>
    </message>
    <message>
        <source>Y轴回原点不可用</source>
        <translation>Y axis homing not available</translation>
    </message>
    <message>
        <source>Z轴回原点不可用</source>
        <translation>Z axis homing not available</translation>
    </message>
    <message>
        <source>存在报警，X轴无法移动</source>
        <translation>Alarm standing, the X axis cannot move</translation>
    </message>
    <message>
        <source>存在报警，Y轴无法移动</source>
        <translation>Alarm standing, the Y axis cannot move</translation>
    </message>
    <message>
        <source>存在报警，调高器无法移动</source>
        <translation>Alarm standing, the height controller cannot move</translation>
    </message>
    <message>
        <source>轴%1到位等待结束</source>
        <translation>Axis %1 in-position wait ended</translation>
    </message>
    <message>
        <source>视觉偏移：</source>
        <translation>Vision offset:</translation>
    </message>
    <message>
        <source>视觉旋转角度：</source>
        <translation>Vision rotation angle:</translation>
    </message>
    <message>
        <source>视觉旋转点：</source>
        <translation>Vision rotation point:</translation>
    </message>
    <message>
        <source>切割前</source>
        <translation>Before cutting</translation>
    </message>
    <message>
        <source>电机缓冲停止：执行指令时停止</source>
        <translation>Motor buffer stopped: stopped while running commands</translation>
    </message>
    <message>
        <source>等待时停止</source>
        <translation>Stopped while waiting</translation>
    </message>
    <message>
        <source>等待时间无效: %1 ms</source>
        <translation>Invalid wait time: %1 ms</translation>
    </message>
    <message>
        <source>切割流程进入</source>
        <translation>Cutting process entry</translation>
    </message>
    <message>
        <source>切割流程退出</source>
        <translation>Cutting process exit</translation>
    </message>
    <message>
        <source>没有可供加工的指令,请检查是否存在加工图形,或选择了只加工选中图形</source>
        <translation>Nothing to cut: check that there are shapes to cut, or whether only the selected shapes are to be cut</translation>
    </message>
    <message>
        <source>切割停止</source>
        <translation>Cutting stopped</translation>
    </message>
    <message>
        <source>初始化切割数据失败</source>
        <translation>Cut data could not be prepared</translation>
    </message>
    <message>
        <source>文件开始</source>
        <translation>File start</translation>
    </message>
    <message>
        <source>文件结束（回零前）</source>
        <translation>File end (before homing)</translation>
    </message>
    <message>
        <source>文件结束并回零后</source>
        <translation>File end and after homing</translation>
    </message>
    <message>
        <source>蛙跳</source>
        <translation>leapfrog</translation>
    </message>
    <message>
        <source>不蛙跳</source>
        <translation>no leapfrog</translation>
    </message>
    <message>
        <source>穿孔</source>
        <translation>pierce</translation>
    </message>
    <message>
        <source>不穿孔</source>
        <translation>no piercing</translation>
    </message>
    <message>
        <source>立方体面X轴定位失败</source>
        <translation>Cube face X axis positioning failed</translation>
    </message>
    <message>
        <source>立方体面X轴定位时停止</source>
        <translation>Stopped during cube face X axis positioning</translation>
    </message>
    <message>
        <source>W轴回中心失败</source>
        <translation>W axis return to centre failed</translation>
    </message>
    <message>
        <source>W轴回中心时停止</source>
        <translation>Stopped during the W axis return to centre</translation>
    </message>
    <message>
        <source>空移目标无效</source>
        <translation>Invalid rapid move target</translation>
    </message>
    <message>
        <source>空移前</source>
        <translation>Before rapid move</translation>
    </message>
    <message>
        <source>[空移中 蛙跳中]</source>
        <translation>[rapid move, leapfrog]</translation>
    </message>
    <message>
        <source>切割停止：空移等待到位时停止</source>
        <translation>Cutting stopped: stopped while waiting for the rapid move to arrive</translation>
    </message>
    <message>
        <source>[空移中 不蛙跳直接到位]</source>
        <translation>[rapid move, straight to position without leapfrog]</translation>
    </message>
    <message>
        <source>[不跟随只定高时 空移中 不蛙跳直接到位]</source>
        <translation>[fixed height without following, rapid move, straight to position without leapfrog]</translation>
    </message>
    <message>
        <source>断点位置无效</source>
        <translation>Invalid breakpoint position</translation>
    </message>
    <message>
        <source>断点继续到末尾</source>
        <translation>Breakpoint continue reached the end</translation>
    </message>
    <message>
        <source>断点继续 错误</source>
        <translation>Breakpoint continue failed</translation>
    </message>
    <message>
        <source>[断点继续]</source>
        <translation>[breakpoint continue]</translation>
    </message>
    <message>
        <source>起始</source>
        <translation>start</translation>
    </message>
    <message>
        <source>最后</source>
        <translation>last</translation>
    </message>
    <message>
        <source>断点错误，自动进入下一个图形</source>
        <translation>Breakpoint error, going on with the next shape</translation>
    </message>
    <message>
        <source>断点定位 未计算完成</source>
        <translation>Breakpoint location: computing not finished</translation>
    </message>
    <message>
        <source>断点定位到末尾</source>
        <translation>Breakpoint located at the end</translation>
    </message>
    <message>
        <source>集中穿孔后退未知错误：未计算完成</source>
        <translation>Grouped piercing back, unknown error: computing not finished</translation>
    </message>
    <message>
        <source>断点后退 到最后</source>
        <translation>Breakpoint back to the last</translation>
    </message>
    <message>
        <source>集中穿孔未知错误：后退时计算失误</source>
        <translation>Grouped piercing, unknown error: computing failed while going back</translation>
    </message>
    <message>
        <source>集中穿孔前进未知错误：未计算完成</source>
        <translation>Grouped piercing forward, unknown error: computing not finished</translation>
    </message>
    <message>
        <source>集中穿孔未知错误：前进时计算失误</source>
        <translation>Grouped piercing, unknown error: computing failed while going forward</translation>
    </message>
    <message>
        <source>断点前进</source>
        <translation>Breakpoint forward</translation>
    </message>
    <message>
        <source>断点后退</source>
        <translation>Breakpoint back</translation>
    </message>
    <message>
        <source>到最后</source>
        <translation>to the last</translation>
    </message>
    <message>
        <source>正在计算</source>
        <translation>Computing</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>走边框超过切割范围</source>
        <translation>The border run exceeds the cutting range</translation>
    </message>
    <message>
        <source>模拟时停止</source>
        <translation>Stopped while simulating</translation>
    </message>
    <message>
        <source>走边框计算时间：</source>
        <translation>Border run computing time:</translation>
    </message>
    <message>
        <source>脚本sMoveTo中断</source>
        <translation>Script sMoveTo interrupted</translation>
    </message>
    <message>
        <source>电机干涉测试参数无效</source>
        <translation>Invalid motor interference test parameters</translation>
    </message>
    <message>
        <source>电机干涉测试：运动指令被拒绝</source>
        <translation>Motor interference test: the move command was refused</translation>
    </message>
    <message>
        <source>电机干涉测试：轴未到位</source>
        <translation>Motor interference test: axis not in position</translation>
    </message>
    <message>
        <source>焦点测试参数无效</source>
        <translation>Invalid focus test parameters</translation>
    </message>
    <message>
        <source>焦点测试超过切割范围</source>
        <translation>The focus test exceeds the cutting range</translation>
    </message>
    <message>
        <source>球杆仪测试：等待继续指令超时</source>
        <translation>Ball-bar test: waiting for the continue command timed out</translation>
    </message>
    <message>
        <source>球杆仪测试参数无效</source>
        <translation>Invalid ball-bar test parameters</translation>
    </message>
    <message>
        <source>寻边失败：调高器未启用</source>
        <translation>Edge finding failed: height controller not enabled</translation>
    </message>
    <message>
        <source>寻边失败：板材尺寸无效</source>
        <translation>Edge finding failed: invalid sheet size</translation>
    </message>
    <message>
        <source>第一次寻边</source>
        <translation>First edge search</translation>
    </message>
    <message>
        <source>第二次寻边</source>
        <translation>Second edge search</translation>
    </message>
    <message>
        <source>第三次寻边</source>
        <translation>Third edge search</translation>
    </message>
    <message>
        <source>第四次寻边</source>
        <translation>Fourth edge search</translation>
    </message>
    <message>
        <source>寻边失败：寻边点重合</source>
        <translation>Edge finding failed: the search points coincide</translation>
    </message>
    <message>
        <source>寻边功能开启</source>
        <translation>Edge finding on</translation>
    </message>
    <message>
        <source>寻边失败：寻边未能正常开启</source>
        <translation>Edge finding failed: edge finding did not start</translation>
    </message>
    <message>
        <source>寻边功能等待到达版面</source>
        <translation>Edge finding waits to reach the sheet</translation>
    </message>
    <message>
        <source>寻边失败：等待到达板面超时</source>
        <translation>Edge finding failed: reaching the sheet timed out</translation>
    </message>
    <message>
        <source>寻边失败：z轴超行程报警</source>
        <translation>Edge finding failed: Z axis over-travel alarm</translation>
    </message>
    <message>
        <source>寻边失败：行程内未找到板材边缘</source>
        <translation>Edge finding failed: no sheet edge within the travel</translation>
    </message>
    <message>
        <source>寻边失败：寻边超时</source>
        <translation>Edge finding failed: timed out</translation>
    </message>
    <message>
        <source>分析采集数据中</source>
        <translation>Analysing the sampled data</translation>
    </message>
    <message>
        <source>采集数据空</source>
        <translation>No sampled data</translation>
    </message>
    <message>
        <source>相机偏移无效</source>
        <translation>Invalid camera offset</translation>
    </message>
    <message>
        <source>设置气压时停止</source>
        <translation>Stopped while setting the gas pressure</translation>
    </message>
    <message>
        <source>设置占空比时停止</source>
        <translation>Stopped while setting the duty cycle</translation>
    </message>
    <message>
        <source>设置频率时停止</source>
        <translation>Stopped while setting the frequency</translation>
    </message>
    <message>
        <source>设置电压时停止</source>
        <translation>Stopped while setting the voltage</translation>
    </message>
    <message>
        <source>设置开关气时停止</source>
        <translation>Stopped while switching the gas</translation>
    </message>
    <message>
        <source>切割开气</source>
        <translation>Cutting gas on</translation>
    </message>
    <message>
        <source>开气失败：气体报警</source>
        <translation>Gas on failed: gas alarm</translation>
    </message>
    <message>
        <source>已达到切割次数</source>
        <translation>Number of cuts reached</translation>
    </message>
    <message>
        <source>起始参数设置</source>
        <translation>Start parameter setting</translation>
    </message>
    <message>
        <source>切割前设置参数</source>
        <translation>Parameters before cutting</translation>
    </message>
    <message>
        <source>切割后设置参数</source>
        <translation>Parameters after cutting</translation>
    </message>
    <message>
        <source>结束参数设置</source>
        <translation>End parameter setting</translation>
    </message>
    <message>
        <source>是否启用跟随时间:</source>
        <translation>Follow time enabled:</translation>
    </message>
    <message>
        <source>移动距离:</source>
        <translation>Move distance:</translation>
    </message>
    <message>
        <source>移动时间:</source>
        <translation>Move time:</translation>
    </message>
    <message>
        <source>穿孔前</source>
        <translation>Before piercing</translation>
    </message>
    <message>
        <source>%1级穿孔前</source>
        <translation>Before stage %1 piercing</translation>
    </message>
    <message>
        <source>调高器空移速度:</source>
        <translation>Height controller rapid speed:</translation>
    </message>
    <message>
        <source>%1级停光吹气</source>
        <translation>Stage %1 laser-off blowing</translation>
    </message>
    <message>
        <source>指令发送异常</source>
        <translation>Command sending failed</translation>
    </message>
    <message>
        <source>调高器</source>
        <translation>Height controller</translation>
    </message>
    <message>
        <source>Y轴存在报警，无法移动</source>
        <translation>Y axis alarm standing, cannot move</translation>
    </message>
    <message>
        <source>X轴存在报警，无法移动</source>
        <translation>X axis alarm standing, cannot move</translation>
    </message>
    <message>
        <source>手持盒命令：步进 + %1   步进长度:%2</source>
        <translation>Handwheel command: step + %1   step length:%2</translation>
    </message>
    <message>
        <source>手持盒命令：%1</source>
        <translation>Handwheel command: %1</translation>
    </message>
    <message>
        <source>手动寻边——定位点1</source>
        <translation>manual edge finding, point 1</translation>
    </message>
    <message>
        <source>手动寻边——定位点2</source>
        <translation>manual edge finding, point 2</translation>
    </message>
    <message>
        <source>ad依次输出：</source>
        <translation>AD outputs in turn:</translation>
    </message>
    <message>
        <source>氧气报警，开气失败</source>
        <translation>Oxygen alarm, gas on failed</translation>
    </message>
    <message>
        <source>氧气当前电压：</source>
        <translation>Oxygen voltage now:</translation>
    </message>
    <message>
        <source>氮气报警，开气失败</source>
        <translation>Nitrogen alarm, gas on failed</translation>
    </message>
    <message>
        <source>氮气当前电压：</source>
        <translation>Nitrogen voltage now:</translation>
    </message>
    <message>
        <source>空气报警，开气失败</source>
        <translation>Air alarm, gas on failed</translation>
    </message>
    <message>
        <source>空气当前电压：</source>
        <translation>Air voltage now:</translation>
    </message>
    <message>
        <source>高压氧气报警，开气失败</source>
        <translation>High-pressure oxygen alarm, gas on failed</translation>
    </message>
    <message>
        <source>高压氮气报警，开气失败</source>
        <translation>High-pressure nitrogen alarm, gas on failed</translation>
    </message>
    <message>
        <source>高压空气报警，开气失败</source>
        <translation>High-pressure air alarm, gas on failed</translation>
    </message>
    <message>
        <source>换气错误</source>
        <translation>Gas change failed</translation>
    </message>
    <message>
        <source>执行IO开气</source>
        <translation>Gas on through IO</translation>
    </message>
    <message>
        <source>开气电压:</source>
        <translation>Gas on voltage:</translation>
    </message>
    <message>
        <source>开气电压无效，开气失败</source>
        <translation>Invalid gas on voltage, gas on failed</translation>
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
        <source>低压气</source>
        <translation>Low-pressure gas</translation>
    </message>
    <message>
        <source>开气失败</source>
        <translation>Gas on failed</translation>
    </message>
    <message>
        <source>等待气体操作超时</source>
        <translation>Waiting for the gas timed out</translation>
    </message>
    <message>
        <source>气体矫正参数保存失败：</source>
        <translation>Gas correction parameters not saved:</translation>
    </message>
    <message>
        <source>多文件加工</source>
        <translation>Multi-file processing</translation>
    </message>
    <message>
        <source>泵过压报警触发!</source>
        <translation>Pump over-pressure alarm raised!</translation>
    </message>
    <message>
        <source>泵过压报警解除!</source>
        <translation>Pump over-pressure alarm cleared!</translation>
    </message>
    <message>
        <source>油位过低报警触发!</source>
        <translation>Low oil level alarm raised!</translation>
    </message>
    <message>
        <source>油位过低报警解除!</source>
        <translation>Low oil level alarm cleared!</translation>
    </message>
    <message>
        <source>调高器 getResponse 失败</source>
        <translation>Height controller getResponse failed</translation>
    </message>
    <message>
        <source>调高器网络断开，请点击系统重连</source>
        <translation>Height controller network lost, please click system reconnect</translation>
    </message>
    <message>
        <source>调高器连接失败</source>
        <translation>Height controller connection failed</translation>
    </message>
    <message>
        <source>接收数据有误</source>
        <translation>Received data is wrong</translation>
    </message>
    <message>
        <source>获取报警信息尺寸失效</source>
        <translation>Alarm information has the wrong size</translation>
    </message>
    <message>
        <source>调高器参数无效，未发送</source>
        <translation>Invalid height controller parameters, not sent</translation>
    </message>
    <message>
        <source>调高器等待超时</source>
        <translation>Height controller wait timed out</translation>
    </message>
    <message>
        <source>调高器等待时停止</source>
        <translation>Stopped while waiting for the height controller</translation>
    </message>
    <message>
        <source>调高器未连接</source>
        <translation>Height controller not connected</translation>
    </message>
    <message>
        <source>调高器超行程报警</source>
        <translation>Height controller over-travel alarm</translation>
    </message>
    <message>
        <source>切割停止：跟随等待超时</source>
        <translation>Cutting stopped: waiting for following timed out</translation>
    </message>
    <message>
        <source>切割停止：跟随等待时停止</source>
        <translation>Cutting stopped: stopped while waiting for following</translation>
    </message>
    <message>
        <source>切割时调高器异常：正限位被异常触发，请检查熔渣或是否产生</source>
        <translation>Height controller fault while cutting: the positive limit was triggered, check for slag</translation>
    </message>
    <message>
        <source>切割时调高器异常：负限位被异常触发，请检查熔渣或是否产生</source>
        <translation>Height controller fault while cutting: the negative limit was triggered, check for slag</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>切割停止：关跟随等待到位超时</source>
        <translation>Cutting stopped: waiting for the head to arrive after follow off timed out</translation>
    </message>
    <message>
        <source>切割停止：空移等待到位超时</source>
        <translation>Cutting stopped: waiting for the rapid move to arrive timed out</translation>
    </message>
    <message>
        <source>切割停止：关跟随等待到位时停止</source>
        <translation>Cutting stopped: stopped while waiting for the head to arrive after follow off</translation>
    </message>
    <message>
        <source>输入：</source>
        <translation>Input:</translation>
    </message>
    <message>
        <source>该扩展IO或其后的扩展IO上的IO正在使用，请先取消再删除：</source>
        <translation>IO of this extension board or of a later one is in use; release it before deleting:</translation>
    </message>
    <message>
        <source>打开光闸失败</source>
        <translation>Opening the shutter failed</translation>
    </message>
    <message>
        <source>关闭光闸失败</source>
        <translation>Closing the shutter failed</translation>
    </message>
    <message>
        <source>QCW150 连接失败 %1</source>
        <translation>QCW150 connection failed %1</translation>
    </message>
    <message>
        <source>QCW150 连接成功 %1</source>
        <translation>QCW150 connected %1</translation>
    </message>
    <message>
        <source>QCW150 连接失败</source>
        <translation>QCW150 connection failed</translation>
    </message>
    <message>
        <source>QCW150 连接成功</source>
        <translation>QCW150 connected</translation>
    </message>
    <message>
        <source>关闭光闸失败，光闸可能仍然打开</source>
        <translation>Closing the shutter failed, the shutter may still be open</translation>
    </message>
    <message>
        <source>设置光闸时间为</source>
        <translation>Shutter setting took</translation>
    </message>
    <message>
        <source>设置光闸时间为%1</source>
        <translation>Shutter setting took %1</translation>
    </message>
    <message>
        <source>设置功率或频率失败</source>
        <translation>Setting the power or frequency failed</translation>
    </message>
    <message>
        <source>设置激光器功率频率占空比时间为</source>
        <translation>Laser power, frequency and duty setting took</translation>
    </message>
    <message>
        <source>设置激光器功率频率占空比时间为%1</source>
        <translation>Laser power, frequency and duty setting took %1</translation>
    </message>
    <message>
        <source>X轴正限位有效</source>
        <translation>X axis positive limit active</translation>
    </message>
    <message>
        <source>X轴负限位有效</source>
        <translation>X axis negative limit active</translation>
    </message>
    <message>
        <source>X轴伺服报警</source>
        <translation>X axis servo alarm</translation>
    </message>
    <message>
        <source>X轴未使能报警</source>
        <translation>X axis not enabled alarm</translation>
    </message>
    <message>
        <source>Y轴正限位有效</source>
        <translation>Y axis positive limit active</translation>
    </message>
    <message>
        <source>Y轴负限位有效</source>
        <translation>Y axis negative limit active</translation>
    </message>
    <message>
        <source>Y轴伺服报警</source>
        <translation>Y axis servo alarm</translation>
    </message>
    <message>
        <source>Y轴未使能报警</source>
        <translation>Y axis not enabled alarm</translation>
    </message>
    <message>
        <source>Y轴跟随误差报警</source>
        <translation>Y axis following error alarm</translation>
    </message>
    <message>
        <source>Y2轴正限位有效</source>
        <translation>Y2 axis positive limit active</translation>
    </message>
    <message>
        <source>Y2轴负限位有效</source>
        <translation>Y2 axis negative limit active</translation>
    </message>
    <message>
        <source>Y2轴伺服报警</source>
        <translation>Y2 axis servo alarm</translation>
    </message>
    <message>
        <source>Y2轴未使能报警</source>
        <translation>Y2 axis not enabled alarm</translation>
    </message>
    <message>
        <source>Y2轴跟随误差报警</source>
        <translation>Y2 axis following error alarm</translation>
    </message>
    <message>
        <source>Z轴正限位有效</source>
        <translation>Z axis positive limit active</translation>
    </message>
    <message>
        <source>Z轴负限位有效</source>
        <translation>Z axis negative limit active</translation>
    </message>
    <message>
        <source>Z轴伺服报警</source>
        <translation>Z axis servo alarm</translation>
    </message>
    <message>
        <source>Z轴未使能报警</source>
        <translation>Z axis not enabled alarm</translation>
    </message>
    <message>
        <source>W轴正限位有效</source>
        <translation>W axis positive limit active</translation>
    </message>
    <message>
        <source>W轴负限位有效</source>
        <translation>W axis negative limit active</translation>
    </message>
    <message>
        <source>W轴伺服报警</source>
        <translation>W axis servo alarm</translation>
    </message>
    <message>
        <source>W轴未使能报警</source>
        <translation>W axis not enabled alarm</translation>
    </message>
    <message>
        <source>调高器上限位有效</source>
        <translation>Height controller upper limit active</translation>
    </message>
    <message>
        <source>调高器下限位有效</source>
        <translation>Height controller lower limit active</translation>
    </message>
    <message>
        <source>调高器电容为零报警</source>
        <translation>Height controller zero capacitance alarm</translation>
    </message>
    <message>
        <source>调高器碰撞报警</source>
        <translation>Height controller collision alarm</translation>
    </message>
    <message>
        <source>调高器伺服报警</source>
        <translation>Height controller servo alarm</translation>
    </message>
    <message>
        <source>调高器未使能报警</source>
        <translation>Height controller not enabled alarm</translation>
    </message>
    <message>
        <source>调高器跟随误差错误</source>
        <translation>Height controller following error</translation>
    </message>
    <message>
        <source>调高器超出z轴行程</source>
        <translation>Height controller beyond the Z travel</translation>
    </message>
    <message>
        <source>调高器编码器异常动</source>
        <translation>Height controller encoder moved unexpectedly</translation>
    </message>
    <message>
        <source>调高器电容异常变大</source>
        <translation>Height controller capacitance rose abnormally</translation>
    </message>
    <message>
        <source>调高器超偏差报警</source>
        <translation>Height controller deviation alarm</translation>
    </message>
    <message>
        <source>调高器编码器报警</source>
        <translation>Height controller encoder alarm</translation>
    </message>
    <message>
        <source>调高器z轴坐标报警</source>
        <translation>Height controller Z coordinate alarm</translation>
    </message>
    <message>
        <source>调高器z轴超行程报警</source>
        <translation>Height controller Z over-travel alarm</translation>
    </message>
    <message>
        <source>调高器电容变小报警</source>
        <translation>Height controller capacitance drop alarm</translation>
    </message>
    <message>
        <source>调高器无电容报警</source>
        <translation>Height controller no capacitance alarm</translation>
    </message>
    <message>
        <source>调高器电容丢失报警</source>
        <translation>Height controller capacitance lost alarm</translation>
    </message>
    <message>
        <source>X轴第二平台正限位有效</source>
        <translation>X axis second platform positive limit active</translation>
    </message>
    <message>
        <source>X轴第二平台负限位有效</source>
        <translation>X axis second platform negative limit active</translation>
    </message>
    <message>
        <source>X轴第二平台伺服报警</source>
        <translation>X axis second platform servo alarm</translation>
    </message>
    <message>
        <source>Y轴第二平台正限位有效</source>
        <translation>Y axis second platform positive limit active</translation>
    </message>
    <message>
        <source>Y轴第二平台负限位有效</source>
        <translation>Y axis second platform negative limit active</translation>
    </message>
    <message>
        <source>Y轴第二平台伺服报警</source>
        <translation>Y axis second platform servo alarm</translation>
    </message>
    <message>
        <source>Y2轴第二平台正限位有效</source>
        <translation>Y2 axis second platform positive limit active</translation>
    </message>
    <message>
        <source>Y2轴第二平台负限位有效</source>
        <translation>Y2 axis second platform negative limit active</translation>
    </message>
    <message>
        <source>Y2轴第二平台伺服报警</source>
        <translation>Y2 axis second platform servo alarm</translation>
    </message>
    <message>
        <source>Z轴第二平台正限位有效</source>
        <translation>Z axis second platform positive limit active</translation>
    </message>
    <message>
        <source>Z轴第二平台负限位有效</source>
        <translation>Z axis second platform negative limit active</translation>
    </message>
    <message>
        <source>Z轴第二平台伺服报警</source>
        <translation>Z axis second platform servo alarm</translation>
    </message>
    <message>
        <source>板卡未连接</source>
        <translation>Card not connected</translation>
    </message>
    <message>
        <source>光栅报警</source>
        <translation>Light curtain alarm</translation>
    </message>
    <message>
        <source>当前存在报警，禁止切割！</source>
        <translation>An alarm stands, cutting is not allowed!</translation>
    </message>
    <message>
        <source>当前存在报警，禁止操作激光！</source>
        <translation>An alarm stands, the laser is not allowed!</translation>
    </message>
    <message>
        <source>当前存在报警，禁止跟随！</source>
        <translation>An alarm stands, following is not allowed!</translation>
    </message>
    <message>
        <source>当前存在报警，禁止回原点！</source>
        <translation>An alarm stands, homing is not allowed!</translation>
    </message>
    <message>
        <source>当前存在报警，禁止移动！</source>
        <translation>An alarm stands, moving is not allowed!</translation>
    </message>
    <message>
        <source>当前存在报警，禁止XJog运动</source>
        <translation>An alarm stands, X jog is not allowed</translation>
    </message>
    <message>
        <source>当前存在报警，禁止YJog运动</source>
        <translation>An alarm stands, Y jog is not allowed</translation>
    </message>
    <message>
        <source>伺服报警</source>
        <translation>servo alarm</translation>
    </message>
    <message>
        <source>未使能报警</source>
        <translation>not enabled alarm</translation>
    </message>
    <message>
        <source>跟随误差报警</source>
        <translation>following error alarm</translation>
    </message>
    <message>
        <source>X轴</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>Y轴</source>
        <translation>Y axis</translation>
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
        <source>X轴第二平台</source>
        <translation>X axis second platform</translation>
    </message>
    <message>
        <source>Y轴第二平台</source>
        <translation>Y axis second platform</translation>
    </message>
    <message>
        <source>Y2轴第二平台</source>
        <translation>Y2 axis second platform</translation>
    </message>
    <message>
        <source>Z轴第二平台</source>
        <translation>Z axis second platform</translation>
    </message>
    <message>
        <source>双插补切割中，准备停止</source>
        <translation>Double interpolation cutting, stopping</translation>
    </message>
    <message>
        <source>双插补切割中，准备暂停</source>
        <translation>Double interpolation cutting, pausing</translation>
    </message>
    <message>
        <source>非切割中，准备停止</source>
        <translation>Not cutting, stopping</translation>
    </message>
    <message>
        <source>准备停止回零</source>
        <translation>Stopping the homing</translation>
    </message>
    <message>
        <source>进入报警状态</source>
        <translation>Alarm state entered</translation>
    </message>
    <message>
        <source>退出报警状态</source>
        <translation>Alarm state left</translation>
    </message>
    <message>
        <source>输出口%1不能闪烁，只有板卡输出口0-14可以闪烁</source>
        <translation>Output %1 cannot blink, only card outputs 0-14 can</translation>
    </message>
    <message>
        <source>激光电压DA没有设置</source>
        <translation>The laser voltage DA is not set</translation>
    </message>
    <message>
        <source>打开文件是平板配置无法导入切管机</source>
        <translation>The opened file has a sheet configuration and cannot be imported into a tube machine</translation>
    </message>
    <message>
        <source>打开文件是切管配置无法导入平板机</source>
        <translation>The opened file has a tube configuration and cannot be imported into a sheet machine</translation>
    </message>
    <message>
        <source>作业文件设置 %1 的值无效，未采用</source>
        <translation>The job file setting %1 has an invalid value, not taken</translation>
    </message>
    <message>
        <source>作业文件中的平台位置 %1 = %2 超出行程 [%3, %4]，未采用</source>
        <translation>The platform position %1 = %2 of the job file is beyond the travel [%3, %4], not taken</translation>
    </message>
    <message>
        <source>作业文件修改平台位置 %1：%2 → %3</source>
        <translation>The job file changes the platform position %1: %2 → %3</translation>
    </message>
    <message>
        <source>插补参数无效，不插补: 速度 %1 加速度 %2 系数 %3</source>
        <translation>Invalid interpolation parameters, no interpolation: speed %1 acceleration %2 factor %3</translation>
    </message>
    <message>
        <source>插补路径含无效数值，不插补</source>
        <translation>The interpolation path holds invalid values, no interpolation</translation>
    </message>
    <message>
        <source>插补点数过多，不插补: 长度 %1 速度 %2</source>
        <translation>Too many interpolation points, no interpolation: length %1 speed %2</translation>
    </message>
    <message>
        <source>快速插补参数无效，不插补: 速度 %1 加速度 %2 系数 %3 快速速度 %4</source>
        <translation>Invalid quick interpolation parameters, no interpolation: speed %1 acceleration %2 factor %3 quick speed %4</translation>
    </message>
    <message>
        <source>不支持的输入</source>
        <translation>Input not supported</translation>
    </message>
    <message>
        <source>轮廓位置无效, 已忽略:</source>
        <translation>Invalid contour position, ignored:</translation>
    </message>
    <message>
        <source>补偿失败, 按原轮廓生成路径</source>
        <translation>Compensation failed, the path follows the original contour</translation>
    </message>
    <message>
        <source>碎料分割参数无效, 未生成分割线:</source>
        <translation>Invalid scrap splitting parameters, no split lines made:</translation>
    </message>
    <message>
        <source>微连宽度无效, 已忽略:</source>
        <translation>Invalid micro-joint width, ignored:</translation>
    </message>
    <message>
        <source>补偿值无效, 已忽略:</source>
        <translation>Invalid compensation value, ignored:</translation>
    </message>
    <message>
        <source>图片加载失败:</source>
        <translation>Picture not loaded:</translation>
    </message>
    <message>
        <source>图片加载失败: %1</source>
        <translation>Picture not loaded: %1</translation>
    </message>
    <message>
        <source>垂直校正角度: %1</source>
        <translation>Squareness correction angle: %1</translation>
    </message>
    <message>
        <source>垂直校正设置错误</source>
        <translation>Squareness correction set up wrongly</translation>
    </message>
    <message>
        <source>垂直校正设置错误，无法切割</source>
        <translation>Squareness correction set up wrongly, cannot cut</translation>
    </message>
    <message>
        <source>路径平滑参数无效，不插补: 速度 %1 加速度 %2 系数 %3</source>
        <translation>Invalid path smoothing parameters, no interpolation: speed %1 acceleration %2 factor %3</translation>
    </message>
    <message>
        <source>路径含无效坐标，不插补</source>
        <translation>The path holds invalid coordinates, no interpolation</translation>
    </message>
    <message>
        <source>平滑结果超出加速度或加加速度限制，降速重算: 速度 %1</source>
        <translation>The smoothed path exceeds the acceleration or jerk limits, computing again slower: speed %1</translation>
    </message>
    <message>
        <source>平滑结果无法满足加速度和加加速度限制，不插补</source>
        <translation>The smoothed path cannot keep the acceleration and jerk limits, no interpolation</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>Cannot open</translation>
    </message>
    <message>
        <source>进行读取数据</source>
        <translation>to read data</translation>
    </message>
    <message>
        <source>无法转换</source>
        <translation>Cannot convert</translation>
    </message>
    <message>
        <source>为有效的时间戳</source>
        <translation>into a valid time stamp</translation>
    </message>
    <message>
        <source>文件进行写入</source>
        <translation>file for writing</translation>
    </message>
    <message>
        <source>文件不存在: %1</source>
        <translation>File does not exist: %1</translation>
    </message>
    <message>
        <source>日志清理失败:</source>
        <translation>Log clean-up failed:</translation>
    </message>
    <message>
        <source>无法删除</source>
        <translation>Cannot delete</translation>
    </message>
    <message>
        <source>工艺参数颜色文件已损坏，未读取，已保留原文件:</source>
        <translation>The process parameter colour file is damaged, not read, the file was kept:</translation>
    </message>
    <message>
        <source>工艺参数颜色未保存: 原文件已损坏，已保留</source>
        <translation>Process parameter colours not saved: the file is damaged and was kept</translation>
    </message>
    <message>
        <source>工艺参数颜色保存成功</source>
        <translation>Process parameter colours saved</translation>
    </message>
    <message>
        <source>工艺参数颜色保存失败</source>
        <translation>Process parameter colours not saved</translation>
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
        <translation>Alarm</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>日志队列已满，%1 条日志未能保存</source>
        <translation>The log queue is full, %1 log lines not saved</translation>
    </message>
    <message>
        <source>日志数据库已损坏，已移到 %1 并新建</source>
        <translation>The log database is damaged, moved to %1 and made anew</translation>
    </message>
    <message>
        <source>日志数据库已损坏，已移到 %1</source>
        <translation>The log database is damaged, moved to %1</translation>
    </message>
    <message>
        <source>日志查询须在界面线程执行</source>
        <translation>Log queries must run on the window's thread</translation>
    </message>
    <message>
        <source>当前日志查询失败!</source>
        <translation>The current log query failed!</translation>
    </message>
    <message>
        <source>计算前瞻时线程停止</source>
        <translation>Thread stopped while computing the look-ahead</translation>
    </message>
    <message>
        <source>计算前瞻时停止</source>
        <translation>Stopped while computing the look-ahead</translation>
    </message>
    <message>
        <source>计算中断</source>
        <translation>Computing interrupted</translation>
    </message>
    <message>
        <source>计算超时</source>
        <translation>Computing timed out</translation>
    </message>
    <message>
        <source>计算时停止</source>
        <translation>Stopped while computing</translation>
    </message>
    <message>
        <source>getResponse 失败</source>
        <translation>getResponse failed</translation>
    </message>
    <message>
        <source>网络断开，请点击系统重连</source>
        <translation>Network lost, please click system reconnect</translation>
    </message>
    <message>
        <source>Mcc命令 -&gt; %1</source>
        <translation>Card command -&gt; %1</translation>
    </message>
    <message>
        <source>Mcc回应 &lt;= %1</source>
        <translation>Card answer &lt;= %1</translation>
    </message>
    <message>
        <source>Mcc回应 &lt;=</source>
        <translation>Card answer &lt;=</translation>
    </message>
    <message>
        <source>板卡重接成功!</source>
        <translation>Card reconnected!</translation>
    </message>
    <message>
        <source>板卡重连超时!</source>
        <translation>Card reconnect timed out!</translation>
    </message>
    <message>
        <source>固件文件无法读取: %1</source>
        <translation>Firmware file cannot be read: %1</translation>
    </message>
    <message>
        <source>固件刷新</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>确定将固件 %1 下载到板卡吗？下载期间板卡不响应其他命令。</source>
        <translation>Download the firmware %1 to the card? The card answers no other command during the download.</translation>
    </message>
    <message>
        <source>固件刷新成功: %1</source>
        <translation>Firmware updated: %1</translation>
    </message>
    <message>
        <source>固件刷新失败: %1</source>
        <translation>Firmware update failed: %1</translation>
    </message>
    <message>
        <source>轴%1编码器检测失败: 位置无法读取</source>
        <translation>Axis %1 encoder check failed: the position cannot be read</translation>
    </message>
    <message>
        <source>轴%1编码器检测结束: 板卡无应答</source>
        <translation>Axis %1 encoder check ended: the card does not answer</translation>
    </message>
    <message>
        <source>轴%1编码器检测结束: 运动超时</source>
        <translation>Axis %1 encoder check ended: the move timed out</translation>
    </message>
    <message>
        <source>轴%1编码器检测为正向</source>
        <translation>Axis %1 encoder found positive</translation>
    </message>
    <message>
        <source>轴%1编码器检测为负向</source>
        <translation>Axis %1 encoder found negative</translation>
    </message>
    <message>
        <source>轴</source>
        <translation>Axis</translation>
    </message>
    <message>
        <source>编码器检测为正向</source>
        <translation>encoder found positive</translation>
    </message>
    <message>
        <source>编码器检测为负向</source>
        <translation>encoder found negative</translation>
    </message>
    <message>
        <source>io翻转不支持该pin</source>
        <translation>IO toggle does not support this pin</translation>
    </message>
    <message>
        <source>jog运动停止</source>
        <translation>Jog stopped</translation>
    </message>
    <message>
        <source>电机缓冲区：未打开异常</source>
        <translation>Motor buffer: not open</translation>
    </message>
    <message>
        <source>电机缓冲区脚本调用失败：</source>
        <translation>Motor buffer script call failed:</translation>
    </message>
    <message>
        <source>电机缓冲区脚本调用失败</source>
        <translation>Motor buffer script call failed</translation>
    </message>
    <message>
        <source>电机缓冲区：无效数值</source>
        <translation>Motor buffer: invalid value</translation>
    </message>
    <message>
        <source>电机缓冲区：板卡拒绝程序（%1行）</source>
        <translation>Motor buffer: the card refused the program (%1 lines)</translation>
    </message>
    <message>
        <source>坐标系相关轴没有到位且超时</source>
        <translation>The axes of the coordinate system did not arrive in time</translation>
    </message>
    <message>
        <source>缓冲区异常：运行异常中止</source>
        <translation>Buffer fault: the run was aborted</translation>
    </message>
    <message>
        <source>缓冲区异常：运行时误触碰%1负限位</source>
        <translation>Buffer fault: %1 negative limit touched while running</translation>
    </message>
    <message>
        <source>缓冲区异常：运行时误触碰%1正限位</source>
        <translation>Buffer fault: %1 positive limit touched while running</translation>
    </message>
    <message>
        <source>缓冲区异常：运行时%1掉使能</source>
        <translation>Buffer fault: %1 lost its enable while running</translation>
    </message>
    <message>
        <source>缓冲区异常：运行时%1掉闭环</source>
        <translation>Buffer fault: %1 lost its closed loop while running</translation>
    </message>
    <message>
        <source>电机缓冲区：板卡无应答</source>
        <translation>Motor buffer: the card does not answer</translation>
    </message>
    <message>
        <source>电机缓冲区：等待空闲超时</source>
        <translation>Motor buffer: waiting for idle timed out</translation>
    </message>
    <message>
        <source>上层插补测试，i10=%1</source>
        <translation>Upper interpolation test, i10=%1</translation>
    </message>
    <message>
        <source>上层插补测试，i10=</source>
        <translation>Upper interpolation test, i10=</translation>
    </message>
    <message>
        <source>i10过小，无法插补</source>
        <translation>i10 too small, cannot interpolate</translation>
    </message>
    <message>
        <source>z轴触发软限位，请注意</source>
        <translation>The Z axis reached a soft limit, take care</translation>
    </message>
    <message>
        <source>w轴第二平台</source>
        <translation>W axis second platform</translation>
    </message>
    <message>
        <source>x轴第二平台</source>
        <translation>X axis second platform</translation>
    </message>
    <message>
        <source>y轴第二平台</source>
        <translation>Y axis second platform</translation>
    </message>
    <message>
        <source>z轴第二平台</source>
        <translation>Z axis second platform</translation>
    </message>
    <message>
        <source>z轴</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>轴%1</source>
        <translation>Axis %1</translation>
    </message>
    <message>
        <source>排样：计算时停止</source>
        <translation>Nesting: stopped while computing</translation>
    </message>
    <message>
        <source>获取nfp失败</source>
        <translation>No-fit polygon not obtained</translation>
    </message>
    <message>
        <source>进度%1 %2/%3</source>
        <translation>Progress %1 %2/%3</translation>
    </message>
    <message>
        <source>图形多段线个数%1过大，自动转成凸包</source>
        <translation>The shape has too many polylines (%1), turned into its convex hull</translation>
    </message>
    <message>
        <source>排样零件%1的轮廓不可用（%2），已跳过</source>
        <translation>The outline of nesting part %1 is not usable (%2), skipped</translation>
    </message>
    <message>
        <source>KNestPartGroup无此组合方式</source>
        <translation>KNestPartGroup has no such combination</translation>
    </message>
    <message>
        <source>间距导致板材消失</source>
        <translation>The spacing makes the sheet vanish</translation>
    </message>
    <message>
        <source>间距导致板材分裂</source>
        <translation>The spacing splits the sheet</translation>
    </message>
    <message>
        <source>有图形优化后尺寸过大，自动转成凸包。尺寸： %1</source>
        <translation>A shape is too large after optimising, turned into its convex hull. Size: %1</translation>
    </message>
    <message>
        <source>转成凸包后尺寸： %1</source>
        <translation>Size after the convex hull: %1</translation>
    </message>
    <message>
        <source>设置项 &quot;%1&quot; 以明文保存，已改为散列保存</source>
        <translation>The setting &quot;%1&quot; was stored in clear text, now stored as a hash</translation>
    </message>
    <message>
        <source>设置项 &quot;%1&quot; 不是密码散列形式，已忽略</source>
        <translation>The setting &quot;%1&quot; is not a password hash, ignored</translation>
    </message>
    <message>
        <source>最近文件列表写入失败:</source>
        <translation>The recent file list was not written:</translation>
    </message>
    <message>
        <source>数据为Null,操作拦截</source>
        <translation>The data is null, operation blocked</translation>
    </message>
    <message>
        <source>定位到此位置: the head move is not available yet</source>
        <translation>Move here: the head move is not available yet</translation>
    </message>
    <message>
        <source>定位到此位置: refused while a job runs</source>
        <translation>Move here: refused while a job runs</translation>
    </message>
    <message>
        <source>定位到此位置: refused, the axes are not homed</source>
        <translation>Move here: refused, the axes are not homed</translation>
    </message>
    <message>
        <source>测量长度:%1  横距:%2  竖距:%3</source>
        <translation>Measured length:%1  horizontal:%2  vertical:%3</translation>
    </message>
    <message>
        <source>切割未完成：%1</source>
        <translation>Cutting not completed: %1</translation>
    </message>
    <message>
        <source>切割未完成</source>
        <translation>Cutting not completed</translation>
    </message>
    <message>
        <source>打开文件%1</source>
        <translation>Open file %1</translation>
    </message>
    <message>
        <source>报警：</source>
        <translation>Alarm: </translation>
    </message>
    <message>
        <source>需手动复位</source>
        <translation>reset by hand needed</translation>
    </message>
    <message>
        <source>暂停中</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Homing</translation>
    </message>
    <message>
        <source>回零完成</source>
        <translation>Homing done</translation>
    </message>
    <message>
        <source>回零中止</source>
        <translation>Homing aborted</translation>
    </message>
    <message>
        <source>没有加工数据</source>
        <translation>No cut data</translation>
    </message>
    <message>
        <source>急停按钮</source>
        <translation>Emergency stop button</translation>
    </message>
</context>
<context>
    <name>KSplitZoneView</name>
    <message>
        <source>分区域输出</source>
        <translation>Zone outputs</translation>
    </message>
    <message>
        <source>设置分区输出失败</source>
        <translation>Could not set the zone outputs</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>KUpperSearchHome</name>
    <message>
        <source>回零速度无效</source>
        <translation>Invalid homing speed</translation>
    </message>
    <message>
        <source>回退距离或速度无效</source>
        <translation>Invalid back-off distance or speed</translation>
    </message>
    <message>
        <source>开始粗定位过程</source>
        <translation>Coarse search started</translation>
    </message>
    <message>
        <source>粗定位过程中</source>
        <translation>Coarse search</translation>
    </message>
    <message>
        <source>开始初次回退</source>
        <translation>First back-off started</translation>
    </message>
    <message>
        <source>初次回退中</source>
        <translation>First back-off</translation>
    </message>
    <message>
        <source>开始精定位过程(z相)</source>
        <translation>Fine search (Z phase) started</translation>
    </message>
    <message>
        <source>精定位过程(z相)中</source>
        <translation>Fine search (Z phase)</translation>
    </message>
    <message>
        <source>开始精定位过程</source>
        <translation>Fine search started</translation>
    </message>
    <message>
        <source>精定位正在搜索零点中</source>
        <translation>Fine search for the home</translation>
    </message>
    <message>
        <source>开始回退</source>
        <translation>Back-off started</translation>
    </message>
    <message>
        <source>正在回退中</source>
        <translation>Backing off</translation>
    </message>
    <message>
        <source>回退完成</source>
        <translation>Back-off done</translation>
    </message>
    <message>
        <source>电机未配置</source>
        <translation>No motor assigned</translation>
    </message>
    <message>
        <source>回零方向设置无效</source>
        <translation>Invalid homing direction</translation>
    </message>
    <message>
        <source>粗定位未找到原点信号</source>
        <translation>Coarse search found no home signal</translation>
    </message>
    <message>
        <source>粗定位未找到限位信号</source>
        <translation>Coarse search found no limit signal</translation>
    </message>
    <message>
        <source>粗定位未停止</source>
        <translation>Coarse search did not stop</translation>
    </message>
    <message>
        <source>%1在原点与限位之间，从限位侧搜索原点</source>
        <translation>%1 stands between its home switch and its limit: searching the home switch from the limit side</translation>
    </message>
    <message>
        <source>初次回退未完成</source>
        <translation>First back-off did not finish</translation>
    </message>
    <message>
        <source>精定位未找到z相</source>
        <translation>Fine search found no Z phase</translation>
    </message>
    <message>
        <source>精定位未找到零点信号</source>
        <translation>Fine search found no home signal</translation>
    </message>
    <message>
        <source>精定位未停止</source>
        <translation>Fine search did not stop</translation>
    </message>
    <message>
        <source>回退未完成</source>
        <translation>Back-off did not finish</translation>
    </message>
    <message>
        <source>总线回零未完成</source>
        <translation>Bus homing did not finish</translation>
    </message>
</context>
<context>
    <name>KViewDispatch</name>
    <message>
        <source>是否确定定位到这一点?</source>
        <translation>Move to this point?</translation>
    </message>
    <message>
        <source>超出切割范围，请自行调整！</source>
        <translation>Outside the work area, please adjust!</translation>
    </message>
</context>
<context>
    <name>KWarningManager</name>
    <message>
        <source>正限位有效</source>
        <translation>Positive limit active</translation>
    </message>
    <message>
        <source>负限位有效</source>
        <translation>Negative limit active</translation>
    </message>
    <message>
        <source>原点有效</source>
        <translation>Home active</translation>
    </message>
    <message>
        <source>报警：</source>
        <translation>Alarm: </translation>
    </message>
    <message>
        <source>需手动复位，</source>
        <translation>reset by hand needed,</translation>
    </message>
    <message>
        <source>急停按钮</source>
        <translation>Emergency stop button</translation>
    </message>
    <message>
        <source>空气报警</source>
        <translation>Air alarm</translation>
    </message>
    <message>
        <source>氧气报警</source>
        <translation>Oxygen alarm</translation>
    </message>
    <message>
        <source>氮气报警</source>
        <translation>Nitrogen alarm</translation>
    </message>
    <message>
        <source>高压空气报警</source>
        <translation>High-pressure air alarm</translation>
    </message>
    <message>
        <source>高压氧气报警</source>
        <translation>High-pressure oxygen alarm</translation>
    </message>
    <message>
        <source>高压氮气报警</source>
        <translation>High-pressure nitrogen alarm</translation>
    </message>
    <message>
        <source>低压报警</source>
        <translation>Low-pressure alarm</translation>
    </message>
    <message>
        <source>高压报警</source>
        <translation>High-pressure alarm</translation>
    </message>
    <message>
        <source>气体报警</source>
        <translation>Gas alarm</translation>
    </message>
</context>
<context>
    <name>KWarningMonitor</name>
    <message>
        <source>%1使用输入口%2，该输入口上的报警“%3”已停用，请为该报警另选输入口</source>
        <translation>%1 uses input %2; the alarm "%3" on that input is switched off, choose another input for it</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>正在执行其他操作，请等待其完成</source>
        <translation>Another operation is running; please wait for it to finish</translation>
    </message>
    <message>
        <source>请指定终点</source>
        <translation>Pick the end point</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>无法找到延伸边界</source>
        <translation>No boundary to extend to</translation>
    </message>
    <message>
        <source>请指定对角</source>
        <translation>Pick the opposite corner</translation>
    </message>
    <message>
        <source>请指定圆上的一点</source>
        <translation>Pick a point on the circle</translation>
    </message>
    <message>
        <source>请指定起点</source>
        <translation>Pick the start point</translation>
    </message>
    <message>
        <source>请指定X轴长</source>
        <translation>Pick the X semi-axis</translation>
    </message>
    <message>
        <source>请指定Y轴长</source>
        <translation>Pick the Y semi-axis</translation>
    </message>
    <message>
        <source>请指定星星内顶点</source>
        <translation>Pick an inner vertex of the star</translation>
    </message>
    <message>
        <source>请指定星星外顶点</source>
        <translation>Pick an outer vertex of the star</translation>
    </message>
    <message>
        <source>请指定下一点</source>
        <translation>Pick the next point</translation>
    </message>
    <message>
        <source>排样：零件或板材存在问题，只支持不带孔或者单层孔</source>
        <translation>Nesting: a part or sheet cannot be used; only shapes without holes or with one level of holes are supported</translation>
    </message>
    <message>
        <source>排样：添加成功</source>
        <translation>Nesting: added</translation>
    </message>
</context>
<context>
    <name>RotateAxisSearchHome</name>
    <message>
        <source>电机未配置</source>
        <translation>No motor assigned</translation>
    </message>
</context>
<context>
    <name>VxFile</name>
    <message>
        <source>Varnex.db打开失败!</source>
        <translation>Could not open Varnex.db!</translation>
    </message>
</context>
<context>
    <name>XPlatform_RotateAxisSearchHome</name>
    <message>
        <source>x轴第二平台清零</source>
        <translation>Second platform X zeroed</translation>
    </message>
</context>
<context>
    <name>YPlatform_SingleUpperAxisSearchHome</name>
    <message>
        <source>y轴第二平台总线回零</source>
        <translation>Second platform Y bus homing</translation>
    </message>
    <message>
        <source>y轴第二平台总线回零中</source>
        <translation>Second platform Y bus homing running</translation>
    </message>
    <message>
        <source>y轴第二平台总线回零完成</source>
        <translation>Second platform Y bus homing done</translation>
    </message>
</context>
<context>
    <name>Y_DoubleUpperAxisSearchHome</name>
    <message>
        <source>电机未配置</source>
        <translation>No motor assigned</translation>
    </message>
</context>
<context>
    <name>homingsteps</name>
    <message>
        <source>X轴回零失败: 板卡回零未完成</source>
        <translation>X homing failed: the card&apos;s homing did not finish</translation>
    </message>
    <message>
        <source>Y轴回零失败: 板卡回零未完成</source>
        <translation>Y homing failed: the card&apos;s homing did not finish</translation>
    </message>
    <message>
        <source>W轴开始回零</source>
        <translation>W axis homing started</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>是否先回零</source>
        <translation>Home the axes first?</translation>
    </message>
    <message>
        <source>请注意调高器需要电容标定</source>
        <translation>Note: the height controller needs a capacitance calibration</translation>
    </message>
</context>
<context>
    <name>KNestDispatch</name>
    <message>
        <source>布满数量过多，最多%1个图形</source>
        <translation>Too many copies for a fill: at most %1 shapes</translation>
    </message>
    <message>
        <source>布满不支持TEXT类型,请转换为曲线</source>
        <translation>A fill does not take TEXT entities: convert them to curves</translation>
    </message>
    <message>
        <source>布满图形不合法</source>
        <translation>The shape to fill with is not valid</translation>
    </message>
    <message>
        <source>布满失败：</source>
        <translation>Fill failed: </translation>
    </message>
    <message>
        <source>内部错误</source>
        <translation>Internal error</translation>
    </message>
    <message>
        <source>布满已取消</source>
        <translation>Fill cancelled</translation>
    </message>
    <message>
        <source>共布满%1个</source>
        <translation>Filled %1 copies</translation>
    </message>
    <message>
        <source>排样：数据为空，无法测试</source>
        <translation>Nesting: no data to test</translation>
    </message>
    <message>
        <source>图纸已关闭或切换</source>
        <translation>The drawing was closed or switched</translation>
    </message>
</context>
<context>
    <name>KDrawingUnits</name>
    <message>
        <source>图纸单位为%1，已按 %2 倍换算为毫米</source>
        <translation>Drawing unit: %1, scaled by %2 to millimetres</translation>
    </message>
    <message>
        <source>英寸</source>
        <translation>inches</translation>
    </message>
    <message>
        <source>英尺</source>
        <translation>feet</translation>
    </message>
    <message>
        <source>英里</source>
        <translation>miles</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>millimetres</translation>
    </message>
    <message>
        <source>厘米</source>
        <translation>centimetres</translation>
    </message>
    <message>
        <source>米</source>
        <translation>metres</translation>
    </message>
    <message>
        <source>千米</source>
        <translation>kilometres</translation>
    </message>
    <message>
        <source>微英寸</source>
        <translation>microinches</translation>
    </message>
    <message>
        <source>密耳</source>
        <translation>mils</translation>
    </message>
    <message>
        <source>码</source>
        <translation>yards</translation>
    </message>
    <message>
        <source>埃</source>
        <translation>angstroms</translation>
    </message>
    <message>
        <source>纳米</source>
        <translation>nanometres</translation>
    </message>
    <message>
        <source>微米</source>
        <translation>microns</translation>
    </message>
    <message>
        <source>分米</source>
        <translation>decimetres</translation>
    </message>
    <message>
        <source>十米</source>
        <translation>decametres</translation>
    </message>
    <message>
        <source>百米</source>
        <translation>hectometres</translation>
    </message>
    <message>
        <source>吉米</source>
        <translation>gigametres</translation>
    </message>
    <message>
        <source>天文单位</source>
        <translation>astronomical units</translation>
    </message>
    <message>
        <source>光年</source>
        <translation>light years</translation>
    </message>
    <message>
        <source>秒差距</source>
        <translation>parsecs</translation>
    </message>
    <message>
        <source>美制测量英尺</source>
        <translation>US survey feet</translation>
    </message>
    <message>
        <source>美制测量英寸</source>
        <translation>US survey inches</translation>
    </message>
    <message>
        <source>美制测量码</source>
        <translation>US survey yards</translation>
    </message>
    <message>
        <source>美制测量英里</source>
        <translation>US survey miles</translation>
    </message>
</context>
</TS>
