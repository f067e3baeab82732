/*
 * Gives a main window made in this process the program's own look. The constructor copies the
 * source tree's theme folder under the test home, resets the theme values, points the themes root
 * at the copy and creates the pictures' container; the destructor undoes these in reverse.
 * AddSteps only fills creation hooks and needs no instance.
 */
#include "ProgramLookInProcess.h"

#include "ui/look/Container.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/Themes.h"
#include "ui/main/folders/MainClouds.h"
#include "ui/main/look/MainLooks.h"
#include "ui/main/look/MainThemeRefresh.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace endtoend {
namespace {

// Mirrors `from` into `to`, hidden entries included: with `from` /a, the entry /a/x/y.css goes to
// `to` + /x/y.css. A failed assertion returns from this helper only.
void copyTree(const QString& from, const QString& to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            ASSERT_TRUE(QDir().mkpath(target));
        else
            ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

} // namespace

ProgramLookInProcess::ProgramLookInProcess(const QString& home)
{
    const QString themes = home + QStringLiteral("/Themes");
    copyTree(QStringLiteral(ZENTROVO_SCRIPTS_DIR "/../src/app/packages/Themes"), themes);
    InitThemeValues();
    SetThemesRoot(themes);
    m_container = std::make_unique<TdmContainer>();
}

ProgramLookInProcess::~ProgramLookInProcess()
{
    // The container goes first, then the root is cleared and the values reset.
    m_container.reset();
    SetThemesRoot(QString());
    InitThemeValues();
}

void ProgramLookInProcess::AddSteps(TMainCreateHooks& hooks)
{
    hooks.Clouds = [](TfMain& form) { return MakeMainClouds(form); };
    hooks.ThemeFonts = [](TfMain& form) { return MakeMainTheme(form); };
    hooks.ThemesInit = [](TfMain& form) { ThemesInit(form); };
    hooks.ApplyThemeAndTexts = [](TfMain& form) { ApplyThemeAndTexts(form, false); };
    hooks.ApplyMainLooks = [](TfMain& form) { ApplyMainLooks(form); };
}

} // namespace endtoend
