.pragma library

// The arithmetic of the transform dialogs, kept apart so that tests call it
// directly. A box is the selection box the dispatcher returns ({x, y, width,
// height}, world millimetres, y up: y is the bottom edge); a point is {x, y}.

// The largest size a scale may give, in millimetres (100 m).
var scaleSizeLimit = 100000

// The value of a dialog field: an empty field or one that is not a number
// counts as 0.
function fieldValue(text) {
    if (text === undefined || text === null)
        return 0
    var s = String(text).trim()
    if (s === "")
        return 0
    var v = Number(s)
    return isNaN(v) ? 0 : v
}

function usableBox(box) {
    return box !== undefined && box !== null && isFinite(box.x) && isFinite(box.y) && isFinite(box.width)
            && isFinite(box.height)
}

// The nine points of a box in a 3 x 3 grid read row by row from the top-left
// (0 top-left ... 4 centre ... 8 bottom-right); any other type gives (0, 0).
function referencePoint(box, type) {
    var t = Number(type)
    if (!usableBox(box) || !(t >= 0 && t <= 8) || Math.floor(t) !== t)
        return { x: 0, y: 0 }
    var column = t % 3
    var row = Math.floor(t / 3)
    return { x: box.x + box.width * column / 2, y: box.y + box.height * (2 - row) / 2 }
}

// The move of the translate dialog. In offset mode the fields are the move;
// in coordinate mode the chosen point of the box goes to (X, Y) relative to
// the work origin.
function translateDelta(coordinateMode, x, y, box, type, origin) {
    if (!coordinateMode)
        return { dx: x, dy: y }
    var p = referencePoint(box, type)
    var ox = origin && isFinite(origin.x) ? origin.x : 0
    var oy = origin && isFinite(origin.y) ? origin.y : 0
    return { dx: x - p.x + ox, dy: y - p.y + oy }
}

// d rounded to three decimals, as the dialogs show sizes.
function rounded(d) {
    var v = Number(d)
    return isFinite(v) ? Math.round(v * 1000) / 1000 : 0
}

// The fields after switching the scale dialog between size (mm) and factor:
// each field is converted by the box side it belongs to. A side of length 0
// gives the factor 1 and the size 0.
function convertScaleFields(toFactor, x, y, box) {
    var w = usableBox(box) ? box.width : 0
    var h = usableBox(box) ? box.height : 0
    if (toFactor)
        return { x: w !== 0 ? rounded(x / w) : 1, y: h !== 0 ? rounded(y / h) : 1 }
    return { x: rounded(x * w), y: rounded(y * h) }
}

// The other field of the scale dialog while the proportions are kept: in
// size mode in proportion to the box, in factor mode the same factor. Null
// when the box gives no proportion (a side of length 0).
function proportionalField(factorMode, editedX, value, box) {
    if (factorMode)
        return value
    if (!usableBox(box) || box.width === 0 || box.height === 0)
        return null
    return rounded(editedX ? value * box.height / box.width : value * box.width / box.height)
}

// The factors of the scale dialog on confirm: { status, sx, sy } with status
// "ok", "emptyBox" (a 0 x 0 box: nothing happens), "tooLarge" (the result
// would reach 100 m on a side) or "invalid" (a factor that is not a finite
// number).
function scaleFactors(factorMode, x, y, keepRatio, box) {
    if (!usableBox(box) || (box.width === 0 && box.height === 0))
        return { status: "emptyBox", sx: 0, sy: 0 }
    var w = box.width
    var h = box.height
    var sx
    var sy
    if (!factorMode) {
        if (w === 0) {
            sx = sy = y / h
        } else if (h === 0) {
            sx = sy = x / w
        } else {
            sx = x / w
            sy = keepRatio ? sx : y / h
        }
    } else {
        if (w === 0) {
            sx = sy = y
        } else if (h === 0) {
            sx = sy = x
        } else {
            sx = x
            sy = keepRatio ? sx : y
        }
    }
    if (!isFinite(sx) || !isFinite(sy))
        return { status: "invalid", sx: 0, sy: 0 }
    // A mirrored scale reaches as far as a plain one.
    if (Math.abs(sx) * w >= scaleSizeLimit || Math.abs(sy) * h >= scaleSizeLimit)
        return { status: "tooLarge", sx: sx, sy: sy }
    return { status: "ok", sx: sx, sy: sy }
}
