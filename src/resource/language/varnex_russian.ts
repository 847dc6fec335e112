<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>AddCustomType</name>
    <message>
        <source>添加自定义类型</source>
        <translation>Добавить пользовательский тип</translation>
    </message>
</context>
<context>
    <name>AdvSortDialog</name>
    <message>
        <source>高级排序</source>
        <translation>Расширенная сортировка</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Ближайший локально</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Слева направо</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Справа налево</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Сверху вниз</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Снизу вверх</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>От большого к малому</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Изнутри наружу</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Снаружи внутрь</translation>
    </message>
    <message>
        <source>零件间排序：</source>
        <translation>Порядок между деталями:</translation>
    </message>
    <message>
        <source>零件内排序：</source>
        <translation>Порядок внутри детали:</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Сортировка</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>AutoFindEdge</name>
    <message>
        <source>自动寻边</source>
        <translation>Автопоиск края</translation>
    </message>
    <message>
        <source>三点寻边</source>
        <translation>Поиск кромки по трём точкам</translation>
    </message>
    <message>
        <source>板材高度</source>
        <translation>Высота листа</translation>
    </message>
    <message>
        <source>板材宽度</source>
        <translation>Ширина листа</translation>
    </message>
    <message>
        <source>留边距离X</source>
        <translation>Отступ от края X</translation>
    </message>
    <message>
        <source>留边距离Y</source>
        <translation>Отступ от края Y</translation>
    </message>
    <message>
        <source>寻边速度</source>
        <translation>Скорость поиска кромки</translation>
    </message>
    <message>
        <source>慢速出边速度</source>
        <translation>Медленная скорость выхода за кромку</translation>
    </message>
    <message>
        <source>寻边跟随高度</source>
        <translation>Высота слежения при поиске кромки</translation>
    </message>
    <message>
        <source>边缘矫正X</source>
        <translation>Коррекция кромки X</translation>
    </message>
    <message>
        <source>边缘矫正Y</source>
        <translation>Коррекция кромки Y</translation>
    </message>
    <message>
        <source>长边两点间距</source>
        <translation>Расстояние между двумя точками длинной кромки</translation>
    </message>
    <message>
        <source>寻边敏感度</source>
        <translation>Чувствительность поиска кромки</translation>
    </message>
    <message>
        <source>清除计算结果</source>
        <translation>Очистить результат</translation>
    </message>
</context>
<context>
    <name>AutoPLCDebugDialog</name>
    <message>
        <source>Y1轴</source>
        <translation>Ось Y1</translation>
    </message>
    <message>
        <source>Y2轴</source>
        <translation>Ось Y2</translation>
    </message>
    <message>
        <source>自动流程调试</source>
        <translation>Отладка автоматики</translation>
    </message>
    <message>
        <source>调试界面</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>     单步</source>
        <translation>     По шагам</translation>
    </message>
    <message>
        <source>单步</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>间隔：</source>
        <translation>Интервал:</translation>
    </message>
    <message>
        <source>当前执行名字: </source>
        <translation>Текущий шаг: </translation>
    </message>
</context>
<context>
    <name>AutoPLCDialog</name>
    <message>
        <source>自动流程</source>
        <translation>Автоматика</translation>
    </message>
    <message>
        <source>多Y轴PLC编辑</source>
        <translation>Редактор PLC нескольких осей Y</translation>
    </message>
    <message>
        <source>当前编辑PLC</source>
        <translation>Редактируемый PLC</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>复制Y2到Y1</source>
        <translation>Копировать Y2 в Y1</translation>
    </message>
    <message>
        <source>复制Y1到Y2</source>
        <translation>Копировать Y1 в Y2</translation>
    </message>
    <message>
        <source>之后添加</source>
        <translation>Добавить после</translation>
    </message>
    <message>
        <source>之前添加</source>
        <translation>Добавить перед</translation>
    </message>
    <message>
        <source>向左</source>
        <translation>Влево</translation>
    </message>
    <message>
        <source>向右</source>
        <translation>Вправо</translation>
    </message>
    <message>
        <source>向上</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>向下</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>清除一步</source>
        <translation>Удалить шаг</translation>
    </message>
    <message>
        <source>清除所有</source>
        <translation>Удалить все</translation>
    </message>
    <message>
        <source>系统名字: </source>
        <translation>Системное имя: </translation>
    </message>
    <message>
        <source>用户名字: </source>
        <translation>Имя пользователя: </translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Y1轴</source>
        <translation>Ось Y1</translation>
    </message>
    <message>
        <source>Y2轴</source>
        <translation>Ось Y2</translation>
    </message>
    <message>
        <source>单轴运动</source>
        <translation>Перемещение оси</translation>
    </message>
    <message>
        <source>单轴运动(不等待)</source>
        <translation>Перемещение оси (без ожидания)</translation>
    </message>
    <message>
        <source>输出口控制</source>
        <translation>Управление выходом</translation>
    </message>
    <message>
        <source>延时</source>
        <translation>Задержка</translation>
    </message>
    <message>
        <source>等待多个输入</source>
        <translation>Ожидание входов</translation>
    </message>
    <message>
        <source>切割X1Y1</source>
        <translation>Резка X1Y1</translation>
    </message>
    <message>
        <source>切割X2Y1</source>
        <translation>Резка X2Y1</translation>
    </message>
    <message>
        <source>切割X1Y2</source>
        <translation>Резка X1Y2</translation>
    </message>
    <message>
        <source>切割X2Y2</source>
        <translation>Резка X2Y2</translation>
    </message>
    <message>
        <source>等待Y1平台切割/裂片</source>
        <translation>Ожидание резки/раскола платформы Y1</translation>
    </message>
    <message>
        <source>等待Y2平台切割/裂片</source>
        <translation>Ожидание резки/раскола платформы Y2</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Цикл</translation>
    </message>
    <message>
        <source>跳转</source>
        <translation>Переход</translation>
    </message>
    <message>
        <source>打印字符</source>
        <translation>Вывод текста</translation>
    </message>
</context>
<context>
    <name>BallBar</name>
    <message>
        <source>球杆仪</source>
        <translation>Баллбар</translation>
    </message>
    <message>
        <source>定位XY到圆心</source>
        <translation>Перемещение XY в центр</translation>
    </message>
    <message>
        <source>定位Z到安装高度</source>
        <translation>Перемещение Z на высоту установки</translation>
    </message>
    <message>
        <source>等待继续指令</source>
        <translation>Ожидание команды продолжения</translation>
    </message>
    <message>
        <source>调高器回停靠</source>
        <translation>Контроллер высоты в парковку</translation>
    </message>
    <message>
        <source>定位XY到球杆仪拆装点</source>
        <translation>Перемещение XY в точку установки баллбара</translation>
    </message>
    <message>
        <source>定位XYZ到圆周运动起点</source>
        <translation>Перемещение XYZ в начало окружности</translation>
    </message>
    <message>
        <source>逆时针圆周运动</source>
        <translation>Движение по окружности против часовой</translation>
    </message>
    <message>
        <source>定位XYZ到球杆仪拆装点</source>
        <translation>Перемещение XYZ в точку установки баллбара</translation>
    </message>
    <message>
        <source>延时等待</source>
        <translation>Задержка</translation>
    </message>
    <message>
        <source>顺时针圆周运动</source>
        <translation>Движение по окружности по часовой</translation>
    </message>
    <message>
        <source>程序执行完成</source>
        <translation>Программа выполнена</translation>
    </message>
    <message>
        <source>圆心不在软限位内</source>
        <translation>Центр вне программных пределов</translation>
    </message>
    <message>
        <source>拆装点不在软限位内</source>
        <translation>Точка установки вне программных пределов</translation>
    </message>
    <message>
        <source>球杆仪测试不可用</source>
        <translation>Тест баллбаром недоступен</translation>
    </message>
    <message>
        <source>参数设定</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>执行程序</source>
        <translation>Выполнение программы</translation>
    </message>
    <message>
        <source>圆心坐标 X:</source>
        <translation>Центр X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>填入当前坐标</source>
        <translation>Взять текущие координаты</translation>
    </message>
    <message>
        <source>设置Z轴坐标:</source>
        <translation>Координата Z:</translation>
    </message>
    <message>
        <source>起点相对圆心方向：</source>
        <translation>Направление начала от центра:</translation>
    </message>
    <message>
        <source>设置圆半径:</source>
        <translation>Радиус окружности:</translation>
    </message>
    <message>
        <source>调整间隙:</source>
        <translation>Зазор:</translation>
    </message>
    <message>
        <source>圆周运动速度:</source>
        <translation>Скорость по окружности:</translation>
    </message>
    <message>
        <source>XY轴定位速度:</source>
        <translation>Скорость позиционирования XY:</translation>
    </message>
    <message>
        <source>Z轴定位速度:</source>
        <translation>Скорость позиционирования Z:</translation>
    </message>
    <message>
        <source>正反转间停顿时间:</source>
        <translation>Пауза между направлениями:</translation>
    </message>
    <message>
        <source>圆周运动圈数:</source>
        <translation>Число оборотов:</translation>
    </message>
    <message>
        <source>是否屏蔽电容</source>
        <translation>Отключить ёмкостный датчик</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Старт</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>定位到圆心</source>
        <translation>В центр</translation>
    </message>
    <message>
        <source>定位到拆装点</source>
        <translation>В точку установки</translation>
    </message>
    <message>
        <source>Z轴定位</source>
        <translation>Позиционирование Z</translation>
    </message>
</context>
<context>
    <name>BillingSetDialog</name>
    <message>
        <source>计费设置</source>
        <translation>Настройки расчёта стоимости</translation>
    </message>
    <message>
        <source>加工报告中显示计价信息</source>
        <translation>Показывать стоимость в отчёте об обработке</translation>
    </message>
    <message>
        <source>板材面积单价</source>
        <translation>Цена за площадь листа</translation>
    </message>
    <message>
        <source>元/m²</source>
        <translation>юань/м²</translation>
    </message>
    <message>
        <source>切割长度单价</source>
        <translation>Цена за длину реза</translation>
    </message>
    <message>
        <source>元/m</source>
        <translation>юань/м</translation>
    </message>
    <message>
        <source>穿孔次数单价</source>
        <translation>Цена за прожиг</translation>
    </message>
    <message>
        <source>元/次</source>
        <translation>юань/прожиг</translation>
    </message>
    <message>
        <source>加工时长单价</source>
        <translation>Цена за час обработки</translation>
    </message>
    <message>
        <source>元/小时</source>
        <translation>юань/час</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>BridgeLinkDialog</name>
    <message>
        <source>桥接宽度</source>
        <translation>Ширина перемычки</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>桥接</source>
        <translation>Перемычка</translation>
    </message>
</context>
<context>
    <name>BusDriverPopupDialog</name>
    <message>
        <source>总线驱动</source>
        <translation>Шинный привод</translation>
    </message>
</context>
<context>
    <name>CardSettingPage</name>
    <message>
        <source>板卡尚未连接</source>
        <translation>Плата не подключена</translation>
    </message>
    <message>
        <source>刷新成功</source>
        <translation>Обновление выполнено</translation>
    </message>
    <message>
        <source>刷新失败</source>
        <translation>Ошибка обновления</translation>
    </message>
    <message>
        <source>板卡ip</source>
        <translation>IP платы</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Ошибка подключения</translation>
    </message>
    <message>
        <source>网络设置</source>
        <translation>Настройки сети</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>设置该网络为板卡</source>
        <translation>Назначить эту сеть плате</translation>
    </message>
    <message>
        <source>固件刷新</source>
        <translation>Обновление прошивки</translation>
    </message>
</context>
<context>
    <name>ConfigDialog</name>
    <message>
        <source>平台配置工具</source>
        <translation>Конфигурация платформы</translation>
    </message>
    <message>
        <source>机械结构</source>
        <translation>Механика</translation>
    </message>
    <message>
        <source>控制设备</source>
        <translation>Устройства управления</translation>
    </message>
    <message>
        <source>输入输出</source>
        <translation>Входы и выходы</translation>
    </message>
    <message>
        <source>手持盒</source>
        <translation>Пульт</translation>
    </message>
    <message>
        <source>多平台多轴配置</source>
        <translation>Многоплатформенные оси</translation>
    </message>
    <message>
        <source>用户配置</source>
        <translation>Пользовательские настройки</translation>
    </message>
    <message>
        <source>总览</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>机床</source>
        <translation>Станок</translation>
    </message>
    <message>
        <source>板卡</source>
        <translation>Плата</translation>
    </message>
    <message>
        <source>回原点设置</source>
        <translation>Возврат в ноль</translation>
    </message>
    <message>
        <source>激光器</source>
        <translation>Лазер</translation>
    </message>
    <message>
        <source>调高器</source>
        <translation>Контроллер высоты</translation>
    </message>
    <message>
        <source>辅助气体</source>
        <translation>Вспомогательный газ</translation>
    </message>
    <message>
        <source>焦点控制</source>
        <translation>Управление фокусом</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Аварии</translation>
    </message>
    <message>
        <source>IO列表</source>
        <translation>Список IO</translation>
    </message>
    <message>
        <source>通用输入</source>
        <translation>Общие входы</translation>
    </message>
    <message>
        <source>通用输出</source>
        <translation>Общие выходы</translation>
    </message>
    <message>
        <source>扩展IO</source>
        <translation>Расширение IO</translation>
    </message>
    <message>
        <source>分区输出</source>
        <translation>Выходы зон</translation>
    </message>
    <message>
        <source>垂直度矫正</source>
        <translation>Коррекция перпендикулярности</translation>
    </message>
    <message>
        <source>无线手持盒</source>
        <translation>Беспроводной пульт</translation>
    </message>
    <message>
        <source>视觉配置</source>
        <translation>Техническое зрение</translation>
    </message>
    <message>
        <source>高级功能</source>
        <translation>Расширенные функции</translation>
    </message>
    <message>
        <source>双平台X机床</source>
        <translation>Вторая платформа X</translation>
    </message>
    <message>
        <source>双平台Y机床</source>
        <translation>Вторая платформа Y</translation>
    </message>
    <message>
        <source>双平台Z机床</source>
        <translation>Вторая платформа Z</translation>
    </message>
    <message>
        <source>双平台配置</source>
        <translation>Двойная платформа</translation>
    </message>
    <message>
        <source>双平台激光配置</source>
        <translation>Лазер второй платформы</translation>
    </message>
    <message>
        <source>w轴回零参数</source>
        <translation>Возврат в ноль оси W</translation>
    </message>
    <message>
        <source>密码设置</source>
        <translation>Пароли</translation>
    </message>
    <message>
        <source>调机工具</source>
        <translation>Наладка</translation>
    </message>
    <message>
        <source>导入配置</source>
        <translation>Импорт конфигурации</translation>
    </message>
    <message>
        <source>导出配置</source>
        <translation>Экспорт конфигурации</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>回原点</source>
        <translation>Возврат в ноль</translation>
    </message>
    <message>
        <source>W轴回原点</source>
        <translation>Возврат оси W в ноль</translation>
    </message>
