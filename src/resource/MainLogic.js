.pragma library

// Pure helpers of the main window, kept apart so that tests call them directly.

// The hook groups and hooks of the process-hook manager in their fixed order,
// each group followed by its hooks: { name, isGroup }.
function plcProcessList() {
    var list = []
    function group(name, hooks) {
        list.push({ name: "ctmpcs_" + name, isGroup: true })
        for (var i = 0; i < hooks.length; ++i)
            list.push({ name: "ctmpcs_" + hooks[i], isGroup: false })
    }
    group("group_cutPre", ["onEnterProcess", "onLoopStart", "onFileStart", "onStartParam", "onJumpStart",
                           "onPunchStart", "onPunch1", "onPunch2", "onPunch3", "onLaserOffAir1", "onLaserOffAir2",
                           "onLaserOffAir3", "onCutStartParam", "onCutStart", "onCutEndParam", "onEndParam",
                           "onFileEnd_beforeGoZero", "onFileEnd_afterGoZero", "onLoopEnd", "onExitProcess"])
    var heads = ["X1Y1", "X1Y2", "X2Y1", "X2Y2"]
    var headHooks = ["onEnterProcess", "onStartParam", "onJumpStart", "onCutStartParam", "onCutStart",
                     "onCutEndParam", "onExitProcess"]
    for (var h = 0; h < heads.length; ++h) {
        var hooks = []
        for (var k = 0; k < headHooks.length; ++k)
            hooks.push(heads[h] + "_" + headHooks[k])
        group("group_" + heads[h] + "_cutPre", hooks)
    }
    group("group_vision", ["onVisionJump", "onVisionSetZ", "onVisionDoBefore", "onVisionFailed", "onVisionSuccess"])
    group("group_cutAciton", ["onStop", "onPause", "onContinue", "onRunBoder", "onSimulate", "onRunTrack",
                              "onBreakPointLocate", "onBreakPointContinue", "onFront", "onBack", "onGoZeor",
                              "onGoZeroStart", "onGoZeroSucEnd", "onGoZeroIntpEnd"])
    group("group_eventListen", ["onInputChange"])
    group("group_warningEvent", ["onEnterWarning", "onExitWarning"])
    group("group_pro", ["onProgStart", "onProgStart_cube", "onProgStart_plate", "onProgEnd"])
    var platformHooks = ["BeforeCut", "AfterCut", "BeforeLobe", "AfterLobe", "BeforeLoad", "AfterLoad",
                         "BeforeUnLoad", "AfterUnLoad"]
    var dp = ["doublePlatform_enter", "doublePlatform_exit"]
    var platforms = ["platformA", "platformB"]
    for (var p = 0; p < platforms.length; ++p)
        for (var q = 0; q < platformHooks.length; ++q)
            dp.push(platforms[p] + "_" + platformHooks[q])
    group("group_doublePlatform", dp)
    var custom = []
    for (var c = 1; c <= 15; ++c)
        custom.push("customProc" + c)
    group("group_customProc", custom)
    return list
}

// The gas names and the settings output each stands for.
var lowGases = [["空气", "ioNormalAirOn"], ["氧气", "ioOxygenOn"], ["氮气", "ioNitrogenOn"]]
var highGases = [["高压空气", "ioHighpreNormalAirOn"], ["高压氧气", "ioHighpreOxygenOn"],
                 ["高压氮气", "ioHighpreNitrogenOn"]]
var gasKeys = ["空气", "氧气", "氮气", "低压气", "高压空气", "高压氧气", "高压氮气", "高压气"]

function assigned(settings, name) {
    var v = settings[name]
    return v !== undefined && v !== null && Number(v) !== -1
}

// The selectable gases (untranslated keys) for the outputs that are assigned.
function airModelKeys(settings) {
    var keys = []
    var i
    for (i = 0; i < lowGases.length; ++i)
        if (assigned(settings, lowGases[i][1]))
            keys.push(lowGases[i][0])
    var anyLow = keys.length > 0
    if (!anyLow && assigned(settings, "ioLowpreOn")) {
        keys.push("低压气")
        anyLow = true
    }
    var highStart = keys.length
    for (i = 0; i < highGases.length; ++i)
        if (assigned(settings, highGases[i][1]))
            keys.push(highGases[i][0])
    if (keys.length === highStart && assigned(settings, "ioHighpreOn"))
        keys.push("高压气")
    if (keys.length === 0)
        keys.push("空气")
    return keys
}

function translateGas(key) {
    switch (key) {
    case "空气": return qsTr("空气")
    case "氧气": return qsTr("氧气")
    case "氮气": return qsTr("氮气")
    case "低压气": return qsTr("低压气")
    case "高压空气": return qsTr("高压空气")
    case "高压氧气": return qsTr("高压氧气")
    case "高压氮气": return qsTr("高压氮气")
    case "高压气": return qsTr("高压气")
    }
    return key
}

function airModel(settings) {
    var keys = airModelKeys(settings)
    var names = []
    for (var i = 0; i < keys.length; ++i)
        names.push(translateGas(keys[i]))
    return names
}

// The untranslated key of a shown gas name; the text itself when unknown.
function airStringToKey(text) {
    for (var i = 0; i < gasKeys.length; ++i)
        if (translateGas(gasKeys[i]) === text || gasKeys[i] === text)
            return gasKeys[i]
    return text
}

