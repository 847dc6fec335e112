.pragma library

// The positioning points of the ball-bar test.

// The mounting point of the instrument: the centre moved by the radius and
// the clearance toward the start side (0 "X+", 1 "X-", 2 "Y+", 3 "Y-").
function mountingPoint(type, x, y, radius, spacing) {
    var d = Number(spacing) + Number(radius)
    var p = { x: Number(x), y: Number(y) }
    if (type === 0)
        p.x += d
    else if (type === 1)
        p.x -= d
    else if (type === 2)
        p.y += d
    else if (type === 3)
        p.y -= d
    return p
}

// The cut range of the current gantry and platform.
function cutRange(setting, config) {
    var x2 = setting.currentXAxisIndex !== 0
    var p2 = setting.currentPlatformIndex !== 0
    return {
        left: x2 ? config.cutRangeLeft2 : config.cutRangeLeft,
        right: x2 ? config.cutRangeRight2 : config.cutRangeRight,
        top: p2 ? config.cutRangeTop2 : config.cutRangeTop,
        bottom: p2 ? config.cutRangeBottom2 : config.cutRangeBottom
    }
}

// Whether the point lies outside the range; a point that is no number is.
function outside(x, y, r) {
    if (!isFinite(x) || !isFinite(y))
        return true
    return x > r.right || x < r.left || y > r.top || y < r.bottom
}