</context>
<context>
    <name>ConfigPages</name>
    <message>
        <source>普通方式+正向</source>
        <translation>Обычный, прямой</translation>
    </message>
    <message>
        <source>普通方式-反向</source>
        <translation>Обычный, обратный</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Отрицательное</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Положительное</translation>
    </message>
    <message>
        <source>原点信号</source>
        <translation>Сигнал нуля</translation>
    </message>
    <message>
        <source>限位信号</source>
        <translation>Сигнал концевика</translation>
    </message>
    <message>
        <source>正向(上升沿)</source>
        <translation>Положительное (передний фронт)</translation>
    </message>
    <message>
        <source>正向(下降沿)</source>
        <translation>Положительное (задний фронт)</translation>
    </message>
    <message>
        <source>负向(上升沿)</source>
        <translation>Отрицательное (передний фронт)</translation>
    </message>
    <message>
        <source>负向(下降沿)</source>
        <translation>Отрицательное (задний фронт)</translation>
    </message>
    <message>
        <source>不使用</source>
        <translation>Не используется</translation>
    </message>
    <message>
        <source>此列表在“IO列表”页编辑，这里的字段不可编辑。</source>
        <translation>Этот список редактируется на странице «Список IO»; поля здесь не редактируются.</translation>
    </message>
    <message>
        <source>最大速度:</source>
        <translation>Макс. скорость:</translation>
    </message>
    <message>
        <source>最大加速度:</source>
        <translation>Макс. ускорение:</translation>
    </message>
    <message>
        <source>伺服报警:</source>
        <translation>Авария сервопривода:</translation>
    </message>
    <message>
        <source>位置模式:</source>
        <translation>Режим позиции:</translation>
    </message>
    <message>
        <source>回零信号:</source>
        <translation>Сигнал возврата:</translation>
    </message>
    <message>
        <source>搜索方向:</source>
        <translation>Направление поиска:</translation>
    </message>
    <message>
        <source>使用Z相</source>
        <translation>Использовать Z-фазу</translation>
    </message>
    <message>
        <source>回限位方向:</source>
        <translation>Направление к концевику:</translation>
    </message>
    <message>
        <source>正限位:</source>
        <translation>Плюсовой концевик:</translation>
    </message>
    <message>
        <source>负限位:</source>
        <translation>Минусовой концевик:</translation>
    </message>
    <message>
        <source>原点开关:</source>
        <translation>Датчик нуля:</translation>
    </message>
    <message>
        <source>回原点</source>
        <translation>Возврат в ноль</translation>
    </message>
    <message>
        <source>总线回零</source>
        <translation>Возврат в ноль по шине</translation>
    </message>
    <message>
        <source>维护信息</source>
        <translation>Сервисная информация</translation>
    </message>
    <message>
        <source>机床名称:</source>
        <translation>Название станка:</translation>
    </message>
    <message>
        <source>机床型号:</source>
        <translation>Модель станка:</translation>
    </message>
    <message>
        <source>切割头型号:</source>
        <translation>Модель режущей головы:</translation>
    </message>
    <message>
        <source>机床编号:</source>
        <translation>Номер станка:</translation>
    </message>
    <message>
        <source>机床出场日期:</source>
        <translation>Дата выпуска:</translation>
    </message>
    <message>
        <source>版权信息:</source>
        <translation>Авторские права:</translation>
    </message>
    <message>
        <source>机床</source>
        <translation>Станок</translation>
    </message>
    <message>
        <source>X轴:</source>
        <translation>Ось X:</translation>
    </message>
    <message>
        <source>双驱</source>
        <translation>Двойной привод</translation>
    </message>
    <message>
        <source>单驱</source>
        <translation>Одиночный привод</translation>
    </message>
    <message>
        <source>Y轴:</source>
        <translation>Ось Y:</translation>
    </message>
    <message>
        <source>行程:</source>
        <translation>Ход:</translation>
    </message>
    <message>
        <source>脉冲当量:</source>
        <translation>Цена импульса:</translation>
    </message>
    <message>
        <source>调高器</source>
        <translation>Контроллер высоты</translation>
    </message>
    <message>
        <source>IP地址:</source>
        <translation>IP-адрес:</translation>
    </message>
    <message>
        <source>激光器</source>
        <translation>Лазер</translation>
    </message>
    <message>
        <source>最大功率:</source>
        <translation>Макс. мощность:</translation>
    </message>
    <message>
        <source>辅助气体</source>
        <translation>Вспомогательный газ</translation>
    </message>
    <message>
        <source>空气</source>
        <translation>Воздух</translation>
    </message>
    <message>
        <source>氧气</source>
        <translation>Кислород</translation>
    </message>
    <message>
        <source>氮气</source>
        <translation>Азот</translation>
    </message>
    <message>
        <source>焦点控制</source>
        <translation>Управление фокусом</translation>
    </message>
    <message>
        <source>Z轴:</source>
        <translation>Ось Z:</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>Вкл.</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>高级功能</source>
        <translation>Расширенные функции</translation>
    </message>
    <message>
        <source>视觉模块:</source>
        <translation>Модуль зрения:</translation>
    </message>
    <message>
        <source>切管模块:</source>
        <translation>Модуль труб:</translation>
    </message>
    <message>
        <source>切管</source>
        <translation>Резка труб</translation>
    </message>
    <message>
        <source>X轴(旋转轴)</source>
        <translation>Ось X (поворотная)</translation>
    </message>
    <message>
        <source>X轴</source>
        <translation>Ось X</translation>
    </message>
    <message>
        <source>X行程:</source>
        <translation>Ход X:</translation>
    </message>
    <message>
        <source>Y轴</source>
        <translation>Ось Y</translation>
    </message>
    <message>
        <source>Y行程:</source>
        <translation>Ход Y:</translation>
    </message>
    <message>
        <source>Y轴双驱</source>
        <translation>Двойной привод Y</translation>
    </message>
    <message>
        <source>Y2伺服报警:</source>
        <translation>Авария сервопривода Y2:</translation>
    </message>
    <message>
        <source>Y2位置模式:</source>
        <translation>Режим позиции Y2:</translation>
    </message>
    <message>
        <source>W轴(定心轴)</source>
        <translation>Ось W (центрирующая)</translation>
    </message>
    <message>
        <source>W轴</source>
        <translation>Ось W</translation>
    </message>
    <message>
        <source>激光器类型:</source>
        <translation>Тип лазера:</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>Общий</translation>
    </message>
    <message>
        <source>串口激光器</source>
        <translation>Лазер с последовательным портом</translation>
    </message>
    <message>
        <source>QCW激光器</source>
        <translation>QCW-лазер</translation>
    </message>
    <message>
        <source>连接方式:</source>
        <translation>Подключение:</translation>
    </message>
    <message>
        <source>板卡</source>
        <translation>Плата</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Последовательный порт</translation>
    </message>
    <message>
        <source>网口</source>
        <translation>Сеть</translation>
    </message>
    <message>
        <source>连接信息:</source>
        <translation>Параметры подключения:</translation>
    </message>
    <message>
        <source>接收激光器返回</source>
        <translation>Принимать ответы лазера</translation>
    </message>
    <message>
        <source>激光使能输出:</source>
        <translation>Выход разрешения лазера:</translation>
    </message>
    <message>
        <source>红光输出:</source>
        <translation>Выход красного луча:</translation>
    </message>
    <message>
        <source>激光DA通道:</source>
        <translation>Канал DA лазера:</translation>
    </message>
    <message>
        <source>调高器类型:</source>
        <translation>Тип контроллера высоты:</translation>
    </message>
    <message>
        <source>板卡调高器</source>
        <translation>Контроллер высоты на плате</translation>
    </message>
    <message>
        <source>独立调高器</source>
        <translation>Отдельный контроллер высоты</translation>
    </message>
    <message>
        <source>电机号:</source>
        <translation>Номер двигателя:</translation>
    </message>
    <message>
        <source>开机提示电容标定</source>
        <translation>Напоминать о калибровке ёмкости при запуске</translation>
    </message>
    <message>
        <source>空气输出:</source>
        <translation>Выход воздуха:</translation>
    </message>
    <message>
        <source>氧气输出:</source>
        <translation>Выход кислорода:</translation>
    </message>
    <message>
        <source>氮气输出:</source>
        <translation>Выход азота:</translation>
    </message>
    <message>
        <source>空气压力报警输入:</source>
        <translation>Вход аварии давления воздуха:</translation>
    </message>
    <message>
        <source>空气报警常开</source>
        <translation>Авария воздуха нормально открытая</translation>
    </message>
    <message>
        <source>氧气压力报警输入:</source>
        <translation>Вход аварии давления кислорода:</translation>
    </message>
    <message>
        <source>氧气报警常开</source>
        <translation>Авария кислорода нормально открытая</translation>
    </message>
    <message>
        <source>氮气压力报警输入:</source>
        <translation>Вход аварии давления азота:</translation>
    </message>
    <message>
        <source>氮气报警常开</source>
        <translation>Авария азота нормально открытая</translation>
    </message>
    <message>
        <source>空气DA通道:</source>
        <translation>Канал DA воздуха:</translation>
    </message>
    <message>
        <source>氧气DA通道:</source>
        <translation>Канал DA кислорода:</translation>
    </message>
    <message>
        <source>氮气DA通道:</source>
        <translation>Канал DA азота:</translation>
    </message>
    <message>
        <source>启用Z轴(焦点)</source>
        <translation>Включить ось Z (фокус)</translation>
    </message>
    <message>
        <source>Z轴</source>
        <translation>Ось Z</translation>
    </message>
    <message>
        <source>Z负限位:</source>
        <translation>Минусовой предел Z:</translation>
    </message>
    <message>
        <source>Z正限位:</source>
        <translation>Плюсовой предел Z:</translation>
    </message>
    <message>
        <source>急停输入:</source>
        <translation>Вход аварийного останова:</translation>
    </message>
    <message>
        <source>急停常开</source>
        <translation>Аварийный останов нормально открытый</translation>
    </message>
    <message>
        <source>光栅输入:</source>
        <translation>Вход световой завесы:</translation>
    </message>
    <message>
        <source>光栅常开</source>
        <translation>Световая завеса нормально открытая</translation>
    </message>
    <message>
        <source>手动复位报警</source>
        <translation>Ручной сброс аварий</translation>
    </message>
    <message>
        <source>双驱偏差报警:</source>
        <translation>Авария рассогласования портала:</translation>
    </message>
    <message>
        <source>双驱危险偏差:</source>
        <translation>Опасное рассогласование портала:</translation>
    </message>
    <message>
        <source>从轴偏移:</source>
        <translation>Смещение ведомой оси:</translation>
    </message>
    <message>
        <source>自定义报警</source>
        <translation>Пользовательские аварии</translation>
    </message>
    <message>
        <source>扩展IO板数量:</source>
        <translation>Платы расширения IO:</translation>
    </message>
    <message>
        <source>报警灯闪烁</source>
        <translation>Мигание аварийной лампы</translation>
    </message>
    <message>
        <source>报警灯输出:</source>
        <translation>Выход аварийной лампы:</translation>
    </message>
    <message>
        <source>亮时间:</source>
        <translation>Время включения:</translation>
    </message>
    <message>
        <source>灭时间:</source>
        <translation>Время выключения:</translation>
    </message>
    <message>
        <source>启用心跳输出</source>
        <translation>Включить выход пульса</translation>
    </message>
    <message>
        <source>心跳输出:</source>
        <translation>Выход пульса:</translation>
    </message>
    <message>
        <source>心跳周期:</source>
        <translation>Период пульса:</translation>
    </message>
    <message>
        <source>润滑</source>
        <translation>Смазка</translation>
    </message>
    <message>
        <source>按时间润滑</source>
        <translation>Смазка по времени</translation>
    </message>
    <message>
        <source>润滑间隔时间:</source>
        <translation>Интервал смазки:</translation>
    </message>
    <message>
        <source>按里程润滑</source>
        <translation>Смазка по пробегу</translation>
    </message>
    <message>
        <source>润滑间隔里程:</source>
        <translation>Пробег между смазками:</translation>
    </message>
    <message>
        <source>润滑输出:</source>
        <translation>Выход смазки:</translation>
    </message>
    <message>
        <source>单次润滑时间:</source>
        <translation>Время смазки:</translation>
    </message>
    <message>
        <source>自定义输出</source>
        <translation>Пользовательские выходы</translation>
    </message>
    <message>
        <source>启用分区输出</source>
        <translation>Включить выходы зон</translation>
    </message>
    <message>
        <source>仅切割时打开分区输出</source>
        <translation>Выходы зон только при резке</translation>
    </message>
    <message>
        <source>延时关闭分区输出</source>
        <translation>Выключать выходы зон с задержкой</translation>
    </message>
    <message>
        <source>延时时间:</source>
        <translation>Задержка:</translation>
    </message>
    <message>
        <source>分区表</source>
        <translation>Таблица зон</translation>
    </message>
    <message>
        <source>按键</source>
        <translation>Клавиша</translation>
    </message>
    <message>
        <source>X移动方式:</source>
        <translation>Перемещение X:</translation>
    </message>
    <message>
        <source>移动相机</source>
        <translation>Перемещать камеру</translation>
    </message>
    <message>
        <source>移动工件</source>
        <translation>Перемещать заготовку</translation>
    </message>
    <message>
        <source>Y移动方式:</source>
        <translation>Перемещение Y:</translation>
    </message>
    <message>
        <source>对焦位置:</source>
        <translation>Позиция фокусировки:</translation>
    </message>
    <message>
        <source>当前位置</source>
        <translation>Текущая позиция</translation>
    </message>
    <message>
        <source>固定位置</source>
        <translation>Фиксированная позиция</translation>
    </message>
    <message>
        <source>mark点排序</source>
        <translation>Сортировать метки</translation>
    </message>
    <message>
        <source>识别失败弹窗提示</source>
        <translation>Сообщать об ошибке распознавания</translation>
    </message>
    <message>
        <source>连续识别使用间距</source>
        <translation>Использовать шаг при непрерывном распознавании</translation>
    </message>
    <message>
        <source>启动视觉模块</source>
        <translation>Включить модуль зрения</translation>
    </message>
    <message>
        <source>启用视觉寻边定位</source>
        <translation>Включить поиск края зрением</translation>
    </message>
    <message>
        <source>启动切管模块</source>
        <translation>Включить модуль труб</translation>
    </message>
    <message>
        <source>启用板管一体</source>
        <translation>Включить лист и трубу</translation>
    </message>
    <message>
        <source>查看qml报警</source>
        <translation>Показывать предупреждения QML</translation>
    </message>
    <message>
        <source>查看system报警</source>
        <translation>Показывать системные предупреждения</translation>
    </message>
    <message>
        <source>启用双切管</source>
        <translation>Включить две трубы</translation>
    </message>
    <message>
        <source>启用双工作台</source>
        <translation>Включить два стола</translation>
    </message>
    <message>
        <source>上层插补(测试)</source>
        <translation>Интерполяция на ПК (тест)</translation>
    </message>
    <message>
        <source>启用激光头随动图纸</source>
        <translation>Чертёж следует за головой</translation>
    </message>
    <message>
        <source>当切割选择图形时识别所有mark点</source>
        <translation>Распознавать все метки при резке выделенного</translation>
    </message>
    <message>
        <source>平台A</source>
        <translation>Платформа A</translation>
    </message>
    <message>
        <source>上料点:</source>
        <translation>Точка загрузки:</translation>
    </message>
    <message>
        <source>加工点:</source>
        <translation>Рабочая точка:</translation>
    </message>
    <message>
        <source>下料点:</source>
        <translation>Точка выгрузки:</translation>
    </message>
    <message>
        <source>平台A上料完成：</source>
        <translation>Платформа A загружена:</translation>
    </message>
    <message>
        <source>极性:</source>
        <translation>Полярность:</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Нормально закрытый</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Нормально открытый</translation>
    </message>
    <message>
        <source>平台A下料完成：</source>
        <translation>Платформа A выгружена:</translation>
    </message>
    <message>
        <source>平台B</source>
        <translation>Платформа B</translation>
    </message>
    <message>
        <source>平台B上料完成：</source>
        <translation>Платформа B загружена:</translation>
    </message>
    <message>
        <source>平台B下料完成：</source>
        <translation>Платформа B выгружена:</translation>
    </message>
    <message>
        <source>每运动</source>
        <translation>На перемещение</translation>
    </message>
    <message>
        <source>mm对应</source>
        <translation>мм соответствует</translation>
    </message>
    <message>
        <source>个脉冲</source>
        <translation>импульсов</translation>
    </message>
    <message>
        <source>JOG反向</source>
        <translation>Реверс JOG</translation>
    </message>
    <message>
        <source>编码器反向</source>
        <translation>Реверс энкодера</translation>
    </message>
    <message>
        <source>虚拟编码器</source>
        <translation>Виртуальный энкодер</translation>
    </message>
    <message>
        <source>旋转一周对应count</source>
        <translation>Отсчётов на оборот</translation>
    </message>
    <message>
        <source>轴号:</source>
        <translation>Номер оси:</translation>
    </message>
    <message>
        <source>Y2轴号:</source>
        <translation>Номер оси Y2:</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Подключить</translation>
    </message>
    <message>
        <source>连接中</source>
        <translation>Подключение…</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Не подключено</translation>
    </message>
    <message>
        <source>气体配置</source>
        <translation>Настройка газов</translation>
    </message>
    <message>
        <source>空气最大气压:</source>
        <translation>Макс. давл. воздуха:</translation>
    </message>
    <message>
        <source>氧气最大气压:</source>
        <translation>Макс. давл. кислорода:</translation>
    </message>
    <message>
        <source>氮气最大气压:</source>
        <translation>Макс. давл. азота:</translation>
    </message>
    <message>
        <source>高压空气输出:</source>
        <translation>Выход возд. ВД:</translation>
    </message>
    <message>
        <source>高压氧气输出:</source>
        <translation>Выход кислор. ВД:</translation>
    </message>
    <message>
        <source>高压氮气输出:</source>
        <translation>Выход азота ВД:</translation>
    </message>
    <message>
        <source>低压总阀输出:</source>
        <translation>Выход гл. клап. НД:</translation>
    </message>
    <message>
        <source>高压总阀输出:</source>
        <translation>Выход гл. клап. ВД:</translation>
    </message>
    <message>
        <source>总阀输出:</source>
        <translation>Выход гл. клапана:</translation>
    </message>
    <message>
        <source>DA电压范围:</source>
        <translation>Диапазон ЦАП:</translation>
    </message>
    <message>
        <source>关闭气体时将DA输出为0</source>
        <translation>ЦАП в 0 при выкл. газа</translation>
    </message>
    <message>
        <source>气体报警</source>
        <translation>Аварии газа</translation>
    </message>
    <message>
        <source>高压空气报警输入:</source>
        <translation>Вход авар. возд. ВД:</translation>
    </message>
    <message>
        <source>高压氧气报警输入:</source>
        <translation>Вход авар. кисл. ВД:</translation>
    </message>
    <message>
        <source>高压氮气报警输入:</source>
        <translation>Вход авар. азота ВД:</translation>
    </message>
    <message>
        <source>低压总阀报警输入:</source>
        <translation>Вход авар. клап. НД:</translation>
    </message>
    <message>
        <source>高压总阀报警输入:</source>
        <translation>Вход авар. клап. ВД:</translation>
    </message>
    <message>
        <source>总阀报警输入:</source>
        <translation>Вход авар. гл. клап.:</translation>
    </message>
    <message>
        <source>报警电平:</source>
        <translation>Уровень аварии:</translation>
    </message>
</context>
<context>
    <name>CraftAutoCoolPoint</name>
    <message>
        <source>冷却点</source>
        <translation>Точка охлаждения</translation>
    </message>
    <message>
        <source>引入点冷却</source>
        <translation>Охлаждение в точке входа</translation>
    </message>
    <message>
        <source>尖角冷却</source>
        <translation>Охлаждение на острых углах</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Угол</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftBreakUpDialog</name>
    <message>
        <source>打散</source>
        <translation>Разгруппировать</translation>
    </message>
    <message>
        <source>切碎</source>
        <translation>Нарезка отхода</translation>
    </message>
    <message>
        <source>先区分内外模</source>
        <translation>Сначала различить контуры</translation>
    </message>
    <message>
        <source>方式：</source>
        <translation>Способ:</translation>
    </message>
    <message>
        <source>按切碎线间距</source>
        <translation>По шагу линий</translation>
    </message>
    <message>
        <source>按切碎线数量</source>
        <translation>По числу линий</translation>
    </message>
    <message>
        <source>切碎间距：</source>
        <translation>Шаг:</translation>
    </message>
    <message>
        <source>纬线数量：</source>
        <translation>Гориз. линий:</translation>
    </message>
    <message>
        <source>经线数量：</source>
        <translation>Верт. линий:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消切碎</source>
        <translation>Убрать нарезку</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftCheckLeadDialog</name>
    <message>
        <source>引线检查</source>
        <translation>Проверка подводов</translation>
    </message>
    <message>
        <source>命令：引线检查</source>
        <translation>Команда: проверка подводов</translation>
    </message>
    <message>
        <source>修复方式</source>
        <translation>Способ исправления</translation>
    </message>
    <message>
        <source>修改位置</source>
        <translation>Изменить положение</translation>
    </message>
    <message>
        <source>修改长度</source>
        <translation>Изменить длину</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftDockedDialog</name>
    <message>
        <source>停靠</source>
        <translation>Примыкание</translation>
    </message>
</context>
<context>
    <name>CraftGapDialog</name>
    <message>
        <source>缺口</source>
        <translation>Разрыв</translation>
    </message>
    <message>
        <source>长度：</source>
        <translation>Длина:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftLeadDialog</name>
    <message>
        <source>引入引出线</source>
        <translation>Подвод и отвод</translation>
    </message>
    <message>
        <source>无</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Прямая</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Дуга</translation>
    </message>
    <message>
        <source>直线+圆弧</source>
        <translation>Прямая и дуга</translation>
    </message>
    <message>
        <source>优先顶点引入</source>
        <translation>Предпочитать вершины</translation>
    </message>
    <message>
        <source>优先长边引入</source>
        <translation>Предпочитать длинные стороны</translation>
    </message>
    <message>
        <source>总长比例设定</source>
        <translation>Положение по доле длины</translation>
    </message>
    <message>
        <source>不改变原起点</source>
        <translation>Не менять начальную точку</translation>
    </message>
    <message>
        <source>引入线</source>
        <translation>Подвод</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Угол</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Длина</translation>
    </message>
    <message>
        <source>半径</source>
        <translation>Радиус</translation>
    </message>
    <message>
        <source>不开光</source>
        <translation>Без луча</translation>
    </message>
    <message>
        <source>引出线</source>
        <translation>Отвод</translation>
    </message>
    <message>
        <source>引入位置</source>
        <translation>Положение подвода</translation>
    </message>
    <message>
        <source>起点</source>
        <translation>Начальная точка</translation>
    </message>
    <message>
        <source>比例</source>
        <translation>Доля</translation>
    </message>
    <message>
        <source>仅封闭图形</source>
        <translation>Только замкнутые</translation>
    </message>
    <message>
        <source>仅内模</source>
        <translation>Только внутренние</translation>
    </message>
    <message>
        <source>仅外模</source>
        <translation>Только внешние</translation>
    </message>
    <message>
        <source>引线检查</source>
        <translation>Проверка подводов</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>CraftManualMicroLinkDialog</name>
    <message>
        <source>手动微连</source>
        <translation>Ручная микроперемычка</translation>
    </message>
    <message>
        <source>微连长度</source>
        <translation>Длина перемычки</translation>
    </message>
    <message>
        <source>微连中</source>
        <translation>Установка…</translation>
    </message>
    <message>
        <source>开始微连</source>
        <translation>Начать</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>CraftMicroLinkDialog</name>
    <message>
        <source>自动微连</source>
        <translation>Автоматические микроперемычки</translation>
    </message>
    <message>
        <source>微连间隔不得小于微连长度!</source>
        <translation>Интервал микроперемычек не должен быть меньше их длины!</translation>
    </message>
    <message>
        <source>方式：</source>
        <translation>Способ:</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Количество</translation>
    </message>
    <message>
        <source>间隔</source>
        <translation>Интервал</translation>
    </message>
    <message>
        <source>微连长度</source>
        <translation>Длина микроперемычки</translation>
    </message>
    <message>
        <source>拐角避让</source>
        <translation>Избегать углов</translation>
    </message>
    <message>
        <source>避让长度</source>
        <translation>Длина отступа</translation>
    </message>
    <message>
        <source>避让角度</source>
        <translation>Угол отступа</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Очистить</translation>
    </message>
</context>
<context>
    <name>CraftMutiCircle</name>
    <message>
        <source>多圈</source>
        <translation>Несколько кругов</translation>
    </message>
    <message>
        <source>请输入切割圈数：</source>
        <translation>Введите число проходов резки:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftOffsetDialog</name>
    <message>
        <source>补偿</source>
        <translation>Компенсация</translation>
    </message>
    <message>
        <source>方式：</source>
        <translation>Способ:</translation>
    </message>
    <message>
        <source>全部内缩</source>
        <translation>Сжать все</translation>
    </message>
    <message>
        <source>全部外扩</source>
        <translation>Расширить все</translation>
    </message>
    <message>
        <source>内模内缩，外模外扩</source>
        <translation>Внутренние сжать, внешние расширить</translation>
    </message>
    <message>
        <source>外模内缩，内模外扩</source>
        <translation>Внешние сжать, внутренние расширить</translation>
    </message>
    <message>
        <source>外扩：</source>
        <translation>Расширение:</translation>
    </message>
    <message>
        <source>内缩：</source>
        <translation>Сжатие:</translation>
    </message>
    <message>
        <source>圆角</source>
        <translation>Скруглённые углы</translation>
    </message>
    <message>
        <source>生成新图形</source>
        <translation>Создать новые фигуры</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftOverCutDialog</name>
    <message>
        <source>过切</source>
        <translation>Перерез</translation>
    </message>
    <message>
        <source>长度：</source>
        <translation>Длина:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftReleaseAngleDialog</name>
    <message>
        <source>释放角</source>
        <translation>Разгрузка угла</translation>
    </message>
    <message>
        <source>请指定半径：</source>
        <translation>Радиус:</translation>
    </message>
    <message>
        <source>最小角度：</source>
        <translation>Минимальный угол:</translation>
    </message>
    <message>
        <source>最大角度：</source>
        <translation>Максимальный угол:</translation>
    </message>
    <message>
        <source>自动释放角不做起点</source>
        <translation>Не начинать в разгруженных углах</translation>
    </message>
    <message>
        <source>自动释放角</source>
        <translation>Автоматическая разгрузка углов</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftReverseAngleDialog</name>
    <message>
        <source>倒圆角</source>
        <translation>Скругление углов</translation>
    </message>
    <message>
        <source>请指定半径：</source>
        <translation>Радиус:</translation>
    </message>
    <message>
        <source>最小角度：</source>
        <translation>Минимальный угол:</translation>
    </message>
    <message>
        <source>最大角度：</source>
        <translation>Максимальный угол:</translation>
    </message>
    <message>
        <source>自动倒圆角不做起点</source>
        <translation>Не начинать в скруглённых углах</translation>
    </message>
    <message>
        <source>自动倒圆角</source>
        <translation>Автоматическое скругление</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CraftRingCutDialog</name>
    <message>
        <source>环切</source>
        <translation>Кольцевой рез</translation>
    </message>
    <message>
        <source>外延长度</source>
        <translation>Длина продления</translation>
    </message>
    <message>
        <source>最大角度</source>
        <translation>Максимальный угол</translation>
    </message>
    <message>
        <source>不出光</source>
        <translation>Без луча</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Очистить</translation>
    </message>
</context>
<context>
    <name>CutRangeDialog</name>
    <message>
        <source>加工范围</source>
        <translation>Рабочая область</translation>
    </message>
</context>
<context>
    <name>CutWorkManager</name>
    <message>
        <source>加工管理</source>
        <translation>Управление заданиями</translation>
    </message>
</context>
<context>
    <name>DoubleInterpDialog</name>
    <message>
        <source>轴信息</source>
        <translation>Оси</translation>
    </message>
    <message>
        <source>双Y轴控制台</source>
        <translation>Пульт двух осей Y</translation>
    </message>
    <message>
        <source>双Y控制台</source>
        <translation>Пульт двух осей Y</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>PLC编辑</source>
        <translation>Редактировать PLC</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Управление</translation>
    </message>
    <message>
        <source>启动(自动)</source>
        <translation>Пуск (авто)</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>正在执行的自动化流程</source>
        <translation>Выполняемый шаг автоматики</translation>
    </message>
    <message>
        <source>双插补</source>
        <translation>Двойная интерполяция</translation>
    </message>
</context>
<context>
    <name>DoubleInterpSelectFileDialog</name>
    <message>
        <source>双插补选择文件</source>
        <translation>Файлы двойной интерполяции</translation>
    </message>
</context>
<context>
    <name>DoubleXDialog</name>
    <message>
        <source>双旋转轴控制台</source>
        <translation>Пульт двух поворотных осей</translation>
    </message>
    <message>
        <source>浮动坐标系</source>
        <translation>Плавающие координаты</translation>
    </message>
    <message>
        <source>工件坐标系%1</source>
        <translation>Рабочие координаты %1</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Управление</translation>
    </message>
    <message>
        <source>旋转轴A</source>
        <translation>Поворотная ось A</translation>
    </message>
    <message>
        <source>旋转轴B</source>
        <translation>Поворотная ось B</translation>
    </message>
    <message>
        <source>W轴参数</source>
        <translation>Ось W</translation>
    </message>
    <message>
        <source>A旋转W位</source>
        <translation>W оси A</translation>
    </message>
    <message>
        <source>B旋转W位</source>
        <translation>W оси B</translation>
    </message>
    <message>
        <source>当前W</source>
        <translation>Текущая W</translation>
    </message>
    <message>
        <source>A旋转零点：</source>
        <translation>Ноль оси A:</translation>
    </message>
    <message>
        <source>B旋转零点：</source>
        <translation>Ноль оси B:</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormSelectFileDialog</name>
    <message>
        <source>双平台参数</source>
        <translation>Параметры двух платформ</translation>
    </message>
    <message>
        <source>浮动坐标系</source>
        <translation>Плавающие координаты</translation>
    </message>
    <message>
        <source>工件坐标系%1</source>
        <translation>Рабочие координаты %1</translation>
    </message>
    <message>
        <source>双Y轴不同文件</source>
        <translation>Разные файлы для осей Y</translation>
    </message>
    <message>
        <source>A工位</source>
        <translation>Позиция A</translation>
    </message>
    <message>
        <source>B工位</source>
        <translation>Позиция B</translation>
    </message>
    <message>
        <source>位置设置</source>
        <translation>Положение</translation>
    </message>
    <message>
        <source>工位零点：</source>
        <translation>Ноль позиции:</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>AxisInfoArea</name>
    <message>
        <source>激光通道1：</source>
        <translation>Лазерный канал 1:</translation>
    </message>
    <message>
        <source>激光通道2：</source>
        <translation>Лазерный канал 2:</translation>
    </message>
    <message>
        <source>开</source>
        <translation>вкл</translation>
    </message>
    <message>
        <source>关</source>
        <translation>выкл</translation>
    </message>
