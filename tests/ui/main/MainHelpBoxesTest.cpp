#include "settings/Lang.h"
#include "ui/main/MainEnglishTexts.h"
#include "ui/main/look/MainDependencyInfo.h"
#include "ui/main/look/MainHelpBoxes.h"

#include <gtest/gtest.h>

namespace {

const QString kStars = QString(46, QLatin1Char(' ')) + QStringLiteral("❊ ❊ ❊");

TEST(HelpBoxes, TheBoxesReadAsWrittenWithTheEnglishTexts)
{
    EnglishTexts english;
    const struct {
        const char* box;
        QString text;
        QString golden;
    } cases[] = {
        {"criteria", CriteriaHelpText(),
         QStringLiteral("[color=#097FA8][size=12]Do not confuse [b]criteria[/b] with [b]filters[/b]:[/size][/color]"
                        "\r\n\r\n\r\n\t☛[b]Comparison criteria[/b] define the [u]common characteristics[/u] that "
                        "files must share to be identified as duplicates. Each set of duplicates detected by ZTV will "
                        "meet these criteria."
                        "\r\n\r\n\t☛[b]Filters[/b] allow you to [u]exclude[/u] certain files from the analysis or "
                        "[u]include[/u] them, keeping only those that match the defined values."
                        "\r\n\r\n[color=#097FA8]")
             + kStars
             + QStringLiteral("[/color]\r\n\r\n[u]Search for specific files:[/u]"
                              "\r\n\r\nZTV is not limited to duplicate detection; it can also be used to search for "
                              "specific files."
                              "\r\n\r\nUsing ZTV in [b]Search for identical files[/b] mode with [b]Allow different "
                              "contents[/b] checked, or in [b]Sort media[/b] mode and [b]without defining any "
                              "criteria[/b], is equivalent to performing a simple file search. The filter represents "
                              "the searched characteristic."
                              "\r\n\r\nExample: ZTV allows you to quickly and easily find all songs by a specific "
                              "artist.")},
        {"clouds", CloudHelpText(),
         QStringLiteral("This tab allows you to configure the main cloud services. If necessary, modify the predefined "
                        "[u]path[/u] for each of them."
                        "\r\n\r\nTo apply any changes, refresh the integrated file manager (tab [b]Search[/b]). To do "
                        "this, right-click and select [b]Refresh[/b]."
                        "\r\n\r\nIf your cloud service is not listed, use the last line (empty by default) to add it "
                        "manually."
                        "\r\n\r\n[u]Important[/u]: For ZTV to access your cloud services, third-party cloud clients "
                        "([i]Google Drive, DropBox, pCloud, …[/i]) must be installed and configured on your PC."
                        "\r\n\r\nOnce properly configured, clouds should appear in the [b]Quick access[/b] section of "
                        "the integrated file manager.")},
        {"drive name", CloudVolumeNameHelpText(),
         QStringLiteral("[color=#097FA8]Check drive name[/color]:"
                        "\r\n\r\n☑ If this option is enabled, ZTV will only accept a drive (F:, G:, …) as a cloud if "
                        "its name contains the associated [b]cloud name[/b]."
                        "\r\n\r\nThis filter ensures that the [b]Quick access[/b] section of the file manager displays "
                        "only cloud service drives, excluding local or network volumes.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text.toStdString(), c.golden.toStdString()) << c.box;
}

TEST(HelpBoxes, ADependencyRowPrintsOnlyTheFieldsItHas)
{
    EnglishTexts english;
    const TDependencyInfoList rows = {
        {QStringLiteral("crc"), QStringLiteral("Copyright 2012 A. Author"), QString(), QString(), QString(), QString()},
        {QStringLiteral("Video"), QString(), QStringLiteral("LGPL 2.1"), QString(), QStringLiteral("https://v.invalid"),
         QStringLiteral("https://v.invalid/src")},
        {QStringLiteral("Full"), QStringLiteral("Copyright 2020 Makers"), QStringLiteral("MIT"),
         QStringLiteral("https://l.invalid/mit"), QStringLiteral("https://f.invalid"),
         QStringLiteral("https://f.invalid/src")},
        {QStringLiteral("Bare"), QString(), QString(), QString(), QString(), QString()},
    };
    const QString golden =
        QStringLiteral("[color=#0FA4C3][b]Product[/b][/color] is made by [color=#0FA4C3][b]Makers[/b][/color]."
                       "[color=#097FA8]\r\n\r\n")
        + kStars
        + QStringLiteral("[/color]\r\n\r\n[color=#0FA4C3][b]Product[/b][/color] uses the following libraries:"
                         "\r\n\r\n⮩ [color=#8CA413][b]crc[/b][/color]: Copyright 2012 A. Author"
                         "\r\n\r\n⮩ [color=#8CA413][b]Video[/b][/color]: https://v.invalid Licensed under the LGPL 2.1."
                         "\r\nSource code: https://v.invalid/src"
                         "\r\n\r\n⮩ [color=#8CA413][b]Full[/b][/color]: https://f.invalid Copyright 2020 Makers "
                         "Licensed under the MIT. https://l.invalid/mit\r\nSource code: https://f.invalid/src"
                         "\r\n\r\n⮩ [color=#8CA413][b]Bare[/b][/color]:");
    EXPECT_EQ(DependenciesHelpText(rows, QStringLiteral("Product"), QStringLiteral("Makers")).toStdString(),
              golden.toStdString());
}

TEST(HelpBoxes, EveryLibraryOfTheBuildHasItsRowWithItsLicence)
{
    const TDependencyInfoList rows = MainDependencies();
    QStringList names;
    for (const TDependencyInfo& row : rows) {
        names << row.Name;
        EXPECT_FALSE(row.Licence.isEmpty()) << row.Name.toStdString();
        // The licence's sentence follows the notice: without its full stop
        // the two read as one ("... Igor Pavlov Licensed under ...").
        EXPECT_TRUE(row.Notice.isEmpty() || row.Notice.endsWith(u'.')) << row.Name.toStdString();
    }
    for (const char* library : {"Qt", "FFmpeg", "libheif", "libjpeg-turbo", "libpng", "zlib", "PCRE2", "xxHash",
                                "7-Zip", "libsmbclient"})
        EXPECT_TRUE(names.contains(QLatin1String(library))) << library;
    EXPECT_FALSE(AboutProductName().isEmpty());
    EXPECT_FALSE(AboutMakersName().isEmpty());
}

} // namespace
