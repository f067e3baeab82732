#include "app/InitExeCommandLine.h"
#include "platform/FileNames.h"

#include <gtest/gtest.h>

namespace {

struct Parsed {
    TCmdLineParams params;
    TScanCommandLine automation;
};

Parsed parse(const QStringList& arguments)
{
    Parsed parsed;
    ParseCommandLine(arguments, parsed.params, parsed.automation);
    return parsed;
}

// Every field at its default, for comparing whole records.
bool isDefault(const Parsed& p)
{
    const TScanCommandLine a = p.automation;
    return !p.params.Uninstall && p.params.Profile.isEmpty() && !p.params.AutoStart && p.params.WindowState == 0
        && a.Profile.isEmpty() && !a.SearchDuplFolders && !a.HideFilesAll && a.Sort.isEmpty() && !a.SortDesc
        && a.Export0.isEmpty() && a.Export1.isEmpty() && a.Export2.isEmpty() && a.SelectDir.isEmpty()
        && a.SelectCol == 0 && !a.SelectInv && !a.RecycleBin && !a.AutoClose && a.Unreadable.isEmpty()
        && p.params.Unreadable.isEmpty();
}

TEST(CommandLine, ValuesWithOrWithoutTheQuotesTheShellStrips)
{
    for (const char* profile : {"Profile=Daily", "Profile=\"Daily\"", "Profile=\"Daily\"tail"}) {
        const Parsed p = parse({QString::fromLatin1(profile), QStringLiteral("AutoStart=yes")});
        EXPECT_EQ(p.params.Profile, QStringLiteral("Daily")) << profile;
        EXPECT_EQ(p.automation.Profile, QStringLiteral("Daily")) << "the automation reads the same profile";
        EXPECT_TRUE(p.params.AutoStart);
        EXPECT_TRUE(p.params.Unattended());
    }
    const Parsed spaced = parse({QStringLiteral("Export1=/home/me/My Results/out.csv")});
    EXPECT_EQ(spaced.automation.Export1, QStringLiteral("/home/me/My Results/out.csv"));
    EXPECT_FALSE(spaced.params.Unattended()) << "no profile";
    EXPECT_FALSE(parse({QStringLiteral("Profile=Daily")}).params.Unattended()) << "a profile without AutoStart";

    // A path below a home whose name is no UTF-8 (Latin-1 "hé me"), bare or
    // quoted, is taken with its escaped byte.
    const QString byteNamed = platform::nameFromBytes("/tmp/h\xE9 me/exports/all.csv");
    for (const QString& argument : {QStringLiteral("Export0=") + byteNamed, "Export0=\"" + byteNamed + "\""})
        EXPECT_EQ(parse({argument}).automation.Export0, byteNamed);
    EXPECT_EQ(parse({"Export0=\"" + byteNamed}).automation.Unreadable,
              "Export0=\"" + byteNamed + ": the opening quote is never closed; nothing is searched.");
}

TEST(CommandLine, TableOfArguments)
{
    struct Case {
        QStringList arguments;
        std::function<bool(const Parsed&)> check;
        const char* what;
    };
    const Case cases[] = {
        {{}, isDefault, "nothing given"},
        {{QStringLiteral("autostart=yes"), QStringLiteral("AutoStart=Yes")}, isDefault, "names and yes keep their case"},
        {{QStringLiteral("Profile=\"\"")}, isDefault, "an empty value sets nothing"},
        {{QStringLiteral("AutoClose=yesterday")}, [](const Parsed& p) { return p.automation.AutoClose; },
         "anything but a letter or digit may follow yes, and nothing at all"},
        {{QStringLiteral("AutoClose=no"), QStringLiteral("AutoClose=1")}, isDefault, "only yes sets a flag"},
        {{QStringLiteral("Profile=first"), QStringLiteral("Profile=second")},
         [](const Parsed& p) { return p.params.Profile == QStringLiteral("first"); }, "the first occurrence wins"},
        {{QStringLiteral("Sort=file-size")},
         [](const Parsed& p) { return p.automation.Sort == QStringLiteral("file"); }, "a hyphen ends the sort word"},
        {{QStringLiteral("SortDesc=yes")},
         [](const Parsed& p) { return p.automation.SortDesc && p.automation.Sort.isEmpty(); },
         "SortDesc is no sort key"},
        {{QStringLiteral("SelectCol=all")}, [](const Parsed& p) { return p.automation.SelectCol == kSelectColAll; },
         "all"},
        {{QStringLiteral("SelectCol=all-1")},
         [](const Parsed& p) { return p.automation.SelectCol == kSelectColAllButFirst; }, "all-1"},
        {{QStringLiteral("SelectCol=ALL"), QStringLiteral("SelectCol=2")}, isDefault, "other words select nothing"},
        {{QStringLiteral("WindowState=minimized")}, [](const Parsed& p) { return p.params.WindowState == -1; },
         "minimized"},
        {{QStringLiteral("WindowState=maximized")}, [](const Parsed& p) { return p.params.WindowState == 1; },
         "maximized"},
        {{QStringLiteral("WindowState=normal")}, isDefault, "other states leave the window as it is"},
        // Options inside another option's value, or inside a longer word,
        // are text, not options.
        {{QStringLiteral("Export1=/tmp/Uninstall=yes Sort=size/out.csv")},
         [](const Parsed& p) {
             return !p.params.Uninstall && p.automation.Sort.isEmpty()
                 && p.automation.Export1 == QStringLiteral("/tmp/Uninstall=yes Sort=size/out.csv");
         },
         "an export path holding other options' text"},
        // A quote that never closes: the value is not guessed, and the run is told why.
        {{QStringLiteral("Export0=\"/srv/out/x.csv"), QStringLiteral("Export1=\"/srv/out/y.csv")},
         [](const Parsed& p) {
             return p.automation.Export0.isEmpty() && p.automation.Export1.isEmpty()
                 && p.automation.Unreadable
                        == QStringLiteral("Export0=\"/srv/out/x.csv: the opening quote is never closed; nothing is "
                                          "searched.");
         },
         "an opening quote never closed"},
        // The profile's own problem stays with the start-up, which acts on it
        // before any window; the scan's exports are not blamed for it.
        {{QStringLiteral("Profile=\"Daily"), QStringLiteral("AutoStart=yes")},
         [](const Parsed& p) {
             return p.params.Profile.isEmpty() && p.params.AutoStart && p.automation.Unreadable.isEmpty()
                 && p.params.Unreadable
                        == QStringLiteral("Profile=\"Daily: the opening quote is never closed; nothing is searched.");
         },
         "a profile whose opening quote never closes"},
        {{QStringLiteral("XProfile=\"a\""), QStringLiteral("--Uninstall=yes")}, isDefault,
         "the name stands at the start of its argument"},
        {{QStringLiteral("Uninstall=yes"), QStringLiteral("SearchDuplFolders=yes"), QStringLiteral("HideFilesAll=yes"),
          QStringLiteral("SelectInv=yes"), QStringLiteral("RecycleBin=yes"), QStringLiteral("SelectDir=/data/a"),
          QStringLiteral("Export0=a.csv"), QStringLiteral("Export2=c.json")},
         [](const Parsed& p) {
             const TScanCommandLine& a = p.automation;
             return p.params.Uninstall && a.SearchDuplFolders && a.HideFilesAll && a.SelectInv && a.RecycleBin
                 && a.SelectDir == QStringLiteral("/data/a") && a.Export0 == QStringLiteral("a.csv")
                 && a.Export2 == QStringLiteral("c.json") && !a.DeleteSelected;
         },
         "every other option, none of which deletes"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(parse(c.arguments))) << c.what;
}

} // namespace