</context>
<context>
    <name>DoubleInterpSelectFileDialog</name>
    <message>
        <source>双平台参数</source>
        <translation>Параметры двух платформ</translation>
    </message>
    <message>
        <source>工件坐标系%1</source>
        <translation>Рабочие координаты %1</translation>
    </message>
    <message>
        <source>X1-Y1工位</source>
        <translation>Позиция X1-Y1</translation>
    </message>
    <message>
        <source>X1-Y2工位</source>
        <translation>Позиция X1-Y2</translation>
    </message>
    <message>
        <source>工位设置</source>
        <translation>Позиции</translation>
    </message>
    <message>
        <source>PLC设置</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>双插补不同文件</source>
        <translation>Разные файлы для платформ</translation>
    </message>
    <message>
        <source>工位零点：</source>
        <translation>Ноль позиции:</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormDebug</name>
    <message>
        <source>双平台调试</source>
        <translation>Отладка двойной платформы</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormDebug</name>
    <message>
        <source>双Y轴参数</source>
        <translation>Параметры двух осей Y</translation>
    </message>
    <message>
        <source>送料轴Y1</source>
        <translation>Ось подачи Y1</translation>
    </message>
    <message>
        <source>送料轴Y2</source>
        <translation>Ось подачи Y2</translation>
    </message>
    <message>
        <source>工作点</source>
        <translation>Рабочая точка</translation>
    </message>
    <message>
        <source>上料点</source>
        <translation>Точка загрузки</translation>
    </message>
    <message>
        <source>下料点</source>
        <translation>Точка выгрузки</translation>
    </message>
    <message>
        <source>Y1上料点：</source>
        <translation>Y1 точка загрузки:</translation>
    </message>
    <message>
        <source> 工作点：</source>
        <translation> Рабочая точка:</translation>
    </message>
    <message>
        <source> 下料点：</source>
        <translation> Точка выгрузки:</translation>
    </message>
    <message>
        <source>Y2上料点：</source>
        <translation>Y2 точка загрузки:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormDialog</name>
    <message>
        <source>轴信息</source>
        <translation>Оси</translation>
    </message>
    <message>
        <source>双Y轴控制台</source>
        <translation>Пульт двух осей Y</translation>
    </message>
    <message>
        <source>双Y控制台</source>
        <translation>Пульт двух осей Y</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Управление</translation>
    </message>
    <message>
        <source>平台A</source>
        <translation>Стол A</translation>
    </message>
    <message>
        <source>平台B</source>
        <translation>Стол B</translation>
    </message>
    <message>
        <source>启动(自动)</source>
        <translation>Пуск (авто)</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>工作点</source>
        <translation>Рабочая точка</translation>
    </message>
    <message>
        <source>上料点</source>
        <translation>Точка загрузки</translation>
    </message>
    <message>
        <source>下料点</source>
        <translation>Точка выгрузки</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Другое</translation>
    </message>
    <message>
        <source>双平台</source>
        <translation>Двойная платформа</translation>
    </message>
</context>
<context>
    <name>DoublePlatFormSelectFileDialog</name>
    <message>
        <source>双平台选择文件</source>
        <translation>Файлы двойной платформы</translation>
    </message>
</context>
<context>
    <name>DoubleXDialog</name>
    <message>
        <source>双X</source>
        <translation>Двойной X</translation>
    </message>
</context>
<context>
    <name>DxfFileDialog</name>
    <message>
        <source>文件名:</source>
        <translation>Имя файла:</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>文件类型:</source>
        <translation>Тип файла:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>开启预览</source>
        <translation>Просмотр</translation>
    </message>
</context>
<context>
    <name>EditCircleFlyCutDialog</name>
    <message>
        <source>圆飞切</source>
        <translation>Летучая резка окружностей</translation>
    </message>
    <message>
        <source>圆弧飞切</source>
        <translation>Летучая резка окружностей</translation>
    </message>
    <message>
        <source>飞行连接两圆最大间距</source>
        <translation>Макс. перелёт между окружностями</translation>
    </message>
    <message>
        <source>圆弧先排序在飞切</source>
        <translation>Сортировать окружности перед резкой</translation>
    </message>
    <message>
        <source>局部最短空移</source>
        <translation>Кратчайшие холостые ходы</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Изнутри наружу</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Слева направо</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Справа налево</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Сверху вниз</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Снизу вверх</translation>
    </message>
    <message>
        <source>模糊识别整圆</source>
        <translation>Распознавать почти окружности</translation>
    </message>
    <message>
        <source>识别偏差：</source>
        <translation>Допуск распознавания:</translation>
    </message>
    <message>
        <source>安全飞切</source>
        <translation>Безопасная летучая резка</translation>
    </message>
    <message>
        <source>按零件飞切</source>
        <translation>Летучая резка по деталям</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditCubeCrossDialog</name>
    <message>
        <source>相贯线</source>
        <translation>Линия пересечения</translation>
    </message>
</context>
<context>
    <name>EditCubeRadiusDialog</name>
    <message>
        <source>管材半径</source>
        <translation>Радиус трубы</translation>
    </message>
</context>
<context>
    <name>EditCubeSectionDialog</name>
    <message>
        <source>斜切</source>
        <translation>Косой рез</translation>
    </message>
</context>
<context>
    <name>EditCurseChart</name>
    <message>
        <source>工艺</source>
        <translation>Техпроцесс</translation>
    </message>
    <message>
        <source>速度-功率/频率 图表(</source>
        <translation>Диаграмма скорость - мощность/частота (</translation>
    </message>
    <message>
        <source>点)</source>
        <translation>точек)</translation>
    </message>
    <message>
        <source>功率</source>
        <translation>Мощность</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>复制到</source>
        <translation>Копировать в</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>绝对值显示</source>
        <translation>Абсолютные значения</translation>
    </message>
    <message>
        <source>平滑方式</source>
        <translation>Интерполяция</translation>
    </message>
    <message>
        <source>分段</source>
        <translation>Ступени</translation>
    </message>
    <message>
        <source>线性</source>
        <translation>Линейная</translation>
    </message>
    <message>
        <source>平滑</source>
        <translation>Сглаженная</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>Сохранить в файл</translation>
    </message>
    <message>
        <source>从文件读取</source>
        <translation>Загрузить из файла</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>EditCvtSmallToPointDialog</name>
    <message>
        <source>小图形转点</source>
        <translation>Мелкие контуры в точки</translation>
    </message>
</context>
<context>
    <name>EditFullOfPlaceDialog</name>
    <message>
        <source>布满</source>
        <translation>Заполнить лист</translation>
    </message>
    <message>
        <source>允许旋转</source>
        <translation>Разрешить поворот</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>完成删除原图</source>
        <translation>Удалить исходную фигуру после заполнения</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>板材留边</source>
        <translation>Отступ от края листа</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>零件间距</source>
        <translation>Расстояние между деталями</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Высота</translation>
    </message>
</context>
<context>
    <name>EditJavaScriptDialog</name>
    <message>
        <source>javaScript脚本编辑</source>
        <translation>Скрипты JavaScript</translation>
    </message>
    <message>
        <source>js脚本名称</source>
        <translation>Имя скрипта</translation>
    </message>
    <message>
        <source>js脚本路径</source>
        <translation>Путь скрипта</translation>
    </message>
    <message>
        <source>显示在界面</source>
        <translation>На панели</translation>
    </message>
    <message>
        <source>按下松开</source>
        <translation>Нажать и отпустить</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Выполнить</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>添加到PLC</source>
        <translation>Добавить в PLC</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Введите имя</translation>
    </message>
    <message>
        <source>  JavaScript脚本默认编辑器：</source>
        <translation>  Редактор JavaScript по умолчанию: </translation>
    </message>
    <message>
        <source>（未设置，使用内置编辑器）</source>
        <translation>(не задан: используется встроенный редактор)</translation>
    </message>
</context>
<context>
    <name>EditLayerIndexDialog</name>
    <message>
        <source>指定加工分层</source>
        <translation>Назначить слой</translation>
    </message>
    <message>
        <source>图层</source>
        <translation>Слой</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditLayerSortDialog</name>
    <message>
        <source>图层排序</source>
        <translation>Порядок слоёв</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Слева направо</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Справа налево</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>От малого к большому</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Сверху вниз</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Снизу вверх</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>От большого к малому</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Изнутри наружу</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Снаружи внутрь</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Ближайший локально</translation>
    </message>
    <message>
        <source>工艺</source>
        <translation>Техпроцесс</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditMergePolyline</name>
    <message>
        <source>合并相连线</source>
        <translation>Объединить соединённые линии</translation>
    </message>
    <message>
        <source>合并精度(最大距离)</source>
        <translation>Точность объединения (макс. расстояние)</translation>
    </message>
    <message>
        <source>范围：</source>
        <translation>Область:</translation>
    </message>
    <message>
        <source>对选中图形生效</source>
        <translation>Для выбранных фигур</translation>
    </message>
    <message>
        <source>对全部图形生效</source>
        <translation>Для всех фигур</translation>
    </message>
    <message>
        <source>合并相同斜度线</source>
        <translation>Объединить линии с одинаковым наклоном</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditMirrorDialog</name>
    <message>
        <source>镜像</source>
        <translation>Зеркало</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>По горизонтали</translation>
    </message>
    <message>
        <source>垂直</source>
        <translation>По вертикали</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditMutiFileConfig</name>
    <message>
        <source>2多文件编辑</source>
        <translation>Редактирование нескольких файлов</translation>
    </message>
    <message>
        <source>浮动坐标系</source>
        <translation>Плавающая система координат</translation>
    </message>
    <message>
        <source>工件坐标系</source>
        <translation>Система координат детали</translation>
    </message>
    <message>
        <source>开启多文件加工</source>
        <translation>Включить обработку нескольких файлов</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>全部清除</source>
        <translation>Очистить всё</translation>
    </message>
    <message>
        <source>图形导入成功输出：</source>
        <translation>Выход при успешном импорте чертежа:</translation>
    </message>
    <message>
        <source>图形导入成功通知</source>
        <translation>Уведомлять об успешном импорте чертежа</translation>
    </message>
    <message>
        <source>输入口</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>坐标系</source>
        <translation>Система координат</translation>
    </message>
    <message>
        <source>多文件打开图纸</source>
        <translation>Открыть чертежи из нескольких файлов</translation>
    </message>
    <message>
        <source>文件读取后自动开始加工</source>
        <translation>Начинать обработку после чтения файла</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>多文件加工</source>
        <translation>Обработка нескольких файлов</translation>
    </message>
</context>
<context>
    <name>EditRectFlyCutDialog</name>
    <message>
        <source>矩形飞切</source>
        <translation>Летучая резка прямоугольников</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Слева сверху</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Справа сверху</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Слева снизу</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Справа снизу</translation>
    </message>
    <message>
        <source>允许距离偏差：</source>
        <translation>Допуск столбца:</translation>
    </message>
    <message>
        <source>光滑连接最大距离：</source>
        <translation>Макс. плавное соединение:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditRegularArray</name>
    <message>
        <source>矩形阵列</source>
        <translation>Прямоугольный массив</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>Строк</translation>
    </message>
    <message>
        <source>行距</source>
        <translation>Шаг строк</translation>
    </message>
    <message>
        <source>列数</source>
        <translation>Столбцов</translation>
    </message>
    <message>
        <source>列距</source>
        <translation>Шаг столбцов</translation>
    </message>
    <message>
        <source>间距类型</source>
        <translation>Тип шага</translation>
    </message>
    <message>
        <source>间距</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Смещение</translation>
    </message>
    <message>
        <source>向左</source>
        <translation>Влево</translation>
    </message>
    <message>
        <source>向右</source>
        <translation>Вправо</translation>
    </message>
    <message>
        <source>向上</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>向下</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditRotationDialog</name>
    <message>
        <source>旋转</source>
        <translation>Поворот</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Угол</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditRunwayFlyCutDialog</name>
    <message>
        <source>跑道飞切</source>
        <translation>Летучая резка пазов</translation>
    </message>
    <message>
        <source>跑道型飞切</source>
        <translation>Летучая резка пазов</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Слева сверху</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Справа сверху</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Слева снизу</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Справа снизу</translation>
    </message>
    <message>
        <source>允许距离偏差：</source>
        <translation>Допуск ряда:</translation>
    </message>
    <message>
        <source>光滑连接最大距离：</source>
        <translation>Макс. плавное соединение:</translation>
    </message>
    <message>
        <source>最大飞行线长度</source>
        <translation>Макс. длина перелёта</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditScaleDialog</name>
    <message>
        <source>缩放</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>尺寸缩放超过100m，设置失败</source>
        <translation>Размер больше 100 м не принят</translation>
    </message>
    <message>
        <source>缩放倍数无效，设置失败</source>
        <translation>Неверный коэффициент, не принят</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>倍数</source>
        <translation>Коэффициент</translation>
    </message>
    <message>
        <source>等比</source>
        <translation>Пропорционально</translation>
    </message>
    <message>
        <source>不计算工艺</source>
        <translation>Без технологии</translation>
    </message>
    <message>
        <source>同步到相似图形</source>
        <translation>Применить к похожим</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditShearDialog</name>
    <message>
        <source>倾斜</source>
        <translation>Наклон</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditTranslateDialog</name>
    <message>
        <source>平移</source>
        <translation>Перенос</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Смещение</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Координаты</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditVisionGroupDialog</name>
    <message>
        <source>视觉分组</source>
        <translation>Группы зрения</translation>
    </message>
    <message>
        <source>请指定分组序号：</source>
        <translation>Номер группы:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>EditVisionGroupIsCut</name>
    <message>
        <source>视觉分组加工</source>
        <translation>Резка групп зрения</translation>
    </message>
    <message>
        <source>指定分组加工窗口</source>
        <translation>Группы для резки</translation>
    </message>
    <message>
        <source>允许加工的图形</source>
        <translation>Резать: группа </translation>
    </message>
    <message>
        <source>不允许加工的图形</source>
        <translation>Не резать: группа </translation>
    </message>
    <message>
        <source>开启设定分组模式</source>
        <translation>Режим групп</translation>
    </message>
    <message>
        <source>加工完恢复可加工模式</source>
        <translation>Восстановить после задания</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>设置可分组加工：</source>
        <translation>Резать группы:</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Группа </translation>
    </message>
    <message>
        <source>指定分组加工信息统计：</source>
        <translation>Итог:</translation>
    </message>
</context>
<context>
    <name>FirstReturnOrgDialog</name>
    <message>
        <source>回零</source>
        <translation>В ноль</translation>
    </message>
</context>
<context>
    <name>FocusTestDialog</name>
    <message>
        <source>焦点测试</source>
        <translation>Тест фокуса</translation>
    </message>
    <message>
        <source>焦点测试不可用</source>
        <translation>Тест фокуса недоступен</translation>
    </message>
    <message>
        <source>生成图纸</source>
        <translation>Создать чертёж</translation>
    </message>
    <message>
        <source>起始焦点位置:</source>
        <translation>Начальный фокус:</translation>
    </message>
    <message>
        <source>终止焦点位置:</source>
        <translation>Конечный фокус:</translation>
    </message>
    <message>
        <source>焦点间距:</source>
        <translation>Шаг фокуса:</translation>
    </message>
    <message>
        <source>线段长度:</source>
        <translation>Длина линии:</translation>
    </message>
    <message>
        <source>线段间距:</source>
        <translation>Шаг линий:</translation>
    </message>
    <message>
        <source>外框宽度:</source>
        <translation>Ширина рамки:</translation>
    </message>
    <message>
        <source>工艺设置</source>
        <translation>Настройки слоя</translation>
    </message>
    <message>
        <source>测试说明</source>
        <translation>Пояснения к тесту</translation>
    </message>
    <message>
        <source>切割开始前请先将焦点回原</source>
        <translation>Перед резкой верните фокус в ноль</translation>
    </message>
    <message>
        <source>建议采用1mm厚度薄板进行测试</source>
        <translation>Для теста используйте лист 1 мм</translation>
    </message>
    <message>
        <source>切割参数使用工艺1</source>
        <translation>Тест режет с параметрами слоя 1</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Начать тест</translation>
    </message>
    <message>
        <source>停止测试</source>
        <translation>Остановить тест</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>HeightControllerDialog</name>
    <message>
        <source>调高器(已连接)</source>
        <translation>Контроллер высоты (подключён)</translation>
    </message>
    <message>
        <source>调高器(未连接)</source>
        <translation>Контроллер высоты (не подключён)</translation>
    </message>
    <message>
        <source>调高器尚未连接</source>
        <translation>Контроллер высоты не подключён</translation>
    </message>
    <message>
        <source>刷新成功</source>
        <translation>Обновление выполнено</translation>
    </message>
    <message>
        <source>刷新失败</source>
        <translation>Ошибка обновления</translation>
    </message>
    <message>
        <source>固件刷新</source>
        <translation>Обновление прошивки</translation>
    </message>
    <message>
        <source>穿孔方式</source>
        <translation>Способ пробивки</translation>
    </message>
    <message>
        <source>一级穿孔高度</source>
        <translation>Высота пробивки 1</translation>
    </message>
    <message>
        <source>一级穿孔延时</source>
        <translation>Задержка пробивки 1</translation>
    </message>
    <message>
        <source>一级穿孔速度</source>
        <translation>Скорость пробивки 1</translation>
    </message>
    <message>
        <source>二级穿孔</source>
        <translation>Пробивка 2</translation>
    </message>
    <message>
        <source>二级穿孔高度</source>
        <translation>Высота пробивки 2</translation>
    </message>
    <message>
        <source>二级穿孔延时</source>
        <translation>Задержка пробивки 2</translation>
    </message>
    <message>
        <source>二级穿孔速度</source>
        <translation>Скорость пробивки 2</translation>
    </message>
    <message>
        <source>三级穿孔</source>
        <translation>Пробивка 3</translation>
    </message>
    <message>
        <source>三级穿孔高度</source>
        <translation>Высота пробивки 3</translation>
    </message>
    <message>
        <source>三级穿孔延时</source>
        <translation>Задержка пробивки 3</translation>
    </message>
    <message>
        <source>三级穿孔速度</source>
        <translation>Скорость пробивки 3</translation>
    </message>
    <message>
        <source>跟随高度</source>
        <translation>Высота слежения</translation>
    </message>
    <message>
        <source>跟随等级</source>
        <translation>Уровень слежения</translation>
    </message>
    <message>
        <source>跟随误差阈值</source>
        <translation>Порог ошибки слежения</translation>
    </message>
    <message>
        <source>跟随误差延时</source>
        <translation>Задержка ошибки слежения</translation>
    </message>
    <message>
        <source>直角跟随</source>
        <translation>Слежение на углах</translation>
    </message>
    <message>
        <source>直角跟随高度</source>
        <translation>Высота слежения на углах</translation>
    </message>
    <message>
        <source>回中坐标</source>
        <translation>Координата центра</translation>
    </message>
    <message>
        <source>停靠位置</source>
        <translation>Позиция парковки</translation>
    </message>
    <message>
        <source>最大行程</source>
        <translation>Макс. ход</translation>
    </message>
    <message>
        <source>空移速度</source>
        <translation>Скорость холостого хода</translation>
    </message>
    <message>
        <source>点动低速</source>
        <translation>Толчок медленный</translation>
    </message>
    <message>
        <source>点动中速</source>
        <translation>Толчок средний</translation>
    </message>
    <message>
        <source>点动高速</source>
        <translation>Толчок быстрый</translation>
    </message>
    <message>
        <source>软限位</source>
        <translation>Программные пределы</translation>
    </message>
    <message>
        <source>停止时保持报警</source>
        <translation>Сохранять аварии при останове</translation>
    </message>
    <message>
        <source>切割碰撞报警延时</source>
        <translation>Задержка аварии столкновения при резке</translation>
    </message>
    <message>
        <source>穿孔碰撞报警延时</source>
        <translation>Задержка аварии столкновения при пробивке</translation>
    </message>
    <message>
        <source>空移碰撞报警延时</source>
        <translation>Задержка аварии столкновения при холостом ходе</translation>
    </message>
    <message>
        <source>伺服报警</source>
        <translation>Авария сервопривода</translation>
    </message>
    <message>
        <source>编码器报警</source>
        <translation>Авария энкодера</translation>
    </message>
    <message>
        <source>上限位</source>
        <translation>Верхний концевик</translation>
    </message>
    <message>
        <source>下限位</source>
        <translation>Нижний концевик</translation>
    </message>
    <message>
        <source>Z坐标错误</source>
        <translation>Ошибка координаты Z</translation>
    </message>
    <message>
        <source>Z超程</source>
        <translation>Перебег Z</translation>
    </message>
    <message>
        <source>电容变小</source>
        <translation>Ёмкость уменьшилась</translation>
    </message>
    <message>
        <source>寻边中</source>
        <translation>Поиск края</translation>
    </message>
    <message>
        <source>寻边完成</source>
        <translation>Поиск края завершён</translation>
    </message>
    <message>
        <source>到达切割面</source>
        <translation>Поверхность резки достигнута</translation>
    </message>
    <message>
        <source>一级穿孔到位</source>
        <translation>Пробивка 1 достигнута</translation>
    </message>
    <message>
        <source>二级穿孔到位</source>
        <translation>Пробивка 2 достигнута</translation>
    </message>
    <message>
        <source>三级穿孔到位</source>
        <translation>Пробивка 3 достигнута</translation>
    </message>
    <message>
        <source>停靠到位</source>
        <translation>В парковке</translation>
    </message>
    <message>
        <source>菜单数据更新</source>
        <translation>Данные меню обновлены</translation>
    </message>
    <message>
        <source>保持跟随高度</source>
        <translation>Сохранять высоту слежения</translation>
    </message>
    <message>
        <source>电机标定完成</source>
        <translation>Калибровка двигателя завершена</translation>
    </message>
    <message>
        <source>电容标定完成</source>
        <translation>Калибровка ёмкости завершена</translation>
    </message>
    <message>
        <source>自动整定完成</source>
        <translation>Автонастройка завершена</translation>
    </message>
    <message>
        <source>渐进穿孔等待</source>
        <translation>Ожидание прогрессивной пробивки</translation>
    </message>
    <message>
        <source>移动完成</source>
        <translation>Перемещение завершено</translation>
    </message>
    <message>
        <source>回原完成</source>
        <translation>Возврат завершён</translation>
    </message>
    <message>
        <source>蛙跳到安全高度</source>
        <translation>Прыжок на безопасную высоту</translation>
    </message>
    <message>
        <source>蛙跳完成</source>
        <translation>Прыжок завершён</translation>
    </message>
    <message>
        <source>标定进行中</source>
        <translation>Идёт калибровка</translation>
    </message>
    <message>
        <source>标定失败</source>
        <translation>Ошибка калибровки</translation>
    </message>
    <message>
        <source>标定曲线优</source>
        <translation>Кривая калибровки: отлично</translation>
    </message>
    <message>
        <source>标定曲线良</source>
        <translation>Кривая калибровки: хорошо</translation>
    </message>
    <message>
        <source>标定曲线一般</source>
        <translation>Кривая калибровки: удовлетворительно</translation>
    </message>
    <message>
        <source>无</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>碰撞</source>
        <translation>Столкновение</translation>
    </message>
    <message>
        <source>无电容</source>
        <translation>Нет ёмкости</translation>
    </message>
    <message>
        <source>电容丢失</source>
        <translation>Потеря ёмкости</translation>
    </message>
    <message>
        <source>超偏差</source>
        <translation>Превышение отклонения</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>菜单设置</source>
        <translation>Настройки меню</translation>
    </message>
    <message>
        <source>电机标定</source>
        <translation>Калибровка двигателя</translation>
    </message>
    <message>
        <source>电容标定</source>
        <translation>Калибровка ёмкости</translation>
    </message>
    <message>
        <source>自动标定</source>
        <translation>Автокалибровка</translation>
    </message>
    <message>
        <source>回原</source>
        <translation>Ноль</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Слежение</translation>
    </message>
    <message>
        <source>上升</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>下降</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>急停</source>
        <translation>Аварийный останов</translation>
    </message>
    <message>
        <source>直接穿孔</source>
        <translation>Прямая пробивка</translation>
    </message>
    <message>
        <source>分段穿孔</source>
        <translation>Ступенчатая пробивка</translation>
    </message>
    <message>
        <source>渐进穿孔</source>
        <translation>Прогрессивная пробивка</translation>
    </message>
    <message>
        <source>调高器参数</source>
        <translation>Параметры контроллера высоты</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Прочитать</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>调高器状态</source>
        <translation>Состояние контроллера высоты</translation>
    </message>
    <message>
        <source>当前高度：</source>
        <translation>Текущая высота:</translation>
    </message>
    <message>
        <source>运行状态：</source>
        <translation>Состояние:</translation>
    </message>
    <message>
        <source>系统报警：</source>
        <translation>Системная авария:</translation>
    </message>
    <message>
        <source>电容：</source>
        <translation>Ёмкость:</translation>
    </message>
    <message>
        <source>电容变化：</source>
        <translation>Изменение ёмкости:</translation>
    </message>
    <message>
        <source>标定值：</source>
        <translation>Значение калибровки:</translation>
    </message>
    <message>
        <source>标定曲线：</source>
        <translation>Кривая калибровки:</translation>
    </message>
    <message>
        <source>回原点</source>
        <translation>Возврат в ноль</translation>
    </message>
    <message>
        <source>停止跟随</source>
        <translation>Остановить слежение</translation>
    </message>
    <message>
        <source>清除报警</source>
        <translation>Сбросить аварии</translation>
    </message>
    <message>
        <source>重连</source>
        <translation>Переподключить</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>历史记录</source>
        <translation>История</translation>
    </message>
