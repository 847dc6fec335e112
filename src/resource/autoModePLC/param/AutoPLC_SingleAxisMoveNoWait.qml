import QtQuick 2.15

AutoPLC_SingleAxisMove {}
