#include "ui/look/Container.h"

namespace {

QImage picture(const char* name)
{
    return QImage(QStringLiteral(":/look/") + QLatin1String(name));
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
    ilPopupMenuGrid.AddStrip(picture("ilPopupMenuGrid.png"));
    ilCellHint.AddStrip(picture("ilCellHint.png"));
    ilHelpIcons.AddStrip(picture("ilHelpIcons.png"));
    ilTreeExArrow.AddStrip(picture("ilTreeExArrow.png"));
    ilTreeExDirs.AddStrip(picture("ilTreeExDirs.png"));
    ilPopupDirs.AddStrip(picture("ilPopupDirs.png"));
    ilClouds.AddStrip(picture("ilClouds.png"));
    ilDependencies.AddStrip(picture("ilDependencies.png"));
    if (!dmContainer)
        dmContainer = this;
}

TdmContainer::~TdmContainer()
{
    if (dmContainer == this)
        dmContainer = nullptr;
}
