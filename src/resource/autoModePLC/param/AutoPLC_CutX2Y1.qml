import QtQuick 2.15

// Nothing to set: the result is the empty object.
ParamEditor {
    noParameters: true
}
