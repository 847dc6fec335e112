import QtQuick 2.15

// A picture of the nesting lists: a digit string, one code per pixel, row by
// row ("0" transparent, "1" black, "2" to "5" the part colours, "6" red).
Canvas {
    id: root
    property string digits: ""
    property int pixels: 70
    width: pixels
    height: pixels
    renderStrategy: Canvas.Immediate

    onDigitsChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.clearRect(0, 0, width, height)
        // Read the properties once: each read of a string property makes a
        // new script string of the whole picture.
        var side = pixels
        var text = digits
        var n = side * side
        if (text.length < n)
            return
        var img = ctx.createImageData(side, side)
        var d = img.data
        var colours = [[255, 255, 255, 0], [0, 0, 0, 255], [20, 194, 255, 255], [234, 247, 7, 255],
                       [81, 247, 84, 255], [247, 166, 80, 255], [255, 0, 0, 255]]
        for (var i = 0; i < n; ++i) {
            var k = text.charCodeAt(i) - 48
            var c = colours[k >= 0 && k <= 6 ? k : 0]
            d[4 * i] = c[0]
            d[4 * i + 1] = c[1]
            d[4 * i + 2] = c[2]
            d[4 * i + 3] = c[3]
        }
        ctx.drawImage(img, 0, 0)
    }
}
