#pragma once

#include "settings/LangTable.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The texts the program shows, found by number. One TLang lists the language
// files of the language folder, keeps one of them loaded and answers lookups
// by its text source mode:
//   0 nowhere (every lookup misses) - only until a mode is accepted
//   1 "<id>" in place of every text
//   2 the loaded language only
//   3 the program's own English texts only
//   4 the loaded language, then the English texts for what it lacks
// Lookups may run on any thread, also while the main thread switches the
// language: each sees the old table or the new one, whole.
class TLang {
public:
    // Lists the folder's language files (their identity checked, a malformed
    // one left out with a warning), sorted by language name.
    TLang(const QString& dllDir, const QString& productMarker);
    TLang(const TLang&) = delete;
    TLang& operator=(const TLang&) = delete;

    // False, keeping the mode, for 0 or an unknown mode, for 2 with no
    // language loaded, and for 3 or 4 when neither a language is loaded nor the
    // English texts carry this product's identity.
    bool SetSource(int32_t mode);
    int32_t GetSource() const { return Source.load(); }

    // Loads the language at `index` of the list. False, changing nothing,
    // for an index outside the list or a file that is no longer well formed.
    bool LoadDll(int32_t index);
    // Loads the listed file named exactly `fileName`; its index, or -1.
    int32_t LoadDllByName(const QString& fileName);

    int32_t GetCount() const { return int32_t(Languages.size()); }
    // "" outside the list.
    QString GetLanguageName(int32_t index) const;
    // -1 before a language is loaded.
    int32_t GetCurrentIndex() const { return CurrentIndex.load(); }
    // The loaded language's file name; "" before one is loaded.
    QString GetCurrentDllName() const;
    // The loaded language's primary language identifier; 0 until one gives it.
    int32_t GetPrimaryLanguage() const { return PrimaryLanguage.load(); }

    // The text of `id` with "%0%", "%1%", ... replaced by `args`; a missing
    // text is "" or, with bShowMissingIds, "?id?".
    QString GetText(int32_t id, const QStringList& args = {}) const;
    // True when the loaded language (or, with none, the English texts) has a
    // non-empty text for `id`, whatever the mode.
    bool HasText(int32_t id) const;
    // True when the English texts carry "<LANGUAGE>" and this product's marker.
    bool HasOwnMarkers() const;

    // Missing texts read "?id?" (developer display).
    std::atomic<bool> bShowMissingIds{false};

private:
    struct LanguageEntry {
        QString Name;
        QString FileName;
    };

    void ScanDllDir();
    QString RetriveLangName(const QString& path) const;
    bool LoadText(int32_t id, QString& text) const;

    const QString DllDir;
    const QString ProductMarker;
    // The loaded language's texts; null until a LoadDll succeeds.
    std::atomic<TLangTablePtr> hDll;
    std::atomic<int32_t> CurrentIndex{-1};
    // Filled by the constructor only, so indexes stay valid.
    std::vector<LanguageEntry> Languages;
    std::atomic<int32_t> Source{0};
    std::atomic<int32_t> PrimaryLanguage{0};
};

// Replaces, for i = 0, 1, ... in turn, every "%i%" of `text` by args[i].
QString ReplacePlaceholders(QString text, const QStringList& args);

// The process's language object: null until the start-up makes it and after
// the main window drops it. Every lookup below works without one.
std::shared_ptr<TLang> GetLang();
void SetLang(std::shared_ptr<TLang> lang);

// "" with no language object.
QString GetLangText(int32_t id);
QString GetLangText1(int32_t id, const QString& arg0);
QString GetLangText2(int32_t id, const QString& arg0, const QString& arg1);
QString GetLangTextN(int32_t id, const QStringList& args);
// The text of a message, which must never show up empty: a missing text, or
// one of blanks only, is logged as an Error naming the number and reads
// "Text <id>", so the user still sees which message was meant.
QString GetMessageText(int32_t id, const QStringList& args = {});
// The text of a message the start-up may show before the language object is
// made: the loaded language's when there is one, else the program's own
// English one, never empty (as GetMessageText).
QString GetStartMessageText(int32_t id, const QStringList& args = {});
// The text read as an integer; `defaultValue` when it is not one.
int32_t GetLangInt(int32_t id, int32_t defaultValue);
// A number that sizes what the window builds (blanks around a caption, a
// font size correction): a language file is not trusted, so a value outside
// `low`..`high` is logged once and the English table's value is used.
int32_t GetLangIntWithin(int32_t id, int32_t low, int32_t high);
// The bounds of those numbers: blanks put before or after a caption (texts
// 250 to 257), points added to a font (text 18000).
constexpr int32_t kMaxLangCaptionBlanks = 64;
constexpr int32_t kMaxLangFontCorrection = 20;
// A caption's blank count of text `id`, within its bounds.
inline int32_t GetLangCaptionBlanks(int32_t id)
{
    return GetLangIntWithin(id, -kMaxLangCaptionBlanks, kMaxLangCaptionBlanks);
}
// False with no language object.
bool LangHasText(int32_t id);
// 0 "Portrait", 1 "Landscape", 2 "Square"; "" for any other (-1: none).
QString GetOrientationText(int8_t orientation);
