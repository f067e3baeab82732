/*
 * Fills the lists of fixed pictures once, at construction. Named pictures from the ":/look/"
 * resource go into icGeneric and the virtual lists, and the other lists take desktop icons by
 * count or drawn strips. The first instance registers itself in dmContainer until it is destroyed.
 */
#include "ui/look/Container.h"

#include "ui/look/DesktopPictures.h"

namespace {

QImage picture(const char* name)
{
    return QImage(QStringLiteral(":/look/") + QLatin1String(name));
}

// The hard-link counts are digits by design; every other state icon comes
// from the icon theme.
void addCellHints(TThemeImageList& list)
{
    TThemeImageList drawn(list.Width(), list.Height());
    drawn.AddStrip(picture("ilCellHint.png"));
    // Appends indexes 0 to 16 in order, so each list index equals its TCellHintIcon. Indexes 6 to
    // 14 come from the drawn strip; the rest come from the desktop table, blank where it has no
    // row.
    for (int32_t i = 0; i <= chOtherArchive; ++i) {
        if (i >= chHardLinks1 && i <= chHardLinksMany)
            list.Add(drawn.Image(i));
        else
            AddDesktopPictureAt(list, TPictureList::CellHint, i);
    }
}

} // namespace

TdmContainer* dmContainer = nullptr;

TdmContainer::TdmContainer(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("dmContainer"));
    icGeneric.insert(QStringLiteral("ZTV\\0"), picture("ZTV0.png"));
    icGeneric.insert(QStringLiteral("0-imCritFileX"), picture("0-imCritFileX.png"));
    icGeneric.insert(QStringLiteral("1-imCritFileX"), picture("1-imCritFileX.png"));
    vilAboutZtv.Add(icGeneric.value(QStringLiteral("ZTV\\0")));
    vilFileX.Add(icGeneric.value(QStringLiteral("0-imCritFileX")));
    vilFileX.Add(icGeneric.value(QStringLiteral("1-imCritFileX")));
    // Each count sets how many entries the list gets; indexes without a table row stay
    // transparent.
    AddDesktopPictures(ilPopupMenuGrid, TPictureList::PopupMenuGrid, 68);
    addCellHints(ilCellHint);
    AddDesktopPictures(ilHelpIcons, TPictureList::HelpIcons, 3);
    ilTreeExArrow.AddStrip(picture("ilTreeExArrow.png"));
    AddDesktopPictures(ilTreeExDirs, TPictureList::TreeExDirs, 35);
    AddDesktopPictures(ilPopupDirs, TPictureList::PopupDirs, 10);
    AddDesktopPictures(ilClouds, TPictureList::Clouds, 13);
    ilDependencies.AddStrip(picture("ilDependencies.png"));
    // Only the first instance becomes the global, and only that instance clears it on destruction.
    if (!dmContainer)
        dmContainer = this;
}

TdmContainer::~TdmContainer()
{
    if (dmContainer == this)
        dmContainer = nullptr;
}