</context>
<context>
    <name>IOConfigList</name>
    <message>
        <source>16位拓展卡</source>
        <translation>16-битная плата расширения</translation>
    </message>
    <message>
        <source>24位拓展卡</source>
        <translation>24-битная плата расширения</translation>
    </message>
    <message>
        <source>32位拓展卡</source>
        <translation>32-битная плата расширения</translation>
    </message>
    <message>
        <source>64位拓展卡</source>
        <translation>64-битная плата расширения</translation>
    </message>
    <message>
        <source>主板卡IO类型</source>
        <translation>Тип IO основной платы</translation>
    </message>
    <message>
        <source>16位io板卡</source>
        <translation>16-битная плата IO</translation>
    </message>
    <message>
        <source>24位io板卡</source>
        <translation>24-битная плата IO</translation>
    </message>
    <message>
        <source>32位io板卡</source>
        <translation>32-битная плата IO</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>删除扩展IO可能会导致配置好的IO丢失,是否删除？</source>
        <translation>Удаление платы расширения IO может привести к потере настроенных IO. Удалить?</translation>
    </message>
    <message>
        <source>Varnex</source>
        <translation>Varnex</translation>
    </message>
    <message>
        <source>1.设置后请重新打开软件</source>
        <translation>1. После изменения перезапустите программу</translation>
    </message>
    <message>
        <source>2.删除拓展卡，需要重新配置所有IO，不要随意删除拓展卡</source>
        <translation>2. После удаления платы расширения все IO нужно настроить заново; не удаляйте платы расширения без необходимости</translation>
    </message>
    <message>
        <source>3.板卡IO类型重新选择后，请检查是否引用了不存在的IO（比如事先使用31号输入，后面将板卡IO类型改成16位）</source>
        <translation>3. После смены типа IO платы проверьте, что нет ссылок на несуществующие IO (например, вход 31 использовался до смены типа платы на 16-битный)</translation>
    </message>
</context>
<context>
    <name>IOListPage</name>
    <message>
        <source>输入口</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>输出口</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>系统命名</source>
        <translation>Системное имя</translation>
    </message>
    <message>
        <source>输入口名称</source>
        <translation>Имя входа</translation>
    </message>
    <message>
        <source>输出口名称</source>
        <translation>Имя выхода</translation>
    </message>
    <message>
        <source>自定义命名</source>
        <translation>Пользовательское имя</translation>
    </message>
</context>
<context>
    <name>IOPages</name>
    <message>
        <source>输入口</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>输出口</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>扩展IO</source>
        <translation>Расширение IO</translation>
    </message>
    <message>
        <source>自定义输出</source>
        <translation>Пользовательские выходы</translation>
    </message>
    <message>
        <source>自定义输入</source>
        <translation>Пользовательские входы</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Аварии</translation>
    </message>
    <message>
        <source>无线手持盒</source>
        <translation>Беспроводной пульт</translation>
    </message>
    <message>
        <source>分区输出</source>
        <translation>Зональные выходы</translation>
    </message>
</context>
<context>
    <name>IsShowSomeUI</name>
    <message>
        <source>界面显示</source>
        <translation>Элементы интерфейса</translation>
    </message>
</context>
<context>
    <name>JavaScriptPopupDialog</name>
    <message>
        <source>脚本</source>
        <translation>Скрипт</translation>
    </message>
</context>
<context>
    <name>KActionDispatch</name>
    <message>
        <source>不是有效的值, 已拒绝</source>
        <translation>недопустимое значение, отклонено</translation>
    </message>
    <message>
        <source>管径或角度不是有效的数值</source>
        <translation>Радиус трубы или угол — недопустимое число</translation>
    </message>
    <message>
        <source>相贯角度的正切为0, 无法生成</source>
        <translation>Тангенс угла равен 0: построить нельзя</translation>
    </message>
    <message>
        <source>生成的路径超出范围</source>
        <translation>Путь выходит за пределы чертежа</translation>
    </message>
    <message>
        <source>管径、角度或偏移不是有效的数值</source>
        <translation>Радиус, угол или смещение — недопустимое число</translation>
    </message>
    <message>
        <source>待切管半径2与偏移之和大于待切管半径1, 无法生成</source>
        <translation>Радиус 2 вместе со смещением больше радиуса 1: построить нельзя</translation>
    </message>
    <message>
        <source>焦点测试参数不是有效的数值</source>
        <translation>Параметр теста фокуса — недопустимое число</translation>
    </message>
    <message>
        <source>焦点间距必须大于0</source>
        <translation>Шаг фокуса должен быть больше 0</translation>
    </message>
    <message>
        <source>焦点测试的线段过多</source>
        <translation>В тесте фокуса слишком много линий</translation>
    </message>
    <message>
        <source>生成的图形超出范围</source>
        <translation>Узор выходит за пределы чертежа</translation>
    </message>
    <message>
        <source>坐标系不存在</source>
        <translation>Нет такой системы координат</translation>
    </message>
    <message>
        <source>识别失败，请输入正确序号</source>
        <translation>Распознавание не удалось: укажите верный номер метки</translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>Распознавание не удалось</translation>
    </message>
    <message>
        <source>识别成功，实际点为(%1, %2)</source>
        <translation>Распознано, измеренная точка (%1, %2)</translation>
    </message>
</context>
<context>
    <name>KAlarmList</name>
    <message>
        <source>添加</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>报警描述</source>
        <translation>Описание аварии</translation>
    </message>
    <message>
        <source>端口号</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>电平检测</source>
        <translation>Контроль уровня</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Нормально открытый</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Нормально закрытый</translation>
    </message>
</context>
<context>
    <name>KChart</name>
    <message>
        <source>双击删除或添加</source>
        <translation>Двойной щелчок: удалить или добавить</translation>
    </message>
</context>
<context>
    <name>KConfigForm</name>
    <message>
        <source>常开</source>
        <translation>Нормально открытый</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Нормально закрытый</translation>
    </message>
</context>
<context>
    <name>KCustomOutputManager</name>
    <message>
        <source>心跳输出</source>
        <translation>Выход пульса</translation>
    </message>
</context>
<context>
    <name>KCutter</name>
    <message>
        <source>G代码文件中有 %1 行无法识别, 已跳过</source>
        <translation>%1 строк файла G-кода не распознаны и пропущены</translation>
    </message>
</context>
<context>
    <name>KHandleBoxActionMenu</name>
    <message>
        <source>无动作</source>
        <translation>Нет действия</translation>
    </message>
</context>
<context>
    <name>KIOComboBox</name>
    <message>
        <source>不使用</source>
        <translation>Не используется</translation>
    </message>
</context>
<context>
    <name>KInputActionList</name>
    <message>
        <source>添加</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>启用输入动作</source>
        <translation>Включить действия по входам</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Функция</translation>
    </message>
    <message>
        <source>输入口</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>电平检测</source>
        <translation>Контроль уровня</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Нормально открытый</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Нормально закрытый</translation>
    </message>
</context>
<context>
    <name>KNinePointGrid</name>
    <message>
        <source>左上</source>
        <translation>Вверху слева</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Вверху</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Вверху справа</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Слева</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Центр</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Справа</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Внизу слева</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Внизу</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Внизу справа</translation>
    </message>
</context>
<context>
    <name>KOutputActionList</name>
    <message>
        <source>加入</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Введите</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>输入口</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>自锁</source>
        <translation>С фиксацией</translation>
    </message>
    <message>
        <source>心跳</source>
        <translation>Пульс</translation>
    </message>
    <message>
        <source>启用心跳</source>
        <translation>Включить пульс</translation>
    </message>
    <message>
        <source>心跳间隔</source>
        <translation>Интервал пульса</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>мс</translation>
    </message>
    <message>
        <source>心跳输出</source>
        <translation>Выход пульса</translation>
    </message>
</context>
<context>
    <name>KRangeTextEdit</name>
    <message>
        <source>设置失败，值在</source>
        <translation> не принято: значение должно быть в пределах </translation>
    </message>
    <message>
        <source>之间，请注意重新设置</source>
        <translation>; задайте заново.</translation>
    </message>
    <message>
        <source>的范围在</source>
        <translation> диапазон: </translation>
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
        <translation> диапазон: </translation>
    </message>
    <message>
        <source>之间</source>
        <translation>.</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation> — не удалось задать</translation>
    </message>
</context>
<context>
    <name>KSplitZoneControl</name>
    <message>
        <source>使用分区输出</source>
        <translation>Использовать зональные выходы</translation>
    </message>
    <message>
        <source>仅在切割时打开分区输出</source>
        <translation>Включать зональные выходы только во время резки</translation>
    </message>
    <message>
        <source>延时关闭输入口</source>
        <translation>Задержка выключения</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>мс</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Строки</translation>
    </message>
    <message>
        <source>列</source>
        <translation>Столбцы</translation>
    </message>
    <message>
        <source>请先设置XY原点方向，与XY行程范围，再设置分区输出</source>
        <translation>Сначала задайте направление нуля XY и диапазон хода XY, затем зональные выходы</translation>
    </message>
    <message>
        <source>修改XY原点方向，XY行程范围，请检查分区输出</source>
        <translation>После изменения направления нуля XY или диапазона хода XY проверьте зональные выходы</translation>
    </message>
    <message>
        <source>设置完毕后，回原点时会统一坐标系</source>
        <translation>После настройки при возврате в ноль системы координат будут согласованы</translation>
    </message>
    <message>
        <source>不使用</source>
        <translation>Не используется</translation>
    </message>
    <message>
        <source>输出: </source>
        <translation>Выход: </translation>
    </message>
</context>
<context>
    <name>LaserDialog</name>
    <message>
        <source>激光器</source>
        <translation>Лазер</translation>
    </message>
</context>
<context>
    <name>LayerSettingDialog</name>
    <message>
        <source>图层参数</source>
        <translation>Параметры слоя</translation>
    </message>
    <message>
        <source>功率曲线</source>
        <translation>Кривая мощности</translation>
    </message>
    <message>
        <source>频率曲线</source>
        <translation>Кривая частоты</translation>
    </message>
    <message>
        <source>编辑曲线</source>
        <translation>Правка кривых</translation>
    </message>
</context>
<context>
    <name>LogSystemDialog</name>
    <message>
        <source>日志系统</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>文件(F)</source>
        <translation>Файл(F)</translation>
    </message>
    <message>
        <source>另存为(ctrl+shift+S)</source>
        <translation>Сохранить как (ctrl+shift+S)</translation>
    </message>
    <message>
        <source>查看(V)</source>
        <translation>Вид(V)</translation>
    </message>
    <message>
        <source>立即刷新</source>
        <translation>Обновить сейчас</translation>
    </message>
    <message>
        <source>绘图</source>
        <translation>Чертёж</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Аварии</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Исключения</translation>
    </message>
    <message>
        <source>全部(Z)</source>
        <translation>Все(Z)</translation>
    </message>
    <message>
        <source>复制当前行</source>
        <translation>Копировать строку</translation>
    </message>
    <message>
        <source>复制全部日志</source>
        <translation>Копировать весь журнал</translation>
    </message>
    <message>
        <source>绘</source>
        <translation>Ч</translation>
    </message>
    <message>
        <source>信</source>
        <translation>И</translation>
    </message>
    <message>
        <source>警</source>
        <translation>П</translation>
    </message>
    <message>
        <source>异</source>
        <translation>О</translation>
    </message>
</context>
<context>
    <name>LowPasswordDialog</name>
    <message>
        <source>切换到</source>
        <translation>Переключить на </translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>Администратор</translation>
    </message>
    <message>
        <source>请输入密码，将会切换到</source>
        <translation>Введите пароль для переключения на </translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>密码错误，请重新输入</source>
        <translation>Неверный пароль, повторите ввод</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>尚未设置管理员密码</source>
        <translation>Пароль администратора не задан</translation>
    </message>
</context>
<context>
    <name>MainBottom</name>
    <message>
        <source>绘图信息</source>
        <translation>Сообщения чертежа</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Сообщения</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Предупреждения</translation>
    </message>
    <message>
        <source>QML警告</source>
        <translation>Предупреждения QML</translation>
    </message>
</context>
<context>
    <name>MainControlPanel</name>
    <message>
        <source>手动控制</source>
        <translation>Ручное управление</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>步进</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <source>快速</source>
        <translation>Быстро</translation>
    </message>
    <message>
        <source>标记当前</source>
        <translation>Отметить позицию</translation>
    </message>
    <message>
        <source>返回标记</source>
        <translation>Вернуться к метке</translation>
    </message>
    <message>
        <source>光闸</source>
        <translation>Затвор</translation>
    </message>
    <message>
        <source>红光</source>
        <translation>Красный луч</translation>
    </message>
    <message>
        <source>激光</source>
        <translation>Лазер</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Слежение</translation>
    </message>
    <message>
        <source>吹气</source>
        <translation>Обдув</translation>
    </message>
    <message>
        <source>精准出光</source>
        <translation>Точный импульс</translation>
    </message>
    <message>
        <source>加工控制</source>
        <translation>Управление резкой</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Старт</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>走边框</source>
        <translation>Обход рамки</translation>
    </message>
    <message>
        <source>模拟</source>
        <translation>Симуляция</translation>
    </message>
    <message>
        <source>空走</source>
        <translation>Холостой проход</translation>
    </message>
    <message>
        <source>断点定位</source>
        <translation>Найти точку останова</translation>
    </message>
    <message>
        <source>断点继续</source>
        <translation>Продолжить с останова</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>В ноль</translation>
    </message>
    <message>
        <source>回退</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Вперёд</translation>
    </message>
    <message>
        <source> 不穿孔快速继续</source>
        <translation> Быстро продолжить без пробивки</translation>
    </message>
    <message>
        <source>加工时间：</source>
        <translation>Время резки:</translation>
    </message>
    <message>
        <source>计划加工件数：</source>
        <translation>Плановое количество:</translation>
    </message>
    <message>
        <source>计算加工件数：</source>
        <translation>Учтено деталей:</translation>
    </message>
    <message>
        <source> 浮动坐标系</source>
        <translation> Плавающая система координат</translation>
    </message>
    <message>
        <source> 工件坐标系</source>
        <translation> Система координат детали</translation>
    </message>
    <message>
        <source> 设置当前位置为零点</source>
        <translation> Сделать текущую позицию нулём</translation>
    </message>
    <message>
        <source>确定将当前位置设置为[工件坐标系</source>
        <translation>Сделать текущую позицию нулём [системы координат детали</translation>
    </message>
    <message>
        <source>]零点?</source>
        <translation>]?</translation>
    </message>
    <message>
        <source>焦点位置：</source>
        <translation>Позиция фокуса:</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>мм</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>寻中轴位置：</source>
        <translation>Позиция оси центрирования:</translation>
    </message>
    <message>
        <source>记寻中</source>
        <translation>Запомнить центр</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Z回原</source>
        <translation>Ноль Z</translation>
    </message>
    <message>
        <source>Z标定</source>
        <translation>Калибровка Z</translation>
    </message>
    <message>
        <source> 下料位</source>
        <translation> Выгрузка</translation>
    </message>
    <message>
        <source> 标记</source>
        <translation> Метка</translation>
    </message>
    <message>
        <source>循环加工</source>
        <translation>Циклическая резка</translation>
    </message>
    <message>
        <source>加工后自动返回</source>
        <translation>Возврат после резки</translation>
    </message>
    <message>
        <source> 零点</source>
        <translation> Ноль</translation>
    </message>
    <message>
        <source> 起点</source>
        <translation> Начальная точка</translation>
    </message>
    <message>
        <source> 终点</source>
        <translation> Конец</translation>
    </message>
    <message>
        <source> 原点</source>
        <translation> Ноль</translation>
    </message>
    <message>
        <source>只加工选择的图形</source>
        <translation>Резать только выделенное</translation>
    </message>
    <message>
        <source>启用软限位保护</source>
        <translation>Включить программные пределы</translation>
    </message>
    <message>
        <source>您确定要启用软限位保护嘛?</source>
        <translation>Включить программные пределы?</translation>
    </message>
    <message>
        <source>关闭软限位保护将增加机械撞机的风险,您确定要关闭嘛?</source>
        <translation>Отключение программных пределов повышает риск столкновения. Отключить?</translation>
    </message>
    <message>
        <source>只视觉定位不切割</source>
        <translation>Только позиционирование зрением, без резки</translation>
    </message>
    <message>
        <source>板管一体：</source>
        <translation>Лист и труба:</translation>
    </message>
    <message>
        <source>切管</source>
        <translation>Резка труб</translation>
    </message>
    <message>
        <source>切板</source>
        <translation>Лист</translation>
    </message>
    <message>
        <source>前进/回退距离：</source>
        <translation>Расстояние вперёд/назад:</translation>
    </message>
    <message>
        <source>前进/回退速度：</source>
        <translation>Скорость вперёд/назад:</translation>
    </message>
</context>
<context>
    <name>MainLogic</name>
    <message>
        <source>空气</source>
        <translation>Воздух</translation>
    </message>
    <message>
        <source>氧气</source>
        <translation>Кислород</translation>
    </message>
    <message>
        <source>氮气</source>
        <translation>Азот</translation>
    </message>
    <message>
        <source>低压气</source>
        <translation>Газ низкого давления</translation>
    </message>
    <message>
        <source>高压空气</source>
        <translation>Воздух высокого давления</translation>
    </message>
    <message>
        <source>高压氧气</source>
        <translation>Кислород высокого давления</translation>
    </message>
    <message>
        <source>高压氮气</source>
        <translation>Азот высокого давления</translation>
    </message>
    <message>
        <source>高压气</source>
        <translation>Газ высокого давления</translation>
    </message>
    <message>
        <source>使用时间：</source>
        <translation>Прошло:</translation>
    </message>
    <message>
        <source>s  预计剩余时间：</source>
        <translation>с  осталось:</translation>
    </message>
</context>
<context>
    <name>MainMachineButtons</name>
    <message>
        <source>三点寻边</source>
        <translation>Поиск кромки по трём точкам</translation>
    </message>
    <message>
        <source>手动寻边</source>
        <translation>Ручной поиск кромки</translation>
    </message>
    <message>
        <source>寻边</source>
        <translation>Поиск кромки</translation>
    </message>
    <message>
        <source>误差测定</source>
        <translation>Измерение погрешности</translation>
    </message>
    <message>
        <source>球杆仪</source>
        <translation>Шаровой тестер</translation>
    </message>
    <message>
        <source>干涉测试</source>
        <translation>Тест помех</translation>
    </message>
    <message>
        <source>多文件</source>
        <translation>Несколько файлов</translation>
    </message>
</context>
<context>
    <name>MainMessage</name>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>MainOverlays</name>
    <message>
        <source>机床运行时，严禁将手和身体的任意部位伸进机床!</source>
        <translation>Во время работы станка не помещайте руки и тело в станок!</translation>
    </message>
    <message>
        <source>脚本正在运行</source>
        <translation>Выполняется скрипт</translation>
    </message>
    <message>
        <source>脚本正在运行，点击该区域终止</source>
        <translation>Выполняется скрипт; щёлкните здесь, чтобы остановить</translation>
    </message>
    <message>
        <source>正在回零，禁止操作 </source>
        <translation>Идёт возврат в ноль, ждите </translation>
    </message>
    <message>
        <source>取消回零 </source>
        <translation>Отменить возврат </translation>
    </message>
    <message>
        <source>报警复位</source>
        <translation>Сброс аварии</translation>
    </message>
</context>
<context>
    <name>MainRight</name>
    <message>
        <source>加工</source>
        <translation>Резать</translation>
    </message>
    <message>
        <source>不加工</source>
        <translation>Не резать</translation>
    </message>
    <message>
        <source>图层</source>
        <translation>Слой</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Показать</translation>
    </message>
    <message>
        <source>冻结</source>
        <translation>Заморозить</translation>
    </message>
    <message>
        <source>已加工</source>
        <translation>Вырезано</translation>
    </message>
    <message>
        <source>自定义输出</source>
        <translation>Пользовательские выходы</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Парам.</translation>
    </message>
</context>
<context>
    <name>MainStatusBar</name>
    <message>
        <source>操作员</source>
        <translation>Оператор</translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>Администратор</translation>
    </message>
    <message>
        <source>机床坐标</source>
        <translation>Координаты станка</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>调机工具</source>
        <translation>Наладка</translation>
    </message>
    <message>
        <source>系统重连</source>
        <translation>Переподключение</translation>
    </message>
    <message>
        <source>操作进度： </source>
        <translation>Выполнение: </translation>
    </message>
    <message>
        <source>IO状态</source>
        <translation>Состояние IO</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Системные настройки</translation>
    </message>
