/*
 * Turns text numbers into the strings the program shows. A TLang scans the language folder once,
 * reading only each file's identity entries, and reads a chosen file whole into a shared table
 * when it is loaded. Lookups choose between that table and the built-in English table by the
 * source mode. The table, mode and index are atomics, so a lookup copies the table pointer and
 * keeps using it even while another thread swaps it. The free functions reach the process's TLang
 * through gLang and give empty or fallback texts when there is none.
 */
#include "settings/Lang.h"

#include "foundation/LibGenFolders.h"
#include "foundation/Logs.h"
#include "settings/LangEnglish.h"
#include "settings/LangFile.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <numeric>

namespace {

const QString kLanguageMark = QStringLiteral("<LANGUAGE>");

// Entry numbers every language file shares.
enum LangEntry : int32_t {
    kEntryLanguageMark = 1,
    kEntryProductMarker = 2,
    kEntryLanguageName = 4,
    kEntryCodePage = 8,
    kEntryPrimaryLanguage = 10,
};

// Holds the process's TLang. GetLang hands out a shared copy, so a lookup keeps the object alive
// even if SetLang drops it in the meantime.
std::atomic<std::shared_ptr<TLang>> gLang;

} // namespace

TLang::TLang(const QString& dllDir, const QString& productMarker)
    : DllDir(dllDir)
    , ProductMarker(productMarker)
{
    ScanDllDir();
}