function airKeyToString(key) {
    return gasKeys.indexOf(key) >= 0 ? translateGas(key) : key
}

// d to the given number of decimals (NaN and infinities stay as they are).
function round(d, decimals) {
    var v = Number(d)
    if (!isFinite(v))
        return v
    var f = Math.pow(10, decimals)
    return Math.round(v * f) / f
}

// The local path of a dropped URL, as QUrl::toLocalFile gives it: the scheme
// and the empty host go, the path stays absolute, percent escapes are decoded.
function localPath(url) {
    var s = String(url)
    var m = /^file:\/\/([^\/]*)(\/.*)?$/i.exec(s)
    if (!m)
        return /^[a-z][a-z0-9+.-]*:/i.test(s) ? "" : s
    var path = m[2] !== undefined ? m[2] : ""
    try {
        path = decodeURIComponent(path)
    } catch (e) {
        return ""
    }
    if (m[1] !== "" && m[1].toLowerCase() !== "localhost")
        return "//" + m[1] + path
    return path
}

// The suffix of a path in lower case ("" when it has none).
function suffix(path) {
    var name = String(path)
    var slash = Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\"))
    name = name.substring(slash + 1)
    var dot = name.lastIndexOf(".")
    return dot > 0 ? name.substring(dot + 1).toLowerCase() : ""
}

// The time line of the progress window, or "" while there is nothing to
// estimate: elapsed and remaining seconds to two decimals.
function progressTimeLine(enabled, ratio, startMs, currentMs) {
    if (!enabled || !(ratio > 0.01))
        return ""
    var elapsed = (currentMs - startMs) / 1000
    var remaining = elapsed / ratio - elapsed
    return qsTr("使用时间：") + elapsed.toFixed(2) + qsTr("s  预计剩余时间：") + remaining.toFixed(2) + "s"
}

// The percentage text of a progress ratio ("0.00％" for a ratio that is not a number).
function percentText(ratio) {
    var v = Number(ratio)
    if (!isFinite(v))
        v = 0
    return (v * 100).toFixed(2) + "％"
}

// The dialog files, relative to the resource folder, without ".qml".
function dialogFiles() {
    return ["EditRegularArray", "EditFullOfPlaceDialog", "SpecialShapedFullOfPlaceDialog", "EditScaleDialog",
            "EditRotationDialog", "EditTranslateDialog", "EditMirrorDialog", "EditShearDialog",
            "EditCvtSmallToPointDialog", "CraftDockedDialog", "CraftLeadDialog", "CraftOffsetDialog",
            "CraftRingCutDialog", "ManualFindEdge", "AutoFindEdge", "CraftMicroLinkDialog",
            "CraftReleaseAngleDialog", "CraftReverseAngleDialog", "CraftCheckLeadDialog", "StatusIODialog",
            "StatusAxisDialog", "HeightControllerDialog", "CutRangeDialog", "LayerSettingDialog",
            "OptimSettingDialog", "LaserDialog", "CraftGapDialog", "CraftOverCutDialog",
            "CraftManualMicroLinkDialog", "EditCurseChart", "RepeateCutDialog", "CutWorkManager",
            "EditCubeRadiusDialog", "EditCubeCrossDialog", "EditCubeSectionDialog", "EditCustomActionDialog",
            "ConfigDialog", "CraftMutiCircle", "CraftAutoCoolPoint", "EditJavaScriptDialog", "VisionDialog",
            "VisionDialog_double", "EditVisionGroupDialog", "EditVisionGroupIsCut", "PasswordDialog",
            "LowPasswordDialog", "EditLayerIndexDialog", "MccDebugTool", "BallBar", "EditMutiFileConfig",
            "BridgeLinkDialog", "heightController/VxcCHCMain", "doublePlatform/DoublePlatFormDialog",
            "doublePlatform/DoubleXDialog", "FocusTestDialog", "doublePlatform/DoublePlatFormSelectFileDialog",
            "doublePlatform/DoublePlatFormDebug", "doublePlatform/DoubleInterpDialog",
            "doublePlatform/DoubleInterpSelectFileDialog", "doublePlatform/ProductionCountDialog", "ParamSettingDialog", "AirCorrectDialog",
            "IsShowSomeUI", "autoModePLC/AutoPLCDialog", "autoModePLC/AutoPLCDebugDialog", "EditRectFlyCutDialog",
            "EditCircleFlyCutDialog", "EditRunwayFlyCutDialog", "MotorInterfereCorrectDialog", "LogSystemDialog",
            "HistoryDialog", "EditLayerSortDialog", "config/FirstReturnOrgDialog", "CraftBreakUpDialog",
            "EditMergePolyline", "config/MessageReturnOrgDialog", "AddCustomType", "AdvSortDialog",
            "BillingSetDialog", "ReportProgressBar", "doublePlatform/TestDebugDialog", "JavaScriptPopupDialog",
            "BusDriverPopupDialog", "abortSoftware", "nest/NestDebugDialog", "nest/NestConfigDialog",
            "nest/NestInputCountDialog", "ScriptParamDialog", "ScriptEditor"]
}

// The dialogs created with the window rather than when first opened: none.
// (The inputs and outputs the configuration pages assign are claimed by the
// setup load, the heartbeat runs in the custom-output manager, and the
// report's progress window is created by the report sheet's first signal.)
function dialogAtStart(name) {
    return false
}