</context>
<context>
    <name>MainTop</name>
    <message>
        <source>桥接</source>
        <translation>Перемычка</translation>
    </message>
    <message>
        <source>共边</source>
        <translation>Общий рез</translation>
    </message>
    <message>
        <source>C字形共边</source>
        <translation>Общий рез C-формы</translation>
    </message>
    <message>
        <source>画点：请指定点</source>
        <translation>Точка: укажите точку</translation>
    </message>
    <message>
        <source>画直线：请指定起点</source>
        <translation>Прямая: укажите начало</translation>
    </message>
    <message>
        <source>画矩形：请指定起点</source>
        <translation>Прямоугольник: укажите первый угол</translation>
    </message>
    <message>
        <source>画跑道：请指定起点</source>
        <translation>Паз: укажите начало</translation>
    </message>
    <message>
        <source>画圆：请指定圆心，右键可以更多设置</source>
        <translation>Окружность: укажите центр; правая кнопка — настройки</translation>
    </message>
    <message>
        <source>画圆弧：请指定圆心，右键可以更多设置</source>
        <translation>Дуга: укажите центр; правая кнопка — настройки</translation>
    </message>
    <message>
        <source>画椭圆：请指定中心，右键可以更多设置</source>
        <translation>Эллипс: укажите центр; правая кнопка — настройки</translation>
    </message>
    <message>
        <source>画多段线：请指定起点，右键可以更多设置</source>
        <translation>Полилиния: укажите начало; правая кнопка — настройки</translation>
    </message>
    <message>
        <source>画星星：请指定中心，右键可以更多设置</source>
        <translation>Звезда: укажите центр; правая кнопка — настройки</translation>
    </message>
    <message>
        <source>文字：请指定插入点</source>
        <translation>Текст: укажите точку вставки</translation>
    </message>
    <message>
        <source>测量：请指定起点</source>
        <translation>Измерение: укажите начало</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Обрезать</translation>
    </message>
    <message>
        <source>延伸</source>
        <translation>Удлинить</translation>
    </message>
    <message>
        <source>曲线分割</source>
        <translation>Разделить кривую</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>Новый</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>最近</source>
        <translation>Недавние</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Поворот</translation>
    </message>
    <message>
        <source>顺时针旋转45°</source>
        <translation>Повернуть на 45° по часовой</translation>
    </message>
    <message>
        <source>逆时针旋转45°</source>
        <translation>Повернуть на 45° против часовой</translation>
    </message>
    <message>
        <source>顺时针旋转90°</source>
        <translation>Повернуть на 90° по часовой</translation>
    </message>
    <message>
        <source>逆时针旋转90°</source>
        <translation>Повернуть на 90° против часовой</translation>
    </message>
    <message>
        <source>旋转180°</source>
        <translation>Повернуть на 180°</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Выделить всё</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Инвертировать выделение</translation>
    </message>
    <message>
        <source>选择所有相似图形</source>
        <translation>Выделить похожие контуры</translation>
    </message>
    <message>
        <source>选择所有闭合图形</source>
        <translation>Выделить замкнутые контуры</translation>
    </message>
    <message>
        <source>选择所有内模图形</source>
        <translation>Выделить внутренние контуры</translation>
    </message>
    <message>
        <source>选择所有外模图形</source>
        <translation>Выделить внешние контуры</translation>
    </message>
    <message>
        <source>选择所有非闭合图形</source>
        <translation>Выделить незамкнутые контуры</translation>
    </message>
    <message>
        <source>按类型选择</source>
        <translation>Выделить по типу</translation>
    </message>
    <message>
        <source>点</source>
        <translation>Точка</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Прямая</translation>
    </message>
    <message>
        <source>多段线</source>
        <translation>Полилиния</translation>
    </message>
    <message>
        <source>样条线</source>
        <translation>Сплайн</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Дуга</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Окружность</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>Эллипс</translation>
    </message>
    <message>
        <source>按图层选择</source>
        <translation>Выделить по слою</translation>
    </message>
    <message>
        <source>mark层</source>
        <translation>Слой меток</translation>
    </message>
    <message>
        <source>工艺</source>
        <translation>Техпроцесс</translation>
    </message>
    <message>
        <source>最前</source>
        <translation>На передний план</translation>
    </message>
    <message>
        <source>最后</source>
        <translation>На задний план</translation>
    </message>
    <message>
        <source>向前</source>
        <translation>Вперёд</translation>
    </message>
    <message>
        <source>向后</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Слева направо</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Справа налево</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>От малого к большому</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Сверху вниз</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Снизу вверх</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>От большого к малому</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Изнутри наружу</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Снаружи внутрь</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Ближайший локально</translation>
    </message>
    <message>
        <source>网格排序</source>
        <translation>Сортировка по сетке</translation>
    </message>
    <message>
        <source>工艺顺序</source>
        <translation>Порядок слоёв</translation>
    </message>
    <message>
        <source>不改方向</source>
        <translation>Не менять направление</translation>
    </message>
    <message>
        <source>单向优化</source>
        <translation>Односторонняя оптимизация</translation>
    </message>
    <message>
        <source>角星</source>
        <translation>-конечная звезда</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Выделение</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>群组</source>
        <translation>Группировать</translation>
    </message>
    <message>
        <source>打散</source>
        <translation>Разгруппировать</translation>
    </message>
    <message>
        <source>变换</source>
        <translation>Преобразование</translation>
    </message>
    <message>
        <source>平移</source>
        <translation>Перенос</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>Зеркало</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>倾斜</source>
        <translation>Наклон</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Реверс</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Против часовой</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>По часовой</translation>
    </message>
    <message>
        <source>次序</source>
        <translation>Порядок</translation>
    </message>
    <message>
        <source>分层</source>
        <translation>Слои</translation>
    </message>
    <message>
        <source>绘图</source>
        <translation>Чертёж</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Прямоугольник</translation>
    </message>
    <message>
        <source>跑道</source>
        <translation>Паз</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Измерение</translation>
    </message>
    <message>
        <source>星星</source>
        <translation>Звезда</translation>
    </message>
    <message>
        <source>文字：</source>
        <translation>Текст:</translation>
    </message>
    <message>
        <source>字体：</source>
        <translation>Шрифт:</translation>
    </message>
    <message>
        <source>高度：</source>
        <translation>Высота:</translation>
    </message>
    <message>
        <source>宽度：</source>
        <translation>Ширина:</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Сортировка</translation>
    </message>
    <message>
        <source>排序方式</source>
        <translation>Способ сортировки</translation>
    </message>
    <message>
        <source>高级排序</source>
        <translation>Расширенная сортировка</translation>
    </message>
    <message>
        <source>图层排序</source>
        <translation>Порядок слоёв</translation>
    </message>
    <message>
        <source>手动排序</source>
        <translation>Ручной порядок</translation>
    </message>
    <message>
        <source>显示序号</source>
        <translation>Показать номера</translation>
    </message>
    <message>
        <source>显示空移</source>
        <translation>Показать холостые ходы</translation>
    </message>
    <message>
        <source>引线</source>
        <translation>Подводы</translation>
    </message>
    <message>
        <source>引入引出线</source>
        <translation>Подвод и отвод</translation>
    </message>
    <message>
        <source>清除引入引出线</source>
        <translation>Удалить подводы</translation>
    </message>
    <message>
        <source>引线检查</source>
        <translation>Проверка подводов</translation>
    </message>
    <message>
        <source>拐角</source>
        <translation>Углы</translation>
    </message>
    <message>
        <source>释放角</source>
        <translation>Разгрузка угла</translation>
    </message>
    <message>
        <source>倒圆角</source>
        <translation>Скругление углов</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Станок</translation>
    </message>
    <message>
        <source>软件配置</source>
        <translation>Конфигурация</translation>
    </message>
    <message>
        <source>用户设置</source>
        <translation>Настройки пользователя</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>报表</source>
        <translation>Отчёт</translation>
    </message>
    <message>
        <source>报告单</source>
        <translation>Отчёт</translation>
    </message>
    <message>
        <source>脚本参数</source>
        <translation>Параметры скриптов</translation>
    </message>
    <message>
        <source>全部回原点</source>
        <translation>Все в ноль</translation>
    </message>
    <message>
        <source>X轴回原点</source>
        <translation>Возврат оси X</translation>
    </message>
    <message>
        <source>Y轴回原点</source>
        <translation>Возврат оси Y</translation>
    </message>
    <message>
        <source>Z轴回原点</source>
        <translation>Возврат оси Z</translation>
    </message>
    <message>
        <source>X2轴回原点</source>
        <translation>Возврат оси X2</translation>
    </message>
    <message>
        <source>Y2轴回原点</source>
        <translation>Возврат оси Y2</translation>
    </message>
    <message>
        <source>Z2轴回原点</source>
        <translation>Возврат оси Z2</translation>
    </message>
    <message>
        <source>W轴回原点</source>
        <translation>Возврат оси W в ноль</translation>
    </message>
    <message>
        <source>回原点设置</source>
        <translation>Настройки возврата в ноль</translation>
    </message>
    <message>
        <source>回原点</source>
        <translation>Возврат в ноль</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>Выровнять по левому краю</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Выровнять по правому краю</translation>
    </message>
    <message>
        <source>上对齐</source>
        <translation>Выровнять по верху</translation>
    </message>
    <message>
        <source>下对齐</source>
        <translation>Выровнять по низу</translation>
    </message>
    <message>
        <source>横对齐</source>
        <translation>Выровнять по горизонтали</translation>
    </message>
    <message>
        <source>竖对齐</source>
        <translation>Выровнять по вертикали</translation>
    </message>
    <message>
        <source>居中对齐</source>
        <translation>Выровнять по центру</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>В ноль</translation>
    </message>
    <message>
        <source>对齐</source>
        <translation>Выравнивание</translation>
    </message>
    <message>
        <source>阵列</source>
        <translation>Массив</translation>
    </message>
    <message>
        <source>转为曲线</source>
        <translation>Преобразовать в кривые</translation>
    </message>
    <message>
        <source>优化</source>
        <translation>Оптимизация</translation>
    </message>
    <message>
        <source>删除重复线</source>
        <translation>Удалить повторяющиеся линии</translation>
    </message>
    <message>
        <source>删除微小段</source>
        <translation>Удалить мелкие сегменты</translation>
    </message>
    <message>
        <source>合并多段线</source>
        <translation>Объединить полилинии</translation>
    </message>
    <message>
        <source>样条转多段</source>
        <translation>Сплайн в полилинию</translation>
    </message>
    <message>
        <source>转化为点</source>
        <translation>Преобразовать в точки</translation>
    </message>
    <message>
        <source>折断交叉线</source>
        <translation>Разбить в пересечениях</translation>
    </message>
    <message>
        <source>拆散多段线</source>
        <translation>Разбить полилинии</translation>
    </message>
    <message>
        <source>区分内外模</source>
        <translation>Разделить внутренние и внешние контуры</translation>
    </message>
    <message>
        <source>一键优化</source>
        <translation>Оптимизация в один клик</translation>
    </message>
    <message>
        <source>阴切</source>
        <translation>Внутренний рез</translation>
    </message>
    <message>
        <source>阳切</source>
        <translation>Внешний рез</translation>
    </message>
    <message>
        <source>补偿</source>
        <translation>Компенсация</translation>
    </message>
    <message>
        <source>取消补偿</source>
        <translation>Отменить компенсацию</translation>
    </message>
    <message>
        <source>缺口</source>
        <translation>Зазор</translation>
    </message>
    <message>
        <source>过切</source>
        <translation>Перерез</translation>
    </message>
    <message>
        <source>多圈</source>
        <translation>Несколько проходов</translation>
    </message>
    <message>
        <source>封口</source>
        <translation>Замыкание</translation>
    </message>
    <message>
        <source>环切</source>
        <translation>Кольцевой рез</translation>
    </message>
    <message>
        <source>微连</source>
        <translation>Микроперемычка</translation>
    </message>
    <message>
        <source>炸开微连</source>
        <translation>Разбить по микроперемычкам</translation>
    </message>
    <message>
        <source>冷却点</source>
        <translation>Точка охлаждения</translation>
    </message>
    <message>
        <source>自动冷却点</source>
        <translation>Автоматические точки охлаждения</translation>
    </message>
    <message>
        <source>清除冷却点</source>
        <translation>Удалить точки охлаждения</translation>
    </message>
    <message>
        <source>起点</source>
        <translation>Начальная точка</translation>
    </message>
    <message>
        <source>批量修改</source>
        <translation>Пакетное изменение</translation>
    </message>
    <message>
        <source>自定义输出</source>
        <translation>Пользовательские выходы</translation>
    </message>
    <message>
        <source>命令：释放角</source>
        <translation>Команда: угол освобождения</translation>
    </message>
    <message>
        <source>命令：倒圆角</source>
        <translation>Команда: скругление угла</translation>
    </message>
    <message>
        <source>生成报告单</source>
        <translation>Создать отчёт</translation>
    </message>
    <message>
        <source>计费设置</source>
        <translation>Настройки расчёта стоимости</translation>
    </message>
    <message>
        <source>转为图形</source>
        <translation>Преобразовать в фигуры</translation>
    </message>
    <message>
        <source>全部转图形</source>
        <translation>Преобразовать всё в фигуры</translation>
    </message>
    <message>
        <source>横线交叉微联</source>
        <translation>Микроперемычки на горизонтальных пересечениях</translation>
    </message>
    <message>
        <source>竖线交叉微联</source>
        <translation>Микроперемычки на вертикальных пересечениях</translation>
    </message>
    <message>
        <source>机床</source>
        <translation>Станок</translation>
    </message>
    <message>
        <source>导入零件</source>
        <translation>Импорт деталей</translation>
    </message>
    <message>
        <source>删除所有排样零件</source>
        <translation>Удалить все детали раскроя</translation>
    </message>
    <message>
        <source>将选中图形设为板材</source>
        <translation>Сделать выбранные фигуры листами</translation>
    </message>
    <message>
        <source>删除所有排样板材</source>
        <translation>Удалить все листы раскроя</translation>
    </message>
    <message>
        <source>排样</source>
        <translation>Раскрой</translation>
    </message>
    <message>
        <source>零件</source>
        <translation>Детали</translation>
    </message>
    <message>
        <source>板材</source>
        <translation>Листы</translation>
    </message>
    <message>
        <source>清除排样结果</source>
        <translation>Очистить результат раскроя</translation>
    </message>
    <message>
        <source>布满</source>
        <translation>Заполнить</translation>
    </message>
    <message>
        <source>异形布满</source>
        <translation>Заполнение листа произвольной формы</translation>
    </message>
    <message>
        <source>PLC过程</source>
        <translation>Процессы PLC</translation>
    </message>
    <message>
        <source>手动微连</source>
        <translation>Ручная перемычка</translation>
    </message>
    <message>
        <source>切碎</source>
        <translation>Нарезка</translation>
    </message>
    <message>
        <source>视觉</source>
        <translation>Зрение</translation>
    </message>
    <message>
        <source>视觉分组</source>
        <translation>Группа зрения</translation>
    </message>
    <message>
        <source>指定分组</source>
        <translation>Группы для резки</translation>
    </message>
    <message>
        <source>飞切</source>
        <translation>Летучая резка</translation>
    </message>
    <message>
        <source>直线飞切</source>
        <translation>Летучая резка линий</translation>
    </message>
    <message>
        <source>圆弧飞切</source>
        <translation>Летучая резка окружностей</translation>
    </message>
    <message>
        <source>跑道飞切</source>
        <translation>Летучая резка пазов</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>画线</source>
        <translation>Прямая</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>画圆</source>
        <translation>Окружность</translation>
    </message>
    <message>
        <source>画点</source>
        <translation>Точка</translation>
    </message>
    <message>
        <source>画圆弧</source>
        <translation>Дуга</translation>
    </message>
    <message>
        <source>画椭圆</source>
        <translation>Эллипс</translation>
    </message>
    <message>
        <source>画多段线</source>
        <translation>Полилиния</translation>
    </message>
    <message>
        <source>画矩形</source>
        <translation>Прямоугольник</translation>
    </message>
    <message>
        <source>画跑道</source>
        <translation>Паз</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Измерение</translation>
    </message>
    <message>
        <source>释放角</source>
        <translation>Разгрузка угла</translation>
    </message>
    <message>
        <source>倒圆角</source>
        <translation>Скругление углов</translation>
    </message>
    <message>
        <source>加起点工艺</source>
        <translation>Задать начальную точку</translation>
    </message>
    <message>
        <source>设置图形顺序</source>
        <translation>Задать порядок контуров</translation>
    </message>
    <message>
        <source>加微联工艺</source>
        <translation>Добавить микроперемычку</translation>
    </message>
    <message>
        <source>加冷却点工艺</source>
        <translation>Добавить точку охлаждения</translation>
    </message>
    <message>
        <source>桥接</source>
        <translation>Перемычка</translation>
    </message>
    <message>
        <source>粘贴图形</source>
        <translation>Вставить контуры</translation>
    </message>
    <message>
        <source>延申曲线</source>
        <translation>Удлинить кривую</translation>
    </message>
    <message>
        <source>修剪曲线</source>
        <translation>Обрезать кривую</translation>
    </message>
    <message>
        <source>画星星</source>
        <translation>Звезда</translation>
    </message>
    <message>
        <source>分割曲线</source>
        <translation>Разделить кривую</translation>
    </message>
    <message>
        <source>定位到此位置</source>
        <translation>Переместиться сюда</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>По часовой</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Против часовой</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Прямая</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Дуга</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Слева направо</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Справа налево</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>От малого к большому</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Сверху вниз</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Снизу вверх</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>От большого к малому</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Изнутри наружу</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Снаружи внутрь</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Ближайший локально</translation>
    </message>
    <message>
        <source>从此位置排序</source>
        <translation>Сортировать отсюда</translation>
    </message>
    <message>
        <source>角星</source>
        <translation>-конечная звезда</translation>
    </message>
    <message>
        <source>次序</source>
        <translation>Порядок</translation>
    </message>
    <message>
        <source>最前</source>
        <translation>На передний план</translation>
    </message>
    <message>
        <source>最后</source>
        <translation>На задний план</translation>
    </message>
    <message>
        <source>向前</source>
        <translation>Вперёд</translation>
    </message>
    <message>
        <source>向后</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>添加到零件库</source>
        <translation>Добавить в детали</translation>
    </message>
    <message>
        <source>数量%1个</source>
        <translation>Количество %1</translation>
    </message>
    <message>
        <source>输入零件数量</source>
        <translation>Введите количество деталей</translation>
    </message>
    <message>
        <source>添加到板材库</source>
        <translation>Добавить в листы</translation>
    </message>
    <message>
        <source>标记Mark</source>
        <translation>Метка</translation>
    </message>
    <message>
        <source>标记为mark点</source>
        <translation>Сделать меткой</translation>
    </message>
    <message>
        <source>取消标记为mark点</source>
        <translation>Не метка</translation>
    </message>
    <message>
        <source>取消分组</source>
        <translation>Без группы</translation>
    </message>
    <message>
        <source>视觉模板绑定到该mark点</source>
        <translation>Привязать шаблон к метке</translation>
    </message>
    <message>
        <source>取消视觉绑定模板</source>
        <translation>Снять шаблон</translation>
    </message>
    <message>
        <source>获取该mark点绑定的模板</source>
        <translation>Прочитать шаблон</translation>
    </message>
    <message>
        <source>此时相机位于该mark点</source>
        <translation>Камера над этой меткой</translation>
    </message>
    <message>
        <source>切割预览</source>
        <translation>Предпросмотр резки</translation>
    </message>
    <message>
        <source>取消切割预览</source>
        <translation>Отменить предпросмотр</translation>
    </message>
</context>
<context>
    <name>ManualFindEdge</name>
    <message>
        <source>手动寻边</source>
        <translation>Ручной поиск края</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Верх</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Низ</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Лево</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Право</translation>
    </message>
    <message>
        <source>此点为点1</source>
        <translation>Это точка 1</translation>
    </message>
    <message>
        <source>此点为点2</source>
        <translation>Это точка 2</translation>
    </message>
    <message>
        <source>清除计算结果</source>
        <translation>Очистить результат</translation>
    </message>
    <message>
        <source>边界方向</source>
        <translation>Направление кромки</translation>
    </message>
    <message>
        <source>板材角度:</source>
        <translation>Угол листа:</translation>
    </message>
    <message>
        <source>已经清理计算结果</source>
        <translation>Результат очищен</translation>
    </message>
</context>
<context>
    <name>MccDebugTool</name>
    <message>
        <source>调机工具</source>
        <translation>Наладка</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>Плюсовой концевик</translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>Минусовой концевик</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>Ноль</translation>
    </message>
    <message>
        <source>已回零</source>
        <translation>В нуле</translation>
    </message>
    <message>
        <source>闭环</source>
        <translation>Замкнутый контур</translation>
    </message>
    <message>
        <source>到位</source>
        <translation>На месте</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Включено</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Аварии</translation>
    </message>
    <message>
        <source>双驱报警</source>
        <translation>Авария портала</translation>
    </message>
    <message>
        <source>X轴</source>
        <translation>Ось X</translation>
    </message>
    <message>
        <source>Y1轴</source>
        <translation>Ось Y1</translation>
    </message>
    <message>
        <source>Y2轴</source>
        <translation>Ось Y2</translation>
    </message>
    <message>
        <source>Z轴</source>
        <translation>Ось Z</translation>
    </message>
    <message>
        <source>W轴</source>
        <translation>Ось W</translation>
    </message>
    <message>
        <source>当前轴号：</source>
        <translation>Текущая ось:</translation>
    </message>
    <message>
        <source>编码器位置：</source>
        <translation>Позиция энкодера:</translation>
    </message>
    <message>
        <source>位置：</source>
        <translation>Позиция:</translation>
    </message>
    <message>
        <source>开使能</source>
        <translation>Включить привод</translation>
    </message>
    <message>
        <source>关使能</source>
        <translation>Выключить привод</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Обнулить</translation>
    </message>
    <message>
        <source>脉冲运动测试</source>
        <translation>Тест импульсного движения</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Положительное</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Отрицательное</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>自动检测轴号：请将机床运动至行程中间</source>
        <translation>Определение осей: переместите станок в середину хода</translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>Определить</translation>
    </message>
    <message>
        <source>一键全关/开使能</source>
        <translation>Все приводы вкл./выкл.</translation>
    </message>
    <message>
        <source>一键全关使能</source>
        <translation>Выключить все приводы</translation>
    </message>
    <message>
        <source>一键全开使能</source>
        <translation>Включить все приводы</translation>
    </message>
    <message>
        <source>轴状态</source>
        <translation>Состояние осей</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>MessageReturnOrgDialog</name>
    <message>
        <source>回零提示</source>
        <translation>Напоминание о возврате в ноль</translation>
    </message>
</context>
<context>
    <name>MotorInterfereCorrectDialog</name>
    <message>
        <source>干涉测试</source>
        <translation>Тест интерференции</translation>
    </message>
    <message>
        <source>干涉测试不可用</source>
        <translation>Тест интерференции недоступен</translation>
    </message>
    <message>
        <source>干涉矫正</source>
        <translation>Коррекция интерференции</translation>
    </message>
    <message>
        <source>当前调试轴</source>
        <translation>Тестируемая ось</translation>
    </message>
    <message>
        <source>步长</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <source>单步延时</source>
        <translation>Задержка шага</translation>
    </message>
    <message>
        <source>初始位置</source>
        <translation>Начальная позиция</translation>
    </message>
    <message>
        <source>目标位置</source>
        <translation>Целевая позиция</translation>
    </message>
    <message>
        <source>起点越程</source>
        <translation>Перебег в начале</translation>
    </message>
    <message>
        <source>终点越程</source>
        <translation>Перебег в конце</translation>
    </message>
    <message>
        <source>重复次数</source>
        <translation>Повторений</translation>
    </message>
    <message>
        <source>次</source>
        <translation>раз</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Скорость</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Старт</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