void TLang::ScanDllDir()
{
    Languages.clear();
    QStringList paths;
    ListFolder(DllDir, &paths, nullptr, 0, QStringLiteral("*.lng"));
    QStringList files;
    for (const QString& path : paths) {
        const QString file = path.mid(path.lastIndexOf(u'/') + 1);
        if (file.endsWith(QLatin1String(".lng")))
            files.append(file);
    }
    // Sorting by file name first means the stable sort below leaves languages with equal names in
    // file-name order; the ".lng" check above drops any listed name that does not end exactly that
    // way.
    std::sort(files.begin(), files.end());
    for (const QString& file : files) {
        const QString name = RetriveLangName(DllDir + QLatin1Char('/') + file);
        if (!name.isEmpty())
            Languages.push_back({name, file});
    }
    if (Languages.empty())
        return;
    // In the user's order of letters, letter case ignored; equal names keep
    // the order of their files.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each name's sort key is built once, and indexes are sorted instead of entries, so the
    // collator does not rework a name on every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(Languages.size());
    for (const LanguageEntry& entry : Languages)
        keys.push_back(collator.sortKey(entry.Name));
    std::vector<size_t> order(Languages.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<LanguageEntry> sorted;
    sorted.reserve(Languages.size());
    for (size_t index : order)
        sorted.push_back(Languages[index]);
    Languages = std::move(sorted);
}

QString TLang::RetriveLangName(const QString& path) const
{
    QString error;
    bool stoppedAtBound = false;
    // The list needs four short texts of each file: the rest, however
    // large, is read only when the language is chosen.
    const TLangTablePtr table = ReadLangFileEntries(
        path, {kEntryLanguageMark, kEntryProductMarker, kEntryLanguageName, kEntryCodePage}, stoppedAtBound, error);
    if (!table) {
        ZT_LOG(QStringLiteral("Language file refused: ") + error, LOG_WARNING, path, -1);
        return {};
    }
    // `text` is reused by every find below. When the read stopped at its head bound, a missing
    // language mark, product marker or name is reported as that bound being reached, not as a
    // foreign file.
    QString text;
    // Without its code page a language is still listed, as below.
    if (stoppedAtBound && !(table->find(kEntryLanguageMark, text) && table->find(kEntryProductMarker, text) &&
                            table->find(kEntryLanguageName, text))) {
        ZT_LOG(QStringLiteral("Language file refused: the entries that name its language are not among its first "
                              "%1 entries and %2 bytes")
                   .arg(kLangHeadEntries)
                   .arg(kLangHeadBytes),
               LOG_WARNING, path, -1);
        return {};
    }
    // Checked in this order: a file without the mark is not a language file at all, and one with
    // another marker belongs to another product.
    if (!table->find(kEntryLanguageMark, text) || text != kLanguageMark) {
        ZT_LOG(QStringLiteral("Not dll langue file."), LOG_WARNING, path, -1);
        return {};
    }
    if (!table->find(kEntryProductMarker, text) || text != ProductMarker) {
        ZT_LOG(QStringLiteral("Dll langue file not for this application."), LOG_WARNING, path, -1);
        return {};
    }
    // The code page is kept as data only: every text is UTF-8.
    int32_t codePage = 0;
    if (!table->findInt(kEntryCodePage, codePage))
        ZT_LOG(QStringLiteral("CodePage not found in Dll langue."), LOG_WARNING, path, -1);
    if (!table->find(kEntryLanguageName, text)) {
        ZT_LOG(QStringLiteral("Dll langue error: language missing."), LOG_WARNING, path, -1);
        return {};
    }
    return text;
}

bool TLang::HasOwnMarkers() const
{
    QString mark;
    QString product;
    const TLangTablePtr& own = EnglishLangTable();
    return own->find(kEntryLanguageMark, mark) && mark == kLanguageMark && own->find(kEntryProductMarker, product) &&
           product == ProductMarker;
}

bool TLang::SetSource(int32_t mode)
{
    // A loaded table lets modes 2 and 4 through. Mode 3 needs the English markers whatever is
    // loaded, and so does mode 4 when no table is loaded. A refused mode leaves Source unchanged.
    const bool loaded = hDll.load() != nullptr;
    bool accepted = false;
    switch (mode) {
    case 1:
        accepted = true;
        break;
    case 2:
        accepted = loaded;
        break;
    case 3:
    case 4:
        accepted = (mode == 4 && loaded) || HasOwnMarkers();
        break;
    default:
        break;
    }
    if (accepted)
        Source.store(mode);
    return accepted;
}

bool TLang::LoadDll(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return false;
    QString error;
    const QString path = DllDir + QLatin1Char('/') + Languages[size_t(index)].FileName;
    TLangTablePtr table = ReadLangFile(path, error);
    if (!table) {
        ZT_LOG(QStringLiteral("Language file refused: ") + error, LOG_WARNING, path, -1);
        return false;
    }
    // The table is stored before the index and the primary language, each atomic on its own, so a
    // reader may briefly see the new table with the old index. PrimaryLanguage keeps its old value
    // when the new file gives none.
    hDll.store(table);
    CurrentIndex.store(index);
    int32_t codePage = 0;
    if (!table->findInt(kEntryCodePage, codePage))
        ZT_LOG(QStringLiteral("CodePage not found in Dll langue!"), LOG_WARNING, QString(), -1);
    int32_t primary = 0;
    if (table->findInt(kEntryPrimaryLanguage, primary))
        PrimaryLanguage.store(primary);
    else
        ZT_LOG(QStringLiteral("PrimaryLanguage not found in Dll langue!"), LOG_WARNING, QString(), -1);
    return true;
}

int32_t TLang::LoadDllByName(const QString& fileName)
{
    int32_t index = -1;
    for (size_t i = 0; i < Languages.size(); ++i) {
        if (Languages[i].FileName == fileName) {
            index = int32_t(i);
            break;
        }
    }
    // LoadDll refuses index -1, so a name that is not in the list answers -1 and loads nothing.
    return LoadDll(index) ? index : -1;
}

QString TLang::GetLanguageName(int32_t index) const
{
    return index >= 0 && index < GetCount() ? Languages[size_t(index)].Name : QString();
}

QString TLang::GetCurrentDllName() const
{
    const int32_t index = CurrentIndex.load();
    return index >= 0 ? Languages[size_t(index)].FileName : QString();
}

bool TLang::LoadText(int32_t id, QString& text) const
{
    const int32_t mode = Source.load();
    // Modes 2 and 4 try the loaded table first; after a miss only mode 4 falls back to English.
    // Mode 0 always misses, and mode 1 never gets here because GetText answers it first.
    if (mode == 2 || mode == 4) {
        const TLangTablePtr table = hDll.load();
        if (table && table->find(id, text))
            return true;
    }
    if (mode == 3 || mode == 4)
        return EnglishLangTable()->find(id, text);
    return false;
}

QString TLang::GetText(int32_t id, const QStringList& args) const
{
    // Mode 1 shows the number itself without any lookup: id 123 reads "<123>".
    if (Source.load() == 1)
        return QLatin1Char('<') + QString::number(id) + QLatin1Char('>');
    QString text;
    if (LoadText(id, text))
        return ReplacePlaceholders(text, args);
    return bShowMissingIds.load() ? QLatin1Char('?') + QString::number(id) + QLatin1Char('?') : QString();
}

bool TLang::HasText(int32_t id) const
{
    const TLangTablePtr loaded = hDll.load();
    return (loaded ? loaded : EnglishLangTable())->hasText(id);
}

QString ReplacePlaceholders(QString text, const QStringList& args)
{
    // Replaced in index order, so "%0% will stop." with {"Viewer"} gives "Viewer will stop.". An
    // argument that itself holds "%1%" is replaced again by args[1] on the next pass.
    for (qsizetype i = 0; i < args.size(); ++i)
        text.replace(QLatin1Char('%') + QString::number(i) + QLatin1Char('%'), args[i]);
    return text;
}

std::shared_ptr<TLang> GetLang()
{
    return gLang.load();
}

void SetLang(std::shared_ptr<TLang> lang)
{
    gLang.store(std::move(lang));
}

QString GetLangText(int32_t id)
{
    return GetLangTextN(id, {});
}

QString GetLangText1(int32_t id, const QString& arg0)
{
    return GetLangTextN(id, {arg0});
}

QString GetLangText2(int32_t id, const QString& arg0, const QString& arg1)
{
    return GetLangTextN(id, {arg0, arg1});
}

QString GetLangTextN(int32_t id, const QStringList& args)
{
    const std::shared_ptr<TLang> lang = GetLang();
    return lang ? lang->GetText(id, args) : QString();
}

QString GetMessageText(int32_t id, const QStringList& args)
{
    const QString text = GetLangTextN(id, args);
    // trimmed() makes a text of blanks count as missing too: a missing or blank 10133 reads "Text
    // 10133".
    if (!text.trimmed().isEmpty())
        return text;
    ZT_LOG(QStringLiteral("Message text %1 is missing.").arg(id), LOG_ERROR, QString(), -1);
    return QStringLiteral("Text ") + QString::number(id);
}

QString GetStartMessageText(int32_t id, const QStringList& args)
{
    QString text;
    // Once a language object exists, it decides the text. Before that, the English table is read
    // directly; an id the table lacks still goes through GetMessageText, which then reads "Text
    // <id>".
    if (GetLang() || !EnglishLangTable()->find(id, text))
        return GetMessageText(id, args);
    return ReplacePlaceholders(text, args);
}

int32_t GetLangInt(int32_t id, int32_t defaultValue)
{
    bool ok = false;
    // The whole text must be a base-10 number: "12" gives 12, while "12px" or "" give
    // defaultValue.
    const int32_t value = GetLangText(id).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

int32_t GetLangIntWithin(int32_t id, int32_t low, int32_t high)
{
    int32_t english = 0;
    // The fallback is the English value when it lies in range, else 0 clamped into the range. For
    // 250 with -64..64 that is 0; for a range of 5..10 it would be 5.
    if (!EnglishLangTable()->findInt(id, english) || english < low || english > high)
        english = std::clamp(0, low, high);
    const QString text = GetLangText(id);
    bool ok = false;
    const int32_t value = text.toInt(&ok, 10);
    if (!ok)
        return english;
    if (value >= low && value <= high)
        return value;
    // The set remembers, for the process's life, which ids were already logged, so a value such as
    // 250=100 is reported once however often it is read; the mutex guards the set across threads.
    // A text that is not a number falls back without any log.
    static std::mutex loggedMutex;
    static QSet<int32_t> logged;
    const std::lock_guard lock(loggedMutex);
    if (!logged.contains(id)) {
        logged.insert(id);
        ZT_LOG(QStringLiteral("Language number out of range, English value used"), LOG_WARNING,
               QStringLiteral("Text %1=%2 (%3..%4)").arg(id).arg(text.left(40)).arg(low).arg(high), -1);
    }
    return english;
}

bool LangHasText(int32_t id)
{
    const std::shared_ptr<TLang> lang = GetLang();
    return lang && lang->HasText(id);
}

QString GetOrientationText(int8_t orientation)
{
    switch (orientation) {
    case 0:
        return GetLangText(10653);
    case 1:
        return GetLangText(10654);
    case 2:
        return GetLangText(10655);
    default:
        return {};
    }
}
