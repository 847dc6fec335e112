import QtQuick 2.15

AutoPLC_CutX1Y1 {}