</context>
<context>
    <name>NestArea</name>
    <message>
        <source>全选</source>
        <translation>Выбрать все</translation>
    </message>
    <message>
        <source>全不选</source>
        <translation>Снять выбор</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Инвертировать выбор</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>排样</source>
        <translation>Раскрой</translation>
    </message>
    <message>
        <source>排样结果</source>
        <translation>Результат раскроя</translation>
    </message>
    <message>
        <source>已加工</source>
        <translation>Вырезано</translation>
    </message>
    <message>
        <source>未加工</source>
        <translation>Не вырезано</translation>
    </message>
    <message>
        <source>个零件</source>
        <translation> деталей</translation>
    </message>
    <message>
        <source>利用率</source>
        <translation>Использование</translation>
    </message>
    <message>
        <source>复制图形</source>
        <translation>Копировать фигуры</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Отметка</translation>
    </message>
    <message>
        <source>零件</source>
        <translation>Детали</translation>
    </message>
    <message>
        <source>板材</source>
        <translation>Листы</translation>
    </message>
    <message>
        <source>已排板材</source>
        <translation>Размещённые листы</translation>
    </message>
</context>
<context>
    <name>NestConfigDialog</name>
    <message>
        <source>排样设置</source>
        <translation>Настройки раскроя</translation>
    </message>
    <message>
        <source>排样参数设置</source>
        <translation>Параметры раскроя</translation>
    </message>
    <message>
        <source>零件选择</source>
        <translation>Выбор деталей</translation>
    </message>
    <message>
        <source>零件库中所有的零件</source>
        <translation>Все детали списка</translation>
    </message>
    <message>
        <source>仅勾选的零件</source>
        <translation>Только отмеченные детали</translation>
    </message>
    <message>
        <source>板材选择</source>
        <translation>Выбор листов</translation>
    </message>
    <message>
        <source>零件库中所有的板材</source>
        <translation>Все листы списка</translation>
    </message>
    <message>
        <source>仅勾选的板材</source>
        <translation>Только отмеченные листы</translation>
    </message>
    <message>
        <source>标准板材</source>
        <translation>Стандартный лист</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Длина</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>清除排样结果</source>
        <translation>Очистить результат раскроя</translation>
    </message>
    <message>
        <source>先清除之前的排样结果</source>
        <translation>Сначала очистить прежний результат раскроя</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>零件间距</source>
        <translation>Расстояние между деталями</translation>
    </message>
    <message>
        <source>板材间距</source>
        <translation>Отступ от края листа</translation>
    </message>
    <message>
        <source>排样开始</source>
        <translation>Начать раскрой</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Отладка</translation>
    </message>
</context>
<context>
    <name>NestDebugDialog</name>
    <message>
        <source>排样调试</source>
        <translation>Отладка раскроя</translation>
    </message>
    <message>
        <source>排样调试窗口</source>
        <translation>Окно отладки раскроя</translation>
    </message>
    <message>
        <source>排样开始</source>
        <translation>Начать раскрой</translation>
    </message>
    <message>
        <source>排样停止</source>
        <translation>Остановить раскрой</translation>
    </message>
    <message>
        <source>累计耗时：</source>
        <translation>Затрачено времени:</translation>
    </message>
    <message>
        <source>是否显示排样过程</source>
        <translation>Показывать процесс раскроя</translation>
    </message>
    <message>
        <source>排样进度：</source>
        <translation>Ход раскроя:</translation>
    </message>
    <message>
        <source>个数：</source>
        <translation>Количество: </translation>
    </message>
    <message>
        <source>应用该种群</source>
        <translation>Применить эту популяцию</translation>
    </message>
    <message>
        <source>种群迭代次：</source>
        <translation>Поколение: </translation>
    </message>
    <message>
        <source>调试该种群</source>
        <translation>Отладить эту популяцию</translation>
    </message>
    <message>
        <source>适应度：</source>
        <translation>Приспособленность: </translation>
    </message>
    <message>
        <source>遗传排样</source>
        <translation>Генетический раскрой</translation>
    </message>
    <message>
        <source>遗传排样停止</source>
        <translation>Остановить генетический раскрой</translation>
    </message>
    <message>
        <source>遗传排样开始</source>
        <translation>Начать генетический раскрой</translation>
    </message>
</context>
<context>
    <name>NestInputCountDialog</name>
    <message>
        <source>排样数量</source>
        <translation>Количество для раскроя</translation>
    </message>
    <message>
        <source>请输入零件个数</source>
        <translation>Введите число деталей</translation>
    </message>
    <message>
        <source>零件个数</source>
        <translation>Число деталей</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>OptimSettingDialog</name>
    <message>
        <source>用户设置</source>
        <translation>Настройки пользователя</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Справа</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Вверху справа</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Вверху</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Вверху слева</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Слева</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Внизу слева</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Внизу</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Внизу справа</translation>
    </message>
    <message>
        <source>样条精度最大不能超过0.01,否则自动优化为最大值0.01</source>
        <translation>Точность сплайна не больше 0.01; большее значение заменено на 0.01</translation>
    </message>
    <message>
        <source>优化设置</source>
        <translation>Оптимизация</translation>
    </message>
    <message>
        <source>用户自定义</source>
        <translation>Пользовательские</translation>
    </message>
    <message>
        <source>样条精度</source>
        <translation>Точность сплайна</translation>
    </message>
    <message>
        <source>自动删除重复线</source>
        <translation>Удалять дублирующиеся линии</translation>
    </message>
    <message>
        <source>重复线精度</source>
        <translation>Допуск дублей</translation>
    </message>
    <message>
        <source>自动合并相连线</source>
        <translation>Объединять соединённые линии</translation>
    </message>
    <message>
        <source>合并精度</source>
        <translation>Допуск объединения</translation>
    </message>
    <message>
        <source>自动删除微小图形</source>
        <translation>Удалять мелкие контуры</translation>
    </message>
    <message>
        <source>微小尺寸</source>
        <translation>Мелкий размер</translation>
    </message>
    <message>
        <source>界面元素显示</source>
        <translation>Элементы интерфейса</translation>
    </message>
    <message>
        <source>显示软限位</source>
        <translation>Показать программные пределы</translation>
    </message>
    <message>
        <source>显示上层插补</source>
        <translation>Показать интерполяцию на ПК</translation>
    </message>
    <message>
        <source>显示自动PSO</source>
        <translation>Показать автоматический PSO</translation>
    </message>
    <message>
        <source>显示切管截面</source>
        <translation>Показать сечение трубы</translation>
    </message>
    <message>
        <source>显示相贯线</source>
        <translation>Показать линию пересечения</translation>
    </message>
    <message>
        <source>显示管材投影</source>
        <translation>Показать проекцию на трубу</translation>
    </message>
    <message>
        <source>显示自动回原点</source>
        <translation>Показать автовозврат</translation>
    </message>
    <message>
        <source>显示随动</source>
        <translation>Показать слежение по высоте</translation>
    </message>
    <message>
        <source>显示电机干涉</source>
        <translation>Показать интерференцию двигателей</translation>
    </message>
    <message>
        <source>启用寻边功能</source>
        <translation>Включить поиск края</translation>
    </message>
    <message>
        <source>关闭寻边功能，寻边结果清空</source>
        <translation>Поиск края выключен, результат сброшен</translation>
    </message>
    <message>
        <source>加工显示自定义按钮</source>
        <translation>Пользовательские кнопки при резке</translation>
    </message>
    <message>
        <source>图形交互设置</source>
        <translation>Работа с чертежом</translation>
    </message>
    <message>
        <source>选中图形虚线显示</source>
        <translation>Пунктир для выделенного</translation>
    </message>
    <message>
        <source>点击空白处取消选中</source>
        <translation>Щелчок по пустому месту снимает выделение</translation>
    </message>
    <message>
        <source>禁止拖动图形</source>
        <translation>Запретить перетаскивание</translation>
    </message>
    <message>
        <source>紫色显示图形</source>
        <translation>Фиолетовые контуры</translation>
    </message>
    <message>
        <source>自动优化排序</source>
        <translation>Автоматически оптимизировать порядок</translation>
    </message>
    <message>
        <source>自动打开上次文件</source>
        <translation>Открывать последний файл</translation>
    </message>
    <message>
        <source>自动打散DXF群组</source>
        <translation>Разгруппировывать DXF</translation>
    </message>
    <message>
        <source>打开文件自动适配零点</source>
        <translation>Подгонять ноль при открытии</translation>
    </message>
    <message>
        <source>走边框反向</source>
        <translation>Обход рамки в обратную сторону</translation>
    </message>
    <message>
        <source>圆起点位置自定义</source>
        <translation>Начальная точка окружности</translation>
    </message>
    <message>
        <source>圆起点位置:</source>
        <translation>Начало окружности:</translation>
    </message>
    <message>
        <source>切割系统信息自定义</source>
        <translation>Информация о системе</translation>
    </message>
    <message>
        <source>软件名称:</source>
        <translation>Название программы:</translation>
    </message>
    <message>
        <source>公司名称:</source>
        <translation>Компания:</translation>
    </message>
    <message>
        <source>公司传真:</source>
        <translation>Факс:</translation>
    </message>
    <message>
        <source>技术支持:</source>
        <translation>Поддержка:</translation>
    </message>
    <message>
        <source>公司地址:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>日志系统自定义</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>排序控制自定义</source>
        <translation>Сортировка</translation>
    </message>
    <message>
        <source>启用排序提示</source>
        <translation>Напоминания о сортировке</translation>
    </message>
    <message>
        <source>快速渲染</source>
        <translation>Быстрая отрисовка</translation>
    </message>
    <message>
        <source>简化绘制</source>
        <translation>Упрощённая отрисовка</translation>
    </message>
    <message>
        <source>使用绘制缓存</source>
        <translation>Кэш отрисовки</translation>
    </message>
    <message>
        <source>简化比例:</source>
        <translation>Степень упрощения:</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Показать частоту кадров</translation>
    </message>
    <message>
        <source>文件设置</source>
        <translation>Файлы</translation>
    </message>
    <message>
        <source>快速读取文件</source>
        <translation>Быстрое чтение файлов</translation>
    </message>
    <message>
        <source>日志保存周期: </source>
        <translation>Срок хранения журнала: </translation>
    </message>
    <message>
        <source>天</source>
        <translation>дн.</translation>
    </message>
</context>
<context>
    <name>ParamSettingDialog</name>
    <message>
        <source>参数设置</source>
        <translation>Параметры</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>请输入密码</source>
        <translation>Введите пароль</translation>
    </message>
    <message>
        <source>尚未设置ROOT密码，输入的密码将成为ROOT密码</source>
        <translation>Пароль ROOT ещё не задан; введённый пароль станет паролем ROOT</translation>
    </message>
    <message>
        <source>您正在进行的操作受到密码保护，请输入密码</source>
        <translation>Эта операция защищена паролем; введите пароль</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>密码错误，请重新输入</source>
        <translation>Неверный пароль, повторите ввод</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>确认密码</source>
        <translation>Повтор</translation>
    </message>
    <message>
        <source>尚未设置ROOT密码，请输入两次新的ROOT密码</source>
        <translation>ROOT-пароль не задан: введите новый ROOT-пароль дважды</translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation>Введённые пароли не совпадают</translation>
    </message>
    <message>
        <source>密码不能为空</source>
        <translation>Пароль не может быть пустым</translation>
    </message>
</context>
<context>
    <name>PasswordSettingPage</name>
    <message>
        <source>密码设置</source>
        <translation>Пароли</translation>
    </message>
    <message>
        <source>密码已修改</source>
        <translation>Пароль изменён</translation>
    </message>
    <message>
        <source>密码不能为空</source>
        <translation>Пароль не может быть пустым</translation>
    </message>
    <message>
        <source>密码与权限</source>
        <translation>Пароли и доступ</translation>
    </message>
    <message>
        <source>是否启用操作员模式</source>
        <translation>Режим оператора</translation>
    </message>
    <message>
        <source>ROOT密码:</source>
        <translation>Пароль ROOT:</translation>
    </message>
    <message>
        <source>管理员密码:</source>
        <translation>Пароль администратора:</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>确认密码:</source>
        <translation>Повтор:</translation>
    </message>
    <message>
        <source>密码已设置</source>
        <translation>Пароль задан</translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation>Введённые пароли не совпадают</translation>
    </message>
    <message>
        <source>请先设置管理员密码</source>
        <translation>Сначала задайте пароль администратора</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>RepeateCutDialog</name>
    <message>
        <source>循环加工 已加工(</source>
        <translation>Циклическая обработка, выполнено (</translation>
    </message>
    <message>
        <source>次)</source>
        <translation> раз)</translation>
    </message>
    <message>
        <source>循环次数</source>
        <translation>Число повторов</translation>
    </message>
    <message>
        <source>次</source>
        <translation>раз</translation>
    </message>
    <message>
        <source>循环间隔</source>
        <translation>Интервал повторов</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>с</translation>
    </message>
    <message>
        <source>加工模式</source>
        <translation>Режим обработки</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Обычный</translation>
    </message>
    <message>
        <source>空走</source>
        <translation>Холостой ход</translation>
    </message>
    <message>
        <source>清除之前的加工计数</source>
        <translation>Сбросить прежний счётчик</translation>
    </message>
    <message>
        <source>点确定立即开始加工</source>
        <translation>Обработка начнётся сразу после ОК</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消循环</source>
        <translation>Отменить повторы</translation>
    </message>
    <message>
        <source>重复加工</source>
        <translation>Повторная обработка</translation>
    </message>
</context>
<context>
    <name>ReportProgressBar</name>
    <message>
        <source>正在生成加工报告单...</source>
        <translation>Создание отчёта о работе...</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
</context>
<context>
    <name>ReturnHomeConfig</name>
    <message>
        <source>原点信号</source>
        <translation>Сигнал нуля</translation>
    </message>
    <message>
        <source>限位信号</source>
        <translation>Сигнал концевика</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Положительное</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Отрицательное</translation>
    </message>
    <message>
        <source>正向(上升沿)</source>
        <translation>Положительное (передний фронт)</translation>
    </message>
    <message>
        <source>正向(下降沿)</source>
        <translation>Положительное (задний фронт)</translation>
    </message>
    <message>
        <source>负向(上升沿)</source>
        <translation>Отрицательное (передний фронт)</translation>
    </message>
    <message>
        <source>负向(下降沿)</source>
        <translation>Отрицательное (задний фронт)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Нормально открытый</translation>
    </message>
    <message>
        <source>常闭</source>
        <translation>Нормально закрытый</translation>
    </message>
    <message>
        <source>报警选项</source>
        <translation>Параметры аварий</translation>
    </message>
    <message>
        <source>以报警方式提示回原点</source>
        <translation>Напоминать о возврате в ноль аварией</translation>
    </message>
    <message>
        <source>每次开软件提示用户回原点</source>
        <translation>Напоминать о возврате в ноль при запуске</translation>
    </message>
    <message>
        <source>信号检测</source>
        <translation>Проверка сигналов</translation>
    </message>
    <message>
        <source>x轴回原点采样信号</source>
        <translation>Сигнал возврата X</translation>
    </message>
    <message>
        <source>y轴回原点采样信号</source>
        <translation>Сигнал возврата Y</translation>
    </message>
    <message>
        <source>原点方向</source>
        <translation>Направление нуля</translation>
    </message>
    <message>
        <source>x轴搜索原点方向</source>
        <translation>Направление поиска нуля X</translation>
    </message>
    <message>
        <source>x轴启用Z相信号</source>
        <translation>Ось X использует Z-фазу</translation>
    </message>
    <message>
        <source>x轴回原点极限方向</source>
        <translation>Направление к концевику X</translation>
    </message>
    <message>
        <source>y轴搜索原点方向</source>
        <translation>Направление поиска нуля Y</translation>
    </message>
    <message>
        <source>y轴启用Z相信号</source>
        <translation>Ось Y использует Z-фазу</translation>
    </message>
    <message>
        <source>y轴回原点极限方向</source>
        <translation>Направление к концевику Y</translation>
    </message>
    <message>
        <source>行程配置逻辑</source>
        <translation>Логика хода</translation>
    </message>
    <message>
        <source>X正限位输入：</source>
        <translation>Вход плюсового концевика X:</translation>
    </message>
    <message>
        <source>X负限位输入：</source>
        <translation>Вход минусового концевика X:</translation>
    </message>
    <message>
        <source>X原点输入：</source>
        <translation>Вход нуля X:</translation>
    </message>
    <message>
        <source>Y正限位输入：</source>
        <translation>Вход плюсового концевика Y:</translation>
    </message>
    <message>
        <source>Y负限位输入：</source>
        <translation>Вход минусового концевика Y:</translation>
    </message>
    <message>
        <source>Y原点输入：</source>
        <translation>Вход нуля Y:</translation>
    </message>
    <message>
        <source>w正限位：</source>
        <translation>Плюсовой концевик W:</translation>
    </message>
    <message>
        <source>w负限位：</source>
        <translation>Минусовой концевик W:</translation>
    </message>
    <message>
        <source>w原点：</source>
        <translation>Ноль W:</translation>
    </message>
    <message>
        <source>y2正限位输入：</source>
        <translation>Вход плюсового концевика Y2:</translation>
    </message>
    <message>
        <source>y2负限位输入：</source>
        <translation>Вход минусового концевика Y2:</translation>
    </message>
    <message>
        <source>y2原点输入：</source>
        <translation>Вход нуля Y2:</translation>
    </message>
    <message>
        <source>调高正：</source>
        <translation>Высота плюс:</translation>
    </message>
    <message>
        <source>调高负：</source>
        <translation>Высота минус:</translation>
    </message>
    <message>
        <source>一键常开</source>
        <translation>Все нормально открытые</translation>
    </message>
    <message>
        <source>一键常闭</source>
        <translation>Все нормально закрытые</translation>
    </message>
    <message>
        <source>回原点速度</source>
        <translation>Скорость возврата</translation>
    </message>
    <message>
        <source>粗定位速度</source>
        <translation>Скорость грубого поиска</translation>
    </message>
    <message>
        <source>精定位速度</source>
        <translation>Скорость точного поиска</translation>
    </message>
    <message>
        <source>回退距离</source>
        <translation>Расстояние отвода</translation>
    </message>
    <message>
        <source>x回原点回退距离</source>
        <translation>Отвод X после возврата</translation>
    </message>
    <message>
        <source>y回原点回退距离</source>
        <translation>Отвод Y после возврата</translation>
    </message>
    <message>
        <source>是否总线回零</source>
        <translation>Возврат по шине</translation>
    </message>
    <message>
        <source>x轴启用总线回原点</source>
        <translation>Возврат оси X по шине</translation>
    </message>
    <message>
        <source>y轴启用总线回原点</source>
        <translation>Возврат оси Y по шине</translation>
    </message>
    <message>
        <source>z轴启用总线回原点</source>
        <translation>Возврат оси Z по шине</translation>
    </message>
    <message>
        <source>w轴启用总线回原点</source>
        <translation>Возврат оси W по шине</translation>
    </message>
    <message>
        <source>X/Y回零方式</source>
        <translation>Режим возврата X/Y</translation>
    </message>
    <message>
        <source>x轴启用板卡回零模式</source>
        <translation>Режим возврата X платой</translation>
    </message>
    <message>
        <source>y轴启用板卡回零模式</source>
        <translation>Режим возврата Y платой</translation>
    </message>
</context>
<context>
    <name>ScriptEditor</name>
    <message>
        <source>脚本编辑器</source>
        <translation>Редактор скриптов</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Выполнить</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Прервать</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>步进</source>
        <translation>Шаг с заходом</translation>
    </message>
    <message>
        <source>步过</source>
        <translation>Шаг с обходом</translation>
    </message>
    <message>
        <source>步出</source>
        <translation>Шаг с выходом</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>欢迎使用JavaScript脚本</source>
        <translation>Добро пожаловать в скрипты JavaScript</translation>
    </message>
</context>
<context>
    <name>ScriptParamDialog</name>
    <message>
        <source>脚本参数设置</source>
        <translation>Параметры скриптов</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>№</translation>
    </message>
    <message>
        <source>变量名称</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>变量值</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>变量描述</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>变量名称：</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>添加变量成功</source>
        <translation>Параметр добавлен</translation>
    </message>
    <message>
        <source>添加变量失败，变量名已存在</source>
        <translation>Не добавлен: имя уже существует</translation>
    </message>
</context>
<context>
    <name>SpecialShapedFullOfPlaceDialog</name>
    <message>
        <source>异形布满</source>
        <translation>Фигурное заполнение</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>板材留边</source>
        <translation>Отступ от края листа</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>第一步: 选择需要布满的零件并添加到零件库</source>
        <translation>Шаг 1: выберите детали для заполнения и добавьте их в список деталей</translation>
    </message>
    <message>
        <source>第二步: 选择异形板材再点击</source>
        <translation>Шаг 2: выберите лист произвольной формы и нажмите</translation>
    </message>
    <message>
        <source>规则：</source>
        <translation>Правило: </translation>
    </message>
    <message>
        <source>零件间距</source>
        <translation>Расстояние между деталями</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Высота</translation>
    </message>
</context>
<context>
    <name>StatusAxisDialog</name>
    <message>
        <source>运动轴</source>
        <translation>Оси</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>Плюсовой концевик</translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>Минусовой концевик</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>Ноль</translation>
    </message>
    <message>
        <source>已回零</source>
        <translation>В нуле</translation>
    </message>
    <message>
        <source>闭环</source>
        <translation>Замкнутый контур</translation>
    </message>
    <message>
        <source>到位</source>
        <translation>На месте</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Включено</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Аварии</translation>
    </message>
    <message>
        <source>X轴 </source>
        <translation>Ось X </translation>
    </message>
    <message>
        <source>Y1轴 </source>
        <translation>Ось Y1 </translation>
    </message>
    <message>
        <source>Y2轴 </source>
        <translation>Ось Y2 </translation>
    </message>
    <message>
        <source>Z轴 </source>
        <translation>Ось Z </translation>
    </message>
    <message>
        <source>W轴 </source>
        <translation>Ось W </translation>
    </message>
    <message>
        <source>P2-X轴 </source>
        <translation>Ось P2-X </translation>
    </message>
    <message>
        <source>P2-Y1轴 </source>
        <translation>Ось P2-Y1 </translation>
    </message>
    <message>
        <source>P2-Y2轴 </source>
        <translation>Ось P2-Y2 </translation>
    </message>
    <message>
        <source>P2-Z轴 </source>
        <translation>Ось P2-Z </translation>
    </message>
    <message>
        <source>调高器 </source>
        <translation>Контроллер высоты </translation>
    </message>
    <message>
        <source>号轴</source>
        <translation>ось</translation>
    </message>
    <message>
        <source>未启用</source>
        <translation>Не включено</translation>
    </message>
</context>
<context>
    <name>StatusIODialog</name>
    <message>
        <source>IO状态</source>
        <translation>Состояние IO</translation>
    </message>
    <message>
        <source>触点</source>
        <translation>Контакт</translation>
    </message>
    <message>
        <source>自锁</source>
        <translation>С фиксацией</translation>
    </message>
    <message>
        <source>输入口测试</source>
        <translation>Проверка входов</translation>
    </message>
    <message>
        <source>输入号</source>
        <translation>Номер входа</translation>
    </message>
    <message>
        <source>输出号</source>
        <translation>Номер выхода</translation>
    </message>
    <message>
        <source>作用</source>
        <translation>Назначение</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>Вкл</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Выкл</translation>
    </message>
</context>
<context>
    <name>TestDebugDialog</name>
    <message>
        <source>调试</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>测试窗口</source>
        <translation>Окно тестов</translation>
    </message>
    <message>
        <source>测试图形</source>
        <translation>Тестовые фигуры</translation>
    </message>
