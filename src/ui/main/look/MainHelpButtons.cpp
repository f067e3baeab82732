#include "settings/Lang.h"
#include "ui/look/Tip.h"
#include "ui/main/Main.h"
#include "ui/main/look/MainDependencyInfo.h"
#include "ui/main/look/MainHelpBoxes.h"

// The "?" buttons of the configuration and parameters pages and the about
// page's libraries button: each shows its help box, modal.

void TfMain::bCritPropertiesHelpClick(QObject*)
{
    ShowHelpBox(CriteriaHelpText(), kCriteriaHelpPicture);
}

void TfMain::bDependenciesClick(QObject*)
{
    // A list of libraries is no tip: the box takes the button's name.
    ShowHelpBox(DependenciesHelpText(MainDependencies(), AboutProductName(), AboutMakersName()),
                kDependenciesHelpPicture, GetLangText(kDependenciesTitle));
}

void TfMain::bCloudHelpClick(QObject*)
{
    ShowHelpBox(CloudHelpText(), kCloudHelpPicture);
}

void TfMain::bCloudCheckVolumeNameClick(QObject*)
{
    ShowHelpBox(CloudVolumeNameHelpText(), kCloudHelpPicture);
}
