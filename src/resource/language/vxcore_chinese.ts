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
        <source>打开文件</source>
        <translation>Open file</translation>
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
        <translation>Alarm:</translation>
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
</TS>