</context>
<context>
    <name>VerticalityCorrectionPage</name>
    <message>
        <source>启用垂直度矫正</source>
        <translation>Включить коррекцию перпендикулярности</translation>
    </message>
    <message>
        <source>以X轴为基准矫正Y轴</source>
        <translation>Корректировать Y по X</translation>
    </message>
    <message>
        <source>以Y轴为基准矫正X轴</source>
        <translation>Корректировать X по Y</translation>
    </message>
    <message>
        <source>空走一个矩形,输入边长AB, AC 和 对角线长度L1, L2.</source>
        <translation>Пройдите прямоугольник вхолостую и введите стороны AB, AC и диагонали L1, L2.</translation>
    </message>
    <message>
        <source>AB长度: </source>
        <translation>Длина AB: </translation>
    </message>
    <message>
        <source>AC长度: </source>
        <translation>Длина AC: </translation>
    </message>
    <message>
        <source>L1长度: </source>
        <translation>Длина L1: </translation>
    </message>
    <message>
        <source>L2长度: </source>
        <translation>Длина L2: </translation>
    </message>
</context>
<context>
    <name>VisionDialog</name>
    <message>
        <source>视觉</source>
        <translation>Зрение</translation>
    </message>
    <message>
        <source>请输入数字</source>
        <translation>: введите число</translation>
    </message>
    <message>
        <source>相机光源开</source>
        <translation>Подсветка камеры включена</translation>
    </message>
    <message>
        <source>识别参数</source>
        <translation>Распознавание</translation>
    </message>
    <message>
        <source>相机标定</source>
        <translation>Калибровка</translation>
    </message>
    <message>
        <source>mark数据</source>
        <translation>Метки</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Круг</translation>
    </message>
    <message>
        <source>十字</source>
        <translation>Крест</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Модель</translation>
    </message>
    <message>
        <source>图像中心</source>
        <translation>Центр изображения</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>手动识别</source>
        <translation>Вручную</translation>
    </message>
    <message>
        <source>使用三点定位</source>
        <translation>По трём точкам</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>创建模型</source>
        <translation>Создать модель</translation>
    </message>
    <message>
        <source>直径</source>
        <translation>Диаметр</translation>
    </message>
    <message>
        <source>长度</source>
        <translation> длина</translation>
    </message>
    <message>
        <source>线宽</source>
        <translation>Толщина линии</translation>
    </message>
    <message>
        <source>导出为模型</source>
        <translation>Сохранить как модель</translation>
    </message>
    <message>
        <source>容差</source>
        <translation>Допуск</translation>
    </message>
    <message>
        <source>曝光</source>
        <translation>Экспозиция</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>Гамма</translation>
    </message>
    <message>
        <source>横</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>竖</source>
        <translation>Высота</translation>
    </message>
    <message>
        <source>绑定到图形</source>
        <translation>Привязать к фигуре</translation>
    </message>
    <message>
        <source>是否绑定当前模版到图形? </source>
        <translation>Привязать текущий шаблон к фигурам? </translation>
    </message>
    <message>
        <source>用户取消了绑定当前模版到图形</source>
        <translation>Оператор отменил привязку шаблона</translation>
    </message>
    <message>
        <source>曝光上限系数</source>
        <translation>Коэффициент предела экспозиции</translation>
    </message>
    <message>
        <source>失败后切换到手动识别</source>
        <translation>Вручную после неудачи</translation>
    </message>
    <message>
        <source>失败重复次数</source>
        <translation>Число попыток</translation>
    </message>
    <message>
        <source>是否补偿角度</source>
        <translation>Учитывать угол</translation>
    </message>
    <message>
        <source>光源</source>
        <translation>Подсветка</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Яркость</translation>
    </message>
    <message>
        <source>关光源</source>
        <translation>Выключить свет</translation>
    </message>
    <message>
        <source>开光源</source>
        <translation>Включить свет</translation>
    </message>
    <message>
        <source>第一步: 设置分辨率</source>
        <translation>Шаг 1: разрешение</translation>
    </message>
    <message>
        <source>第二步: 设置相机方向</source>
        <translation>Шаг 2: ориентация</translation>
    </message>
    <message>
        <source>第三步: 设置像素比</source>
        <translation>Шаг 3: масштаб</translation>
    </message>
    <message>
        <source>第四步: 设置偏移量</source>
        <translation>Шаг 4: смещение</translation>
    </message>
    <message>
        <source>设置分辨率</source>
        <translation>Разрешение</translation>
    </message>
    <message>
        <source>宽</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Высота</translation>
    </message>
    <message>
        <source>注意:重新设置分辨率之后必须

重启软件生效

修改分辨率可能会导致图像变形

影响识别,谨慎修改!</source>
        <translation>Внимание: новое разрешение действует

после перезапуска программы

и может исказить изображение

и распознавание: меняйте осторожно!</translation>
    </message>
    <message>
        <source>Z轴</source>
        <translation>Ось Z</translation>
    </message>
    <message>
        <source>清晰位置</source>
        <translation>Высота резкости</translation>
    </message>
    <message>
        <source>当前位置为清晰</source>
        <translation>Резко здесь</translation>
    </message>
    <message>
        <source>是否确定当前位置为清晰位</source>
        <translation>Принять текущее положение как резкое?</translation>
    </message>
    <message>
        <source>是否确定</source>
        <translation>Подтвердить</translation>
    </message>
    <message>
        <source>移到清晰位置</source>
        <translation>К высоте резкости</translation>
    </message>
    <message>
        <source>相机</source>
        <translation>Камера </translation>
    </message>
    <message>
        <source>水平镜像</source>
        <translation>Отразить по горизонтали</translation>
    </message>
    <message>
        <source>垂直镜像</source>
        <translation>Отразить по вертикали</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Поворот</translation>
    </message>
    <message>
        <source>像素比</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>比值</source>
        <translation>Отношение</translation>
    </message>
    <message>
        <source>计算像素比</source>
        <translation>Вычислить масштаб</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Фигура</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>生成</source>
        <translation>Вырезать </translation>
    </message>
    <message>
        <source>定位</source>
        <translation> фигуру</translation>
    </message>
    <message>
        <source>当前位置为零点</source>
        <translation>Ноль здесь</translation>
    </message>
    <message>
        <source>停靠在十字中心</source>
        <translation>К центру креста</translation>
    </message>
    <message>
        <source>矫正相机1</source>
        <translation>Коррекция камеры 1</translation>
    </message>
    <message>
        <source>矫正相机2</source>
        <translation>Коррекция камеры 2</translation>
    </message>
    <message>
        <source>矫正相机3</source>
        <translation>Коррекция камеры 3</translation>
    </message>
    <message>
        <source>矫正相机4</source>
        <translation>Коррекция камеры 4</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Вычислить</translation>
    </message>
    <message>
        <source>相机移到零点</source>
        <translation>Камеру в ноль</translation>
    </message>
    <message>
        <source>相机为零点</source>
        <translation>Камера — ноль</translation>
    </message>
    <message>
        <source>延时</source>
        <translation>Задержка</translation>
    </message>
    <message>
        <source>识别延时</source>
        <translation>Задержка распознавания</translation>
    </message>
    <message>
        <source>mark列表</source>
        <translation>Список меток</translation>
    </message>
    <message>
        <source>涨缩误差设置</source>
        <translation>Ошибка масштаба</translation>
    </message>
    <message>
        <source>误差</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>偏移误差设置</source>
        <translation>Ошибка смещения</translation>
    </message>
    <message>
        <source>允许最大误差</source>
        <translation>Наибольшая ошибка</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>相机重连</source>
        <translation>Переподключить</translation>
    </message>
    <message>
        <source>虚拟相机</source>
        <translation>Тестовое изображение</translation>
    </message>
    <message>
        <source>请点击图形精准位置手动识别，并点击继续 </source>
        <translation>Щёлкните точное положение фигуры и нажмите «Продолжить» </translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>三点定位</source>
        <translation>По трём точкам</translation>
    </message>
    <message>
        <source>点击图像移动平台</source>
        <translation>Перемещение по щелчку</translation>
    </message>
    <message>
        <source>显示刻度尺</source>
        <translation>Показать линейку</translation>
    </message>
    <message>
        <source>XJog反向</source>
        <translation>Инвертировать X</translation>
    </message>
    <message>
        <source>YJog反向</source>
        <translation>Инвертировать Y</translation>
    </message>
    <message>
        <source>铺满窗口</source>
        <translation>По размеру окна</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Сохранить изображение</translation>
    </message>
    <message>
        <source>相机到切割头</source>
        <translation>Камеру к голове</translation>
    </message>
    <message>
        <source>切割头到相机</source>
        <translation>Голову к камере</translation>
    </message>
    <message>
        <source>第%1组</source>
        <translation>Группа %1</translation>
    </message>
    <message>
        <source>移到</source>
        <translation>Перейти</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>Распознать</translation>
    </message>
    <message>
        <source>选中mark
