/*
 * Holds the program's built-in English texts as a compile-time array sorted by number, checked
 * when the program is built. It turns them into a number-to-bytes map and, once, into a shared
 * TLangTable. That table answers lookups in modes 3 and 4 and carries the identity entries that
 * HasOwnMarkers checks. Its "0" entries for 250 to 257 and 18000 are the in-range values that
 * GetLangIntWithin falls back to.
 */
#include "settings/LangEnglish.h"

#include <cstdint>
#include <iterator>
#include <map>

// The texts are UTF-8, like this file. Every module that shows a text adds
// it here under its number.
namespace {

struct EnglishText {
    // Being 16 bits wide, no number above 65535 can be listed here.
    uint16_t Id;
    const char* Text;
};

// Entries 1, 2, 4, 8 and 10 use the numbers that Lang.cpp reads as language mark, product marker,
// language name, code page and primary language. Changing 1 or 2 changes whether SetSource accepts
// mode 3 and mode 4 without a loaded language.
constexpr EnglishText kEnglishTexts[] = {
    {1, "<LANGUAGE>"},
    {2, "<Zentrovo>"},
    {4, "English"},
    {5, "13.003"},
    {6, "0"},
    {7, "2026/05/07"},
    {8, "1252"},
    {10, "9"},
    // Page paths of the web site: the language's own pages, help, how-to.
    {50, ""},
    {53, "/help.html"},
    {54, "/howto.html"},
    // Extra blanks the main window puts around certain captions.
    {123, "OK"},
    {213, ":"},
    {250, "0"},
    {251, "0"},
    {252, "0"},
    {253, "0"},
    {254, "0"},
    {255, "0"},
    {256, "0"},
    {257, "0"},
    {10110, "An unexpected error occurred during program execution."},
    {10133, "%0% will stop."},
    {10137, "A problem has been detected with the memory cache.\r\n\r\n\t-Restart windows to resolve the problem.\r\n\t-If the problem persists, uninstall and reinstall %0%."},
    {10144, "This action requires clearing the cache."},
    {10220, "Result %0%"},
    {10653, "Portrait"},
    {10654, "Landscape"},
    {10655, "Square"},
    {10886, "Search in hidden folders"},
    // The location tree's roots and Quick access's folders.
    {11001, "This PC"},
    {11002, "Network"},
    {11004, "Quick access"},
    {11005, "External devices"},
    {11006, "Search for files"},
    {11008, "Compare files"},
    {11030, "Desktop"},
    {11031, "Documents"},
    {11032, "Pictures"},
    {11033, "Movies"},
    {11034, "Music"},
    {11035, "Downloads"},
    {11040, "bytes"},
    {11041, "B"},
    {11156, "Search duration"},
    {11159, "Number of duplicate files"},
    {11160, "Duplicated Volume"},
    {11161, "Volume of data\r\ncorresponding to the duplicate files"},
    {11164, "Files"},
    {11165, "Number of files"},
    {11166, "Volume of data"},
    {11169, "Duplicated files"},
    {11170, "Remaining time"},
    {11176, "Volume"},
    {11180, "Start"},
    {11182, "Pause"},
    {11186, "Continue"},
    {11195, "Close"},
    {11196, "Stop the search"},
    {11197, "Pause the search"},
    {11198, "Restart the search"},
    {11199, "Close all the completed searches"},
    {11210, "Do you really want to stop searching?"},
    {11219, "Locate a duplicate…"},
    {11308, "Analyzed file types"},
    {11310, "Duplicate types"},
    {11350, "Reduce the panel"},
    {11352, "Enlarge the panel"},
    {11498, "A task is already in progress."},
    {11499, "Please wait for it to complete before continuing."},
    {11940, "Did you know?"},
    {12000, "Manage profiles"},
    {12002, "Profiles"},
    {12004, "Load"},
    {12005, "Update current profile"},
    {12006, "Delete"},
    {12008, "Create"},
    {12010, "Update"},
    {12014, "Also load the selection of folders to analyze"},
    {12016, "This profile already exists."},
    {12018, "Default profile"},
    {12022, "The profile has been created."},
    {12024, "The profile has been deleted."},
    {12026, "The profile has been updated."},
    {12028, "This profile does not exist."},
    {12030, "Do you really want to delete this profile?"},
    {12032, "Do you really want to update this profile?"},
    {12034, "At least one profile must remain."},
    {12214, "Do you really want to continue?"},
    {12216, "Do you confirm this operation?"},
    {13500, "Identification of files to analyze…"},
    {13520, "Number of files"},
    {15000, "Error"},
    {15036, "Anomaly code"},
    {15970, "Copy to clipboard"},
    // The language's correction of the statistics captions' font size.
    {18000, "0"},
};

constexpr bool idsIncrease()
{
    // Each number must be strictly above the one before it, so a repeated or misplaced entry fails
    // the static_assert below and the build stops.
    for (size_t i = 1; i < std::size(kEnglishTexts); ++i) {
        if (kEnglishTexts[i].Id <= kEnglishTexts[i - 1].Id)
            return false;
    }
    return true;
}
static_assert(idsIncrease(), "English texts must be listed once each, by increasing number");

} // namespace

std::map<uint16_t, QByteArray> EnglishLangEntries()
{
    std::map<uint16_t, QByteArray> entries;
    for (const EnglishText& text : kEnglishTexts)
        entries.emplace(text.Id, QByteArray(text.Text));
    return entries;
}

const TLangTablePtr& EnglishLangTable()
{
    // Made once, on first use, by the language's thread-safe static initialisation. Every caller
    // shares the same const table, and the returned reference stays valid for the life of the
    // process.
    static const TLangTablePtr table = std::make_shared<const TLangTable>(EnglishLangEntries());
    return table;
}
