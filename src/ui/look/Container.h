#pragma once

#include "ui/look/ThemeImageList.h"
#include "ui/look/TreeExKinds.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>

// The program's fixed pictures (the desktop's icons by DesktopPictures'
// table, and a few drawn ones from a Qt resource), in the lists the windows
// draw from: the folder tree's arrows and node icons, the details panel's
// state icons, the popup menus, the help and about pages, the clouds.
// Nothing changes them at run time; theme pictures fill lists of their own.
class TdmContainer : public QObject {
    Q_OBJECT
public:
    explicit TdmContainer(QObject* owner = nullptr);
    ~TdmContainer() override;

    // The named pictures the virtual lists show: "ZTV\0" (615 x 100),
    // "0-imCritFileX" and "1-imCritFileX" (380 x 150).
    QMap<QString, QImage> icGeneric;
    TThemeImageList vilAboutZtv{615, 100};
    TThemeImageList ilPopupMenuGrid{16, 16, false};
    TThemeImageList ilCellHint{16, 16};
    TThemeImageList ilHelpIcons{27, 27};
    TThemeImageList ilTreeExArrow{15, 15};
    TThemeImageList ilTreeExDirs{16, 16};
    TThemeImageList ilPopupDirs{16, 16, false};
    TThemeImageList vilFileX{380, 150};
    TThemeImageList ilClouds{21, 18};
    TThemeImageList ilDependencies{21, 21, false};
};

// The one instance: made by the program entry before the main window, freed
// with the application; null outside that span.
extern TdmContainer* dmContainer;

// Fixed indexes of ilCellHint.
enum TCellHintIcon : int32_t {
    chEmpty = 0,
    chVisible = 1,
    chHidden = 2,
    chWritable = 3,
    chReadOnly = 4,
    chLink = 5,
    chHardLinks1 = 6, // up to chHardLinks1 + 7 for eight links
    chHardLinksMany = 14,
    chArchive = 15,
    chOtherArchive = 16,
};