理论点:(</source>
        <translation>Выбрана метка
Точка чертежа:(</translation>
    </message>
    <message>
        <source>
实际点:(</source>
        <translation>
Измеренная точка:(</translation>
    </message>
</context>
<context>
    <name>VisionDialog_double</name>
    <message>
        <source>视觉（双平台）</source>
        <translation>Зрение (двойная платформа)</translation>
    </message>
</context>
<context>
    <name>VxcCHCMain</name>
    <message>
        <source>调高器</source>
        <translation>Контроллер высоты</translation>
    </message>
    <message>
        <source>跟随开</source>
        <translation>Слежение вкл.</translation>
    </message>
    <message>
        <source>跟随关</source>
        <translation>Слежение выкл.</translation>
    </message>
    <message>
        <source>跟随快</source>
        <translation>Слежение быстрее</translation>
    </message>
    <message>
        <source>跟随慢</source>
        <translation>Слежение медленнее</translation>
    </message>
    <message>
        <source>跟随高</source>
        <translation>Слежение выше</translation>
    </message>
    <message>
        <source>跟随低</source>
        <translation>Слежение ниже</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>回原</source>
        <translation>Ноль</translation>
    </message>
    <message>
        <source>变速</source>
        <translation>Скорость</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Ввод</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>WAxisReturnHomeConfig</name>
    <message>
        <source>w轴回零</source>
        <translation>Возврат оси W</translation>
    </message>
    <message>
        <source>w轴是否参与回零</source>
        <translation>Ось W участвует в возврате</translation>
    </message>
    <message>
        <source>信号检测</source>
        <translation>Проверка сигналов</translation>
    </message>
    <message>
        <source>w轴搜索原点方向</source>
        <translation>Направление поиска нуля W</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Положительное</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Отрицательное</translation>
    </message>
    <message>
        <source>w轴回原点采样信号</source>
        <translation>Сигнал возврата W</translation>
    </message>
    <message>
        <source>原点信号</source>
        <translation>Сигнал нуля</translation>
    </message>
    <message>
        <source>限位信号</source>
        <translation>Сигнал концевика</translation>
    </message>
    <message>
        <source>原点方向</source>
        <translation>Направление нуля</translation>
    </message>
    <message>
        <source>w轴启用Z相信号</source>
        <translation>Ось W использует Z-фазу</translation>
    </message>
    <message>
        <source>w轴回原点极限方向</source>
        <translation>Направление к концевику W</translation>
    </message>
    <message>
        <source>正向(上升沿)</source>
        <translation>Положительное (передний фронт)</translation>
    </message>
    <message>
        <source>正向(下降沿)</source>
        <translation>Положительное (задний фронт)</translation>
    </message>
    <message>
        <source>负向(上升沿)</source>
        <translation>Отрицательное (передний фронт)</translation>
    </message>
    <message>
        <source>负向(下降沿)</source>
        <translation>Отрицательное (задний фронт)</translation>
    </message>
</context>
<context>
    <name>abortSoftware</name>
    <message>
        <source>关于Varnex</source>
        <translation>О программе Varnex</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Производитель</translation>
    </message>
    <message>
        <source>公司名称:</source>
        <translation>Компания:</translation>
    </message>
    <message>
        <source>传真:</source>
        <translation>Факс:</translation>
    </message>
    <message>
        <source>技术支持:</source>
        <translation>Поддержка:</translation>
    </message>
    <message>
        <source>地址:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>数控系统</source>
        <translation>Система ЧПУ</translation>
    </message>
    <message>
        <source>ROM版本 :</source>
        <translation>Версия ROM:</translation>
    </message>
    <message>
        <source>板卡SN版本:</source>
        <translation>SN платы:</translation>
    </message>
    <message>
        <source>HW版本   :</source>
        <translation>Версия HW:</translation>
    </message>
    <message>
        <source>MCCX版本 :</source>
        <translation>Версия MCCX:</translation>
    </message>
    <message>
        <source>FPGA版本:</source>
        <translation>Версия FPGA:</translation>
    </message>
    <message>
        <source>调高器版本 :</source>
        <translation>Версия контроллера высоты:</translation>
    </message>
    <message>
        <source>软件版本   :</source>
        <translation>Версия программы:</translation>
    </message>
    <message>
        <source>发布时间    :</source>
        <translation>Дата выпуска:</translation>
    </message>
    <message>
        <source>计算机</source>
        <translation>Компьютер</translation>
    </message>
    <message>
        <source>系统名称:</source>
        <translation>Имя системы:</translation>
    </message>
    <message>
        <source>系统版本  :</source>
        <translation>Версия системы:</translation>
    </message>
    <message>
        <source>系统内存:</source>
        <translation>Память:</translation>
    </message>
    <message>
        <source>CPU型号:</source>
        <translation>Процессор:</translation>
    </message>
    <message>
        <source>显卡版本:</source>
        <translation>Видеокарта:</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>正在切割中，禁止退出！</source>
        <translation>Идёт резка, выход запрещён!</translation>
    </message>
    <message>
        <source>脚本正在运行，禁止退出！</source>
        <translation>Выполняется скрипт, выход запрещён!</translation>
    </message>
    <message>
        <source>排样正在运行，禁止退出！</source>
        <translation>Идёт раскрой, выход запрещён!</translation>
    </message>
    <message>
        <source>格式错误</source>
        <translation>Неверный формат</translation>
    </message>
    <message>
        <source>仅支持 .vxc 和 .dxf 文件！</source>
        <translation>Поддерживаются только файлы .vxc и .dxf!</translation>
    </message>
</context>
<context>
    <name>EditCustomActionDialog</name>
    <message>
        <source>PLC过程编辑</source>
        <translation>Редактор процессов PLC</translation>
    </message>
    <message>
        <source>请谨慎修改！</source>
        <translation>Изменяйте осторожно!</translation>
    </message>
    <message>
        <source>预置标准切割_</source>
        <translation>Стандартная резка_</translation>
    </message>
    <message>
        <source>直接切割</source>
        <translation>Прямая резка</translation>
    </message>
    <message>
        <source>之后添加</source>
        <translation>Добавить после</translation>
    </message>
    <message>
        <source>之前添加</source>
        <translation>Добавить перед</translation>
    </message>
    <message>
        <source>向前</source>
        <translation>Следующий</translation>
    </message>
    <message>
        <source>向后</source>
        <translation>Предыдущий</translation>
    </message>
    <message>
        <source>清除一步</source>
        <translation>Удалить шаг</translation>
    </message>
    <message>
        <source>删除所有</source>
        <translation>Удалить все</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>高级脚本编辑</source>
        <translation>Редактор скриптов</translation>
    </message>
    <message>
        <source>恢复默认配置</source>
        <translation>Сброс настроек</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>激光</source>
        <translation>Лазер</translation>
    </message>
    <message>
        <source>焦点控制</source>
        <translation>Фокус</translation>
    </message>
    <message>
        <source>气体</source>
        <translation>Газ</translation>
    </message>
    <message>
        <source>数字输入</source>
        <translation>Входы</translation>
    </message>
    <message>
        <source>数字输出</source>
        <translation>Выходы</translation>
    </message>
    <message>
        <source>延时</source>
        <translation>Задержка</translation>
    </message>
    <message>
        <source>调用过程</source>
        <translation>Вызов процедуры</translation>
    </message>
    <message>
        <source>开激光</source>
        <translation>Лазер вкл.</translation>
    </message>
    <message>
        <source>关激光</source>
        <translation>Лазер выкл.</translation>
    </message>
    <message>
        <source>开光闸</source>
        <translation>Затвор открыть</translation>
    </message>
    <message>
        <source>关光闸</source>
        <translation>Затвор закрыть</translation>
    </message>
    <message>
        <source>开红光</source>
        <translation>Красный луч вкл.</translation>
    </message>
    <message>
        <source>关红光</source>
        <translation>Красный луч выкл.</translation>
    </message>
    <message>
        <source>设置占空比</source>
        <translation>Скважность</translation>
    </message>
    <message>
        <source>设置脉冲频率</source>
        <translation>Частота импульсов</translation>
    </message>
    <message>
        <source>设置峰值功率</source>
        <translation>Пиковая мощность</translation>
    </message>
    <message>
        <source>设置切割占空比</source>
        <translation>Скважность (резка)</translation>
    </message>
    <message>
        <source>设置切割脉冲频率</source>
        <translation>Частота импульсов (резка)</translation>
    </message>
    <message>
        <source>设置切割峰值功率</source>
        <translation>Пиковая мощность (резка)</translation>
    </message>
    <message>
        <source>设置一级占空比</source>
        <translation>Скважность (ступень 1)</translation>
    </message>
    <message>
        <source>设置一级脉冲频率</source>
        <translation>Частота импульсов (ступень 1)</translation>
    </message>
    <message>
        <source>设置一级峰值功率</source>
        <translation>Пиковая мощность (ступень 1)</translation>
    </message>
    <message>
        <source>设置二级占空比</source>
        <translation>Скважность (ступень 2)</translation>
    </message>
    <message>
        <source>设置二级脉冲频率</source>
        <translation>Частота импульсов (ступень 2)</translation>
    </message>
    <message>
        <source>设置二级峰值功率</source>
        <translation>Пиковая мощность (ступень 2)</translation>
    </message>
    <message>
        <source>设置三级占空比</source>
        <translation>Скважность (ступень 3)</translation>
    </message>
    <message>
        <source>设置三级脉冲频率</source>
        <translation>Частота импульсов (ступень 3)</translation>
    </message>
    <message>
        <source>设置三级峰值功率</source>
        <translation>Пиковая мощность (ступень 3)</translation>
    </message>
    <message>
        <source>设置切割焦点位置</source>
        <translation>Фокус (резка)</translation>
    </message>
    <message>
        <source>设置切割气压</source>
        <translation>Давление (резка)</translation>
    </message>
    <message>
        <source>设置切割焦点位置（并行）</source>
        <translation>Фокус (резка) (параллельно)</translation>
    </message>
    <message>
        <source>设置切割气压（并行）</source>
        <translation>Давление (резка) (параллельно)</translation>
    </message>
    <message>
        <source>设置一级焦点位置</source>
        <translation>Фокус (ступень 1)</translation>
    </message>
    <message>
        <source>设置一级气压</source>
        <translation>Давление (ступень 1)</translation>
    </message>
    <message>
        <source>设置一级焦点位置（并行）</source>
        <translation>Фокус (ступень 1) (параллельно)</translation>
    </message>
    <message>
        <source>设置一级气压（并行）</source>
        <translation>Давление (ступень 1) (параллельно)</translation>
    </message>
    <message>
        <source>设置二级焦点位置</source>
        <translation>Фокус (ступень 2)</translation>
    </message>
    <message>
        <source>设置二级气压</source>
        <translation>Давление (ступень 2)</translation>
    </message>
    <message>
        <source>设置二级焦点位置（并行）</source>
        <translation>Фокус (ступень 2) (параллельно)</translation>
    </message>
    <message>
        <source>设置二级气压（并行）</source>
        <translation>Давление (ступень 2) (параллельно)</translation>
    </message>
    <message>
        <source>设置三级焦点位置</source>
        <translation>Фокус (ступень 3)</translation>
    </message>
    <message>
        <source>设置三级气压</source>
        <translation>Давление (ступень 3)</translation>
    </message>
    <message>
        <source>设置三级焦点位置（并行）</source>
        <translation>Фокус (ступень 3) (параллельно)</translation>
    </message>
    <message>
        <source>设置三级气压（并行）</source>
        <translation>Давление (ступень 3) (параллельно)</translation>
    </message>
    <message>
        <source>改变焦点到</source>
        <translation>Фокус в</translation>
    </message>
    <message>
        <source>调整焦点（相对）</source>
        <translation>Фокус относительно</translation>
    </message>
    <message>
        <source>打开气体</source>
        <translation>Газ вкл.</translation>
    </message>
    <message>
        <source>关闭气体</source>
        <translation>Газ выкл.</translation>
    </message>
    <message>
        <source>改变焦点到（并行）</source>
        <translation>Фокус в (параллельно)</translation>
    </message>
    <message>
        <source>调整焦点（相对）（并行）</source>
        <translation>Фокус относительно (параллельно)</translation>
    </message>
    <message>
        <source>打开气体（并行）</source>
        <translation>Газ вкл. (параллельно)</translation>
    </message>
    <message>
        <source>关闭气体（并行）</source>
        <translation>Газ выкл. (параллельно)</translation>
    </message>
    <message>
        <source>等待焦点动作完成（并行）</source>
        <translation>Ждать фокус (параллельно)</translation>
    </message>
    <message>
        <source>等待气体动作完成（并行）</source>
        <translation>Ждать газ (параллельно)</translation>
    </message>
    <message>
        <source>等待某个输入口</source>
        <translation>Ждать вход</translation>
    </message>
    <message>
        <source>等待输入口1</source>
        <translation>Ждать вход 1</translation>
    </message>
    <message>
        <source>等待输入口2</source>
        <translation>Ждать вход 2</translation>
    </message>
    <message>
        <source>等待输入口3</source>
        <translation>Ждать вход 3</translation>
    </message>
    <message>
        <source>等待输入口4</source>
        <translation>Ждать вход 4</translation>
    </message>
    <message>
        <source>等待输入口5</source>
        <translation>Ждать вход 5</translation>
    </message>
    <message>
        <source>等待输入口6</source>
        <translation>Ждать вход 6</translation>
    </message>
    <message>
        <source>关闭所有输出口</source>
        <translation>Все выходы выкл.</translation>
    </message>
    <message>
        <source>打开某个输出口</source>
        <translation>Выход вкл.</translation>
    </message>
    <message>
        <source>关闭某个输出口</source>
        <translation>Выход выкл.</translation>
    </message>
    <message>
        <source>打开0输出口</source>
        <translation>Выход 0 вкл.</translation>
    </message>
    <message>
        <source>关闭0输出口</source>
        <translation>Выход 0 выкл.</translation>
    </message>
    <message>
        <source>打开1输出口</source>
        <translation>Выход 1 вкл.</translation>
    </message>
    <message>
        <source>关闭1输出口</source>
        <translation>Выход 1 выкл.</translation>
    </message>
    <message>
        <source>打开2输出口</source>
        <translation>Выход 2 вкл.</translation>
    </message>
    <message>
        <source>关闭2输出口</source>
        <translation>Выход 2 выкл.</translation>
    </message>
    <message>
        <source>打开3输出口</source>
        <translation>Выход 3 вкл.</translation>
    </message>
    <message>
        <source>关闭3输出口</source>
        <translation>Выход 3 выкл.</translation>
    </message>
    <message>
        <source>打开4输出口</source>
        <translation>Выход 4 вкл.</translation>
    </message>
    <message>
        <source>关闭4输出口</source>
        <translation>Выход 4 выкл.</translation>
    </message>
    <message>
        <source>打开5输出口</source>
        <translation>Выход 5 вкл.</translation>
    </message>
    <message>
        <source>关闭5输出口</source>
        <translation>Выход 5 выкл.</translation>
    </message>
    <message>
        <source>打开6输出口</source>
        <translation>Выход 6 вкл.</translation>
    </message>
    <message>
        <source>关闭6输出口</source>
        <translation>Выход 6 выкл.</translation>
    </message>
    <message>
        <source>切割停留时间</source>
        <translation>Выдержка (резка)</translation>
    </message>
    <message>
        <source>一级停留时间</source>
        <translation>Выдержка (ступень 1)</translation>
    </message>
    <message>
        <source>二级停留时间</source>
        <translation>Выдержка (ступень 2)</translation>
    </message>
    <message>
        <source>三级停留时间</source>
        <translation>Выдержка (ступень 3)</translation>
    </message>
    <message>
        <source>冷却点延时</source>
        <translation>Задержка охлаждения</translation>
    </message>
    <message>
        <source>关光前延时</source>
        <translation>Задержка перед выкл. лазера</translation>
    </message>
    <message>
        <source>一级停光吹气延时</source>
        <translation>Обдув после ступени 1</translation>
    </message>
    <message>
        <source>二级停光吹气延时</source>
        <translation>Обдув после ступени 2</translation>
    </message>
    <message>
        <source>三级停光吹气延时</source>
        <translation>Обдув после ступени 3</translation>
    </message>
    <message>
        <source>1号自定义过程</source>
        <translation>Процедура 1</translation>
    </message>
    <message>
        <source>2号自定义过程</source>
        <translation>Процедура 2</translation>
    </message>
    <message>
        <source>3号自定义过程</source>
        <translation>Процедура 3</translation>
    </message>
    <message>
        <source>4号自定义过程</source>
        <translation>Процедура 4</translation>
    </message>
    <message>
        <source>5号自定义过程</source>
        <translation>Процедура 5</translation>
    </message>
    <message>
        <source>6号自定义过程</source>
        <translation>Процедура 6</translation>
    </message>
    <message>
        <source>7号自定义过程</source>
        <translation>Процедура 7</translation>
    </message>
    <message>
        <source>8号自定义过程</source>
        <translation>Процедура 8</translation>
    </message>
    <message>
        <source>9号自定义过程</source>
        <translation>Процедура 9</translation>
    </message>
    <message>
        <source>10号自定义过程</source>
        <translation>Процедура 10</translation>
    </message>
    <message>
        <source>11号自定义过程</source>
        <translation>Процедура 11</translation>
    </message>
    <message>
        <source>12号自定义过程</source>
        <translation>Процедура 12</translation>
    </message>
    <message>
        <source>13号自定义过程</source>
        <translation>Процедура 13</translation>
    </message>
    <message>
        <source>14号自定义过程</source>
        <translation>Процедура 14</translation>
    </message>
    <message>
        <source>15号自定义过程</source>
        <translation>Процедура 15</translation>
    </message>
    <message>
        <source>切割流程</source>
        <translation>Резка</translation>
    </message>
    <message>
        <source>切割流程进入</source>
        <translation>Вход в задание</translation>
    </message>
    <message>
        <source>循环开始</source>
        <translation>Начало цикла</translation>
    </message>
    <message>
        <source>文件开始</source>
        <translation>Начало файла</translation>
    </message>
    <message>
        <source>起始参数设置</source>
        <translation>Начальные параметры</translation>
    </message>
    <message>
        <source>空移前</source>
        <translation>Перед холостым ходом</translation>
    </message>
    <message>
        <source>穿孔前</source>
        <translation>Перед пробивкой</translation>
    </message>
    <message>
        <source>1级穿孔前</source>
        <translation>Перед пробивкой 1</translation>
    </message>
    <message>
        <source>2级穿孔前</source>
        <translation>Перед пробивкой 2</translation>
    </message>
    <message>
        <source>3级穿孔前</source>
        <translation>Перед пробивкой 3</translation>
    </message>
    <message>
        <source>1级停光吹气</source>
        <translation>Обдув 1</translation>
    </message>
    <message>
        <source>2级停光吹气</source>
        <translation>Обдув 2</translation>
    </message>
    <message>
        <source>3级停光吹气</source>
        <translation>Обдув 3</translation>
    </message>
    <message>
        <source>切割前设置参数</source>
        <translation>Параметры резки</translation>
    </message>
    <message>
        <source>切割前</source>
        <translation>Перед резкой</translation>
    </message>
    <message>
        <source>切割后设置参数</source>
        <translation>Параметры после резки</translation>
    </message>
    <message>
        <source>结束参数设置</source>
        <translation>Конечные параметры</translation>
    </message>
    <message>
        <source>文件结束（回零前）</source>
        <translation>Конец файла (до нуля)</translation>
    </message>
    <message>
        <source>文件结束并回零后</source>
        <translation>Конец файла (после нуля)</translation>
    </message>
    <message>
        <source>循环结束</source>
        <translation>Конец цикла</translation>
    </message>
    <message>
        <source>切割流程退出</source>
        <translation>Выход из задания</translation>
    </message>
    <message>
        <source>X1Y1切割流程</source>
        <translation>X1Y1 резка</translation>
    </message>
    <message>
        <source>X1Y1切割流程进入</source>
        <translation>X1Y1 Вход в задание</translation>
    </message>
    <message>
        <source>X1Y1起始参数设置</source>
        <translation>X1Y1 Начальные параметры</translation>
    </message>
    <message>
        <source>X1Y1空移前</source>
        <translation>X1Y1 Перед холостым ходом</translation>
    </message>
    <message>
        <source>X1Y1切割前设置参数</source>
        <translation>X1Y1 Параметры резки</translation>
    </message>
    <message>
        <source>X1Y1切割前</source>
        <translation>X1Y1 Перед резкой</translation>
    </message>
    <message>
        <source>X1Y1切割后设置参数</source>
        <translation>X1Y1 Параметры после резки</translation>
    </message>
    <message>
        <source>X1Y1切割流程退出</source>
        <translation>X1Y1 Выход из задания</translation>
    </message>
    <message>
        <source>X1Y2切割流程</source>
        <translation>X1Y2 резка</translation>
    </message>
    <message>
        <source>X1Y2切割流程进入</source>
        <translation>X1Y2 Вход в задание</translation>
    </message>
    <message>
        <source>X1Y2起始参数设置</source>
        <translation>X1Y2 Начальные параметры</translation>
    </message>
    <message>
        <source>X1Y2空移前</source>
        <translation>X1Y2 Перед холостым ходом</translation>
    </message>
    <message>
        <source>X1Y2切割前设置参数</source>
        <translation>X1Y2 Параметры резки</translation>
    </message>
    <message>
        <source>X1Y2切割前</source>
        <translation>X1Y2 Перед резкой</translation>
    </message>
    <message>
        <source>X1Y2切割后设置参数</source>
        <translation>X1Y2 Параметры после резки</translation>
    </message>
    <message>
        <source>X1Y2切割流程退出</source>
        <translation>X1Y2 Выход из задания</translation>
    </message>
    <message>
        <source>X2Y1切割流程</source>
        <translation>X2Y1 резка</translation>
    </message>
    <message>
        <source>X2Y1切割流程进入</source>
        <translation>X2Y1 Вход в задание</translation>
    </message>
    <message>
        <source>X2Y1起始参数设置</source>
        <translation>X2Y1 Начальные параметры</translation>
    </message>
    <message>
        <source>X2Y1空移前</source>
        <translation>X2Y1 Перед холостым ходом</translation>
    </message>
    <message>
        <source>X2Y1切割前设置参数</source>
        <translation>X2Y1 Параметры резки</translation>
    </message>
    <message>
        <source>X2Y1切割前</source>
        <translation>X2Y1 Перед резкой</translation>
    </message>
    <message>
        <source>X2Y1切割后设置参数</source>
        <translation>X2Y1 Параметры после резки</translation>
    </message>
    <message>
        <source>X2Y1切割流程退出</source>
        <translation>X2Y1 Выход из задания</translation>
    </message>
    <message>
        <source>X2Y2切割流程</source>
        <translation>X2Y2 резка</translation>
    </message>
    <message>
        <source>X2Y2切割流程进入</source>
        <translation>X2Y2 Вход в задание</translation>
    </message>
    <message>
        <source>X2Y2起始参数设置</source>
        <translation>X2Y2 Начальные параметры</translation>
    </message>
    <message>
        <source>X2Y2空移前</source>
        <translation>X2Y2 Перед холостым ходом</translation>
    </message>
    <message>
        <source>X2Y2切割前设置参数</source>
        <translation>X2Y2 Параметры резки</translation>
    </message>
    <message>
        <source>X2Y2切割前</source>
        <translation>X2Y2 Перед резкой</translation>
    </message>
    <message>
        <source>X2Y2切割后设置参数</source>
        <translation>X2Y2 Параметры после резки</translation>
    </message>
    <message>
        <source>X2Y2切割流程退出</source>
        <translation>X2Y2 Выход из задания</translation>
    </message>
    <message>
        <source>视觉流程</source>
        <translation>Зрение</translation>
    </message>
    <message>
        <source>视觉空移</source>
        <translation>Переход к метке</translation>
    </message>
    <message>
        <source>视觉调焦</source>
        <translation>Фокус камеры</translation>
    </message>
    <message>
        <source>视觉识别前</source>
        <translation>Перед распознаванием</translation>
    </message>
    <message>
        <source>视觉识别失败</source>
        <translation>Метка не найдена</translation>
    </message>
    <message>
        <source>视觉识别成功</source>
        <translation>Метка найдена</translation>
    </message>
    <message>
        <source>加工动作事件</source>
        <translation>Команды станка</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>走边框</source>
        <translation>Обход рамки</translation>
    </message>
    <message>
        <source>模拟</source>
        <translation>Симуляция</translation>
    </message>
    <message>
        <source>空走</source>
        <translation>Холостой прогон</translation>
    </message>
    <message>
        <source>断点定位</source>
        <translation>К точке останова</translation>
    </message>
    <message>
        <source>断点继续</source>
        <translation>Продолжить с точки</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Шаг вперёд</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Шаг назад</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Возврат в ноль</translation>
    </message>
    <message>
        <source>回零开始</source>
        <translation>Начало поиска дома</translation>
    </message>
    <message>
        <source>回零成功结束</source>
        <translation>Поиск дома завершён</translation>
    </message>
    <message>
        <source>回零中止结束</source>
        <translation>Поиск дома прерван</translation>
    </message>
    <message>
        <source>监听事件</source>
        <translation>События</translation>
    </message>
    <message>
        <source>GPIO输入变化</source>
        <translation>Изменение входов</translation>
    </message>
    <message>
        <source>报警事件</source>
        <translation>Аварии</translation>
    </message>
    <message>
        <source>进入报警状态</source>
        <translation>Вход в аварию</translation>
    </message>
    <message>
        <source>退出报警状态</source>
        <translation>Выход из аварии</translation>
    </message>
    <message>
        <source>程序事件</source>
        <translation>Программа</translation>
    </message>
    <message>
        <source>程序启动时</source>
        <translation>Запуск программы</translation>
    </message>
    <message>
        <source>程序启动时（圆管）</source>
        <translation>Запуск программы (труба)</translation>
    </message>
    <message>
        <source>程序启动时（平面）</source>
        <translation>Запуск программы (лист)</translation>
    </message>
    <message>
        <source>程序退出时</source>
        <translation>Выход из программы</translation>
    </message>
    <message>
        <source>双平台自动化事件</source>
        <translation>Два стола</translation>
    </message>
    <message>
        <source>进入双平台自动化</source>
        <translation>Вход в режим двух столов</translation>
    </message>
    <message>
        <source>退出双平台自动化</source>
        <translation>Выход из режима двух столов</translation>
    </message>
    <message>
        <source>自定义过程</source>
        <translation>Процедуры</translation>
    </message>
    <message>
        <source>平台A准备加工</source>
        <translation>Стол A перед резкой</translation>
    </message>
    <message>
        <source>平台A加工完毕</source>
        <translation>Стол A после резки</translation>
    </message>
    <message>
        <source>平台A准备裂片</source>
        <translation>Стол A перед разделением</translation>
    </message>
    <message>
        <source>平台A加工裂片</source>
        <translation>Стол A после разделения</translation>
    </message>
    <message>
        <source>平台A上料前</source>
        <translation>Стол A перед загрузкой</translation>
    </message>
    <message>
        <source>平台A上料后</source>
        <translation>Стол A после загрузки</translation>
    </message>
    <message>
        <source>平台A下料前</source>
        <translation>Стол A перед выгрузкой</translation>
    </message>
    <message>
        <source>平台A下料后</source>
        <translation>Стол A после выгрузки</translation>
    </message>
    <message>
        <source>平台B准备加工</source>
        <translation>Стол B перед резкой</translation>
    </message>
    <message>
        <source>平台B加工完毕</source>
        <translation>Стол B после резки</translation>
    </message>
    <message>
        <source>平台B准备裂片</source>
        <translation>Стол B перед разделением</translation>
    </message>
    <message>
        <source>平台B加工裂片</source>
        <translation>Стол B после разделения</translation>
    </message>
    <message>
        <source>平台B上料前</source>
        <translation>Стол B перед загрузкой</translation>
    </message>
    <message>
        <source>平台B上料后</source>
        <translation>Стол B после загрузки</translation>
    </message>
    <message>
        <source>平台B下料前</source>
        <translation>Стол B перед выгрузкой</translation>
    </message>
    <message>
        <source>平台B下料后</source>
        <translation>Стол B после выгрузки</translation>
    </message>
</context>
<context>
    <name>ProductionCountDialog</name>
    <message>
        <source>加工计数管理</source>
        <translation>Учёт количества деталей</translation>
    </message>
    <message>
        <source>计件管理</source>
        <translation>Учёт деталей</translation>
    </message>
    <message>
        <source>计划加工件数：</source>
        <translation>Запланировано деталей:</translation>
    </message>
    <message>
        <source>计算加工件数：</source>
        <translation>Изготовлено деталей:</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>完成计划后：</source>
        <translation>По выполнении плана:</translation>
    </message>
    <message>
        <source>不做任何动作</source>
        <translation>Ничего не делать</translation>
    </message>
    <message>
        <source>弹出对话框提示</source>
        <translation>Показать сообщение</translation>
    </message>
    <message>
        <source>禁止再继续加工</source>
        <translation>Запретить дальнейшую резку</translation>
    </message>
    <message>
        <source>自动暂停</source>
        <translation>Автоматическая пауза</translation>
    </message>
    <message>
        <source>在以下时间后停止</source>
        <translation>Остановить через</translation>
    </message>
    <message>
        <source>10秒</source>
        <translation>10 с</translation>
    </message>
    <message>
        <source>10分钟</source>
        <translation>10 мин</translation>
    </message>
    <message>
        <source>半小时</source>
        <translation>полчаса</translation>
    </message>
    <message>
        <source>1小时</source>
        <translation>1 ч</translation>
    </message>
    <message>
        <source>2小时</source>
        <translation>2 ч</translation>
    </message>
    <message>
        <source>3小时</source>
        <translation>3 ч</translation>
    </message>
    <message>
        <source>4小时</source>
        <translation>4 ч</translation>
    </message>
    <message>
        <source>5小时</source>
        <translation>5 ч</translation>
    </message>
    <message>
        <source>6小时</source>
        <translation>6 ч</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>AirCorrectDialog</name>
    <message>
        <source>气压校正</source>
        <translation>Коррекция давления газа</translation>
    </message>
    <message>
        <source>空气</source>
        <translation>Воздух</translation>
    </message>
    <message>
        <source>氧气</source>
        <translation>Кислород</translation>
    </message>
    <message>
        <source>氮气</source>
        <translation>Азот</translation>
    </message>
    <message>
        <source>不使用</source>
        <translation>Не использ.</translation>
    </message>
    <message>
        <source>启用气体DA矫正</source>
        <translation>Включить коррекцию ЦАП газа</translation>
    </message>
    <message>
        <source>DA通道:</source>
        <translation>Канал ЦАП:</translation>
    </message>
    <message>
        <source>DA最大电压:</source>
        <translation>Макс. напряж. ЦАП:</translation>
    </message>
    <message>
        <source>最大气压:</source>
        <translation>Макс. давление:</translation>
    </message>
    <message>
        <source>测试气压:</source>
        <translation>Тест. давление:</translation>
    </message>
    <message>
        <source>关气</source>
        <translation>Газ выкл.</translation>
    </message>
    <message>
        <source>开气</source>
        <translation>Газ вкл.</translation>
    </message>
    <message>
        <source>点数:</source>
        <translation>Точек:</translation>
    </message>
    <message>
        <source>平均分配DA</source>
        <translation>Равномерно ЦАП</translation>
    </message>
    <message>
        <source>保持时间:</source>
        <translation>Время удерж.:</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>DA依次输出</source>
        <translation>ЦАП по очереди</translation>
    </message>
    <message>
        <source>输出下一个</source>
        <translation>Следующий</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>№</translation>
    </message>
    <message>
        <source>DA电压</source>
        <translation>Напряж. ЦАП</translation>
    </message>
    <message>
        <source>气压</source>
        <translation>Давление</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Вывод</translation>
    </message>
</context>
<context>
    <name>KNestDispatch</name>
    <message>
        <source>共布满%1个</source>
        <translation>Всего размещено: %1</translation>
    </message>
    <message>
        <source>内部错误</source>
        <translation>Внутренняя ошибка</translation>
    </message>
    <message>
        <source>图纸已关闭或切换</source>
        <translation>Чертёж закрыт или переключён</translation>
    </message>
    <message>
        <source>布满不支持TEXT类型,请转换为曲线</source>
        <translation>Заполнение не поддерживает TEXT, преобразуйте в кривые</translation>
    </message>
    <message>
        <source>布满图形不合法</source>
        <translation>Недопустимая фигура для заполнения</translation>
    </message>
    <message>
        <source>布满失败：</source>
        <translation>Заполнение не выполнено: </translation>
    </message>
    <message>
        <source>布满已取消</source>
        <translation>Заполнение отменено</translation>
    </message>
    <message>
        <source>布满数量过多，最多%1个图形</source>
        <translation>Слишком много копий для заполнения, не более %1 фигур</translation>
    </message>
    <message>
        <source>排样结果重叠或超出板材，未应用：</source>
        <translation>Результат раскладки перекрывается или выходит за лист, не применён: </translation>
    </message>
    <message>
        <source>排样：数据为空，无法测试</source>
        <translation>Раскладка: нет данных, проверка невозможна</translation>
    </message>
</context>
<context>
    <name>KNestGeneticRunner</name>
    <message>
        <source>排样：数据为空，无法测试</source>
        <translation>Раскладка: нет данных, проверка невозможна</translation>
    </message>
</context>
<context>
    <name>KNestManager</name>
    <message>
        <source>应用该种群成功</source>
        <translation>Популяция применена</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>排样结果重叠或超出板材，未应用：</source>
        <translation>Результат раскладки перекрывается или выходит за лист, не применён: </translation>
    </message>
    <message>
        <source>排样：零件或板材数量过多，最多%1个</source>
        <translation>Раскладка: слишком много деталей или листов, не более %1</translation>
    </message>
    <message>
        <source>无法应用该种群</source>
        <translation>Невозможно применить эту популяцию</translation>
    </message>
    <message>
        <source>无法应用该种群：所用板材已不在板材列表中</source>
        <translation>Невозможно применить эту популяцию: использованного ею листа больше нет в списке листов</translation>
    </message>
    <message>
        <source>无法设置该种群为调试种群</source>
        <translation>Невозможно сделать эту популяцию отладочной</translation>
    </message>
    <message>
        <source>设置该种群为调试种群成功</source>
        <translation>Популяция сделана отладочной</translation>
    </message>
</context>
<context>
    <name>KNestModel</name>
    <message>
        <source>排样：未选择排样图形</source>
        <translation>Раскладка: не выбраны фигуры для раскладки</translation>
    </message>
    <message>
        <source>排样：添加成功</source>
        <translation>Раскладка: добавлено</translation>
    </message>
    <message>
        <source>排样：零件或板材存在问题，只支持不带孔或者单层孔</source>
        <translation>Раскладка: ошибка детали или листа; поддерживаются только фигуры без отверстий или с одним уровнем отверстий</translation>
    </message>
</context>
<context>
    <name>KNestProcess</name>
    <message>
        <source>排样结果重叠或超出板材，未应用：</source>
        <translation>Результат раскладки перекрывается или выходит за лист, не применён: </translation>
    </message>
    <message>
        <source>排样：数据为空，无法测试</source>
        <translation>Раскладка: нет данных, проверка невозможна</translation>
    </message>
    <message>
        <source>排样：继续时停止</source>
        <translation>Раскладка: остановлено при продолжении</translation>
    </message>
    <message>
        <source>排样：间距无效</source>
        <translation>Раскладка: недопустимый интервал</translation>
    </message>
    <message>
        <source>板材或零件为空，请检查数量是否正常</source>
        <translation>Нет листа или детали, проверьте количество</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Ход выполнения</translation>
    </message>
</context>
<context>
    <name>KVisionView</name>
    <message>
        <source>打开文件</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>图片打开失败</source>
        <translation>Не удалось открыть изображение</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Сохранить изображение</translation>
    </message>
    <message>
        <source>不支持的图片格式：</source>
        <translation>Неподдерживаемый формат изображения: </translation>
    </message>
    <message>
        <source>没有图像可保存</source>
        <translation>Нет изображения для сохранения</translation>
    </message>
    <message>
        <source>图片保存失败：</source>
        <translation>Не удалось сохранить изображение: </translation>
    </message>
    <message>
        <source>没有图像，无法创建模型</source>
        <translation>Нет изображения: модель не создать</translation>
    </message>
    <message>
        <source>圆的像素直径小于10，无法导出为模型</source>
        <translation>Диаметр круга меньше 10 пикселей: экспорт в модель невозможен</translation>
    </message>
    <message>
        <source>十字的像素长度或线宽太小，无法导出为模型</source>
        <translation>Крест или его линия слишком малы в пикселях: экспорт в модель невозможен</translation>
    </message>
</context>
<context>
    <name>KCreateModel</name>
    <message>
        <source>创建模型</source>
        <translation>Создать модель</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Сброс</translation>
    </message>
    <message>
        <source>框选范围</source>
        <translation>Выбрать область</translation>
    </message>
    <message>
        <source>擦除轮廓</source>
        <translation>Стереть контур</translation>
    </message>
    <message>
        <source>还原轮廓</source>
        <translation>Восстановить контур</translation>
    </message>
    <message>
        <source>设置识别点</source>
        <translation>Точка распознавания</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>没有轮廓 </source>
        <translation>Нет контура </translation>
    </message>
    <message>
        <source>确定放弃创建吗 </source>
        <translation>Отказаться от создания модели? </translation>
    </message>
</context>
<context>
    <name>KContourView</name>
    <message>
        <source>模型名称</source>
        <translation>Имя модели</translation>
    </message>
    <message>
        <source>模型名称无效：</source>
        <translation>Недопустимое имя модели: </translation>
    </message>
    <message>
        <source>将覆盖已经存在该名字的模型哦 </source>
        <translation>Модель с этим именем существует и будет перезаписана </translation>
    </message>
    <message>
        <source>模型保存失败：</source>
        <translation>Не удалось сохранить модель: </translation>
    </message>
</context>
</TS>
