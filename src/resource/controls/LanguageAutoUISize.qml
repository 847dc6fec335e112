import QtQuick 2.15

// Layout sizes of the areas and dialogs. With the Russian interface
// (languageType 2) the larger set is applied once, when the object is made;
// a later change of language takes effect at the next start.
QtObject {
    property int mainRight_width: 300
    property int main_searchHome_width: 400
    property int main_searchHome_height: 250
    property int main_searchHome_btn_width: 120
    property int mainLeft_width: 27
    property int mainTop_height: 140
    property int mainStatusBar_height: 30
    property int nestArea_width: 250

    Component.onCompleted: {
        if (userSetting.languageType === 2) {
            mainRight_width = 450
            main_searchHome_width = 520
            main_searchHome_height = 280
            main_searchHome_btn_width = 170
        }
    }
}
