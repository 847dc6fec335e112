import QtQuick 2.15

// The application-wide editing shortcuts. They are off while the view is
// read-only, while the operator may not edit, and while a breakpoint is being
// located; the arrow keys move the selection only with macro moves on.
Item {
    id: root
    property var window: null
    readonly property bool editingAllowed: !(viewDispatch.readOnlyView === true) && !(window && window.notAllowOperate)
                                           && !userSetting.isBreakPointLocating
    readonly property bool moveAllowed: editingAllowed && userSetting.isMacroMove

    Shortcut { sequences: [StandardKey.SelectAll]; context: Qt.ApplicationShortcut; enabled: root.editingAllowed; onActivated: actionDispatch.selectAll() }
    Shortcut { sequences: [StandardKey.Undo]; context: Qt.ApplicationShortcut; enabled: root.editingAllowed; onActivated: actionDispatch.undo() }
    Shortcut { sequences: [StandardKey.Redo]; context: Qt.ApplicationShortcut; enabled: root.editingAllowed; onActivated: actionDispatch.redo() }
    Shortcut { sequences: [StandardKey.Cancel]; context: Qt.ApplicationShortcut; enabled: root.editingAllowed; onActivated: actionDispatch.reset() }
    Shortcut { sequences: [StandardKey.Delete]; context: Qt.ApplicationShortcut; enabled: root.editingAllowed; onActivated: actionDispatch.eraseSelected() }
    Shortcut { sequences: [StandardKey.Copy]; context: Qt.ApplicationShortcut; enabled: root.editingAllowed; onActivated: actionDispatch.copyEntity() }
    Shortcut { sequences: [StandardKey.Paste]; context: Qt.ApplicationShortcut; enabled: root.editingAllowed; onActivated: actionDispatch.toPasteEntitysState() }
    Shortcut { sequences: [StandardKey.Cut]; context: Qt.ApplicationShortcut; enabled: root.editingAllowed; onActivated: actionDispatch.cutEntitys() }
    Shortcut { sequence: "Right"; context: Qt.ApplicationShortcut; enabled: root.moveAllowed; onActivated: actionDispatch.tanslateSelected(userSetting.macroMoveValue, 0) }
    Shortcut { sequence: "Left"; context: Qt.ApplicationShortcut; enabled: root.moveAllowed; onActivated: actionDispatch.tanslateSelected(-userSetting.macroMoveValue, 0) }
    Shortcut { sequence: "Up"; context: Qt.ApplicationShortcut; enabled: root.moveAllowed; onActivated: actionDispatch.tanslateSelected(0, userSetting.macroMoveValue) }
    Shortcut { sequence: "Down"; context: Qt.ApplicationShortcut; enabled: root.moveAllowed; onActivated: actionDispatch.tanslateSelected(0, -userSetting.macroMoveValue) }
}
