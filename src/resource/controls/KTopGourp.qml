import QtQuick 2.15

// A group of top-area sections separated by lines.
Row {
    spacing: 4
    height: 110
}
