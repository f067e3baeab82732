/*
 * Loads and saves the main window's option controls through one static table, whose entries each
 * name a registry value, its sub-key, its kind and its control, so the reader, the writer and the
 * defaults all walk the same list in the same order. LoadMainControls runs loadPass, which first
 * stores the defaults when Settings.bDefaultsSet is raised, then reads both keys through
 * ReadMainControls or the given reader. A failed read stores the defaults and reads once more.
 * Values travel in TMainControlsState by control name: numbers for checks and lists, texts for the
 * rest.
 */
#include "settings/SettingsMainControls.h"

#include "foundation/Logs.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/StepLog.h"

#include <exception>

#include <optional>

namespace {

using K = TMainControlKind;

// Each serves twice: as the sub-key's name under the program key, and as the Key tag that readKey
// and SaveMainControls match with qstrcmp to pick that key's entries.
constexpr const char* kControls = "Controls";
constexpr const char* kExpert = "ParamsExpert";

const QString kModule = QStringLiteral("Main");
const QString kFunction = QStringLiteral("RegistryLoadStep2");

void logWarning(const QString& message, const QString& detail = QString())
{
    ZT_LOG_AT(kModule, kFunction, message, LOG_WARNING, detail);
}

// Only the Trash text box defaults to the storage folder. Other entries take DefaultText, and a
// null DefaultText gives an empty text.
QString defaultText(const TMainControlValue& value, const QString& storageDir)
{
    if (value.Kind == K::Text && QLatin1String(value.Name) == QLatin1String("Trash"))
        return storageDir;
    return QString::fromLatin1(value.DefaultText ? value.DefaultText : "");
}

// Fills state from the entries tagged with key, in table order, on a key the caller has already
// opened. Registry read errors are not caught here and leave through ReadMainControls.
void readKey(const Registry& registry, const char* key, int32_t maxThreadsItems, TMainControlsState& state)
{
    for (const TMainControlValue& value : MainControlValues()) {
        if (qstrcmp(value.Key, key) != 0)
            continue;
        const QString name = QString::fromLatin1(value.Name);
        const QString control = QString::fromLatin1(value.Control);
        switch (value.Kind) {
        case K::Check:
            // Any non-zero stored number shows as checked, so a stored 5 reads as 1.
            state.Numbers[control] = registry.readInt32(name) != 0 ? 1 : 0;
            break;
        case K::List: {
            const int32_t index = registry.readInt32(name);
            // Items 0 marks the thread list, whose count comes from the window. With
            // maxThreadsItems 9, a stored 12 falls back to default 0. With Items 3, index 2 is
            // kept and 3 is not. A maxThreadsItems of 0 or less makes every thread-list index fall
            // back.
            const int32_t items = value.Items > 0 ? value.Items : maxThreadsItems;
            if (index < 0 || index >= items) {
                // A list without a selection would reach its consumers as -1.
                logWarning(QStringLiteral("List index %1 of %2 has no item: default %3")
                               .arg(index)
                               .arg(name)
                               .arg(value.Default));
                state.Numbers[control] = value.Default;
            } else {
                state.Numbers[control] = index;
            }
            break;
        }
        case K::Number:
            state.Texts[control] = QString::number(registry.readInt32(name));
            break;
        case K::Text:
            state.Texts[control] = registry.readString(name);
            break;
        }
    }
}

// A settings folder that takes no file (full, read-only) keeps the defaults
// in memory, where the next read finds them: the store has told why, and the
// end of the run reports it.
void storeDefaults(const TMainControlsState& defaults, const QString& storageDir)
{
    // Only RegistryError is caught, so a refused save is logged and loading goes on. Any other
    // exception leaves through loadPass to the caller.
    try {
        SaveMainControls(defaults, storageDir);
    } catch (const RegistryError& e) {
        logWarning(QStringLiteral("Defaults not saved: ") + e.message(), QString());
    }
}

// Recurses at most once. Every recursive call passes retried true, and the bDefaultsSet branch
// lowers the flag before recursing, so the second pass can neither take that branch again nor
// retry.
TMainControlsState loadPass(const QString& storageDir, int32_t maxThreadsItems, const TMainControlsReader& read,
                            bool retried)
{
    TLogStep step(kModule, __LINE__, kFunction);
    // After a settings reset the defaults are stored before any read, so the read finds them.
    // Example: with the flag raised and a failing reader, the defaults are stored and the flag
    // lowered. The second pass's read then fails, the defaults are stored again, and they are
    // returned without a third read.
    if (Settings.bDefaultsSet) {
        storeDefaults(MainControlsDefaults(storageDir), storageDir);
        Settings.bDefaultsSet = false;
        return loadPass(storageDir, maxThreadsItems, read, true);
    }
    try {
        // The reader's result is returned as is; only a thrown std::exception falls through to the
        // reset below.
        return read ? read(maxThreadsItems) : ReadMainControls(maxThreadsItems);
    } catch (const std::exception& e) {
        ZT_LOG_EXCEPTION_AT(kModule, kFunction, e, LOG_WARNING);
    }
    // A failed read rewrites all values with defaults, including those that were still readable.
    const TMainControlsState defaults = MainControlsDefaults(storageDir);
    storeDefaults(defaults, storageDir);
    if (!retried)
        return loadPass(storageDir, maxThreadsItems, read, true);
    // The stored defaults could not be read back either: reading once more
    // would fail the same way, so the controls keep the defaults.
    logWarning(QStringLiteral("Controls settings unreadable after a reset: defaults kept"));
    return defaults;
}

} // namespace

const QList<TMainControlValue>& MainControlValues()
{
    // Built on first call and kept for the run. Fields are Key, Name, Kind, Control, Default,
    // DefaultText and Items. Entry order is the order in which values are read and written within
    // each key. A List entry's last field bounds the indexes readKey accepts.
    static const QList<TMainControlValue> values{
        {kControls, "DateFormat", K::List, "cbDateFormat", 0, nullptr, 3},
        {kControls, "Trash", K::Text, "eTrash", 0, nullptr, 0},
        {kControls, "NumMaxThreads", K::List, "cbMaxThreads", 0, nullptr, 0},
        {kControls, "CompareDurationVideo", K::Check, "cbCompareDurationVideo", 1, nullptr, 0},
        {kControls, "CompareDurationAudio", K::Check, "cbCompareDurationAudio", 1, nullptr, 0},
        {kControls, "CloudCheckVolumeName", K::Check, "cbCloudCheckVolumeName", 0, nullptr, 0},
        {kControls, "ShowHint", K::Check, "cbShowHint", 1, nullptr, 0},
        {kControls, "NoSoundEffects", K::Check, "cbNoSoundEffects", 0, nullptr, 0},
        {kControls, "ShowCellHint", K::Check, "cbShowCellHint", 1, nullptr, 0},
        {kControls, "RibbonVisible", K::Check, "cbRibbonVisible", 1, nullptr, 0},
        {kControls, "KeepSystemAwake", K::Check, "cbKeepSystemAwake", 1, nullptr, 0},
        {kControls, "SleepModeThresholdDuration", K::Number, "leSleepModeThresholdDuration", 0, "0", 0},
        {kControls, "AutoHideEmptyGroups", K::Check, "cbAutoHideEmptyGroups", 0, nullptr, 0},
        {kControls, "CheckNewVersion", K::Check, "cbCheckNewVersion", 1, nullptr, 0},
        {kControls, "ScanHiddenFolders", K::Check, "cbScanHiddenFolders", 1, nullptr, 0},
        {kControls, "ScanHiddenFiles", K::Check, "cbScanHiddenFiles", 1, nullptr, 0},
        {kControls, "ScanSystemFolders", K::Check, "cbScanSystemFolders", 1, nullptr, 0},
        {kControls, "ScanArchives", K::Check, "cbScanArchives", 0, nullptr, 0},
        {kControls, "FollowJunctionPoints", K::Check, "cbFollowJunctionPoints", 0, nullptr, 0},
        {kControls, "LogLevel3", K::Check, "cbLogLevel3", 0, nullptr, 0},
        {kControls, "DebugMode", K::Check, "cbDebugMode", 0, nullptr, 0},
        {kControls, "MediaSimilarContentSearchMode", K::List, "cmbMediaSimilarContentSearchMode", 0, nullptr, 2},
        {kControls, "SpeedVsAccuracyImgAlt", K::Check, "cbSpeedVsAccuracyImgAlt", 1, nullptr, 0},
        {kControls, "CsvDelimiter", K::Text, "leCsvSeparator", 0, ",", 0},
        // The path separator here is "/", so the wildcards escape with "\".
        {kControls, "JockerEscape", K::Text, "leJockerEscape", 0, "\\", 0},

        {kExpert, "ItemDateType", K::List, "cbItemDateType", 2, nullptr, 3},
        {kExpert, "ProcessExcludedFiles", K::Check, "cbProcessExcludedFiles", 0, nullptr, 0},
        {kExpert, "ShowExif", K::Check, "cbShowExif", 1, nullptr, 0},
        {kExpert, "CompareCodecByFamily", K::Check, "cbCompareCodecByFamily", 1, nullptr, 0},
        {kExpert, "ShowHiddenShares", K::Check, "cbShowHiddenShares", 1, nullptr, 0},
        {kExpert, "AlsoDeleteEmptySystemDirs", K::Check, "cbAlsoDeleteEmptySystemDirs", 0, nullptr, 0},
        {kExpert, "DuplFoldersFastMode", K::Check, "cbDuplFoldersFastMode", 0, nullptr, 0},
        {kExpert, "ConfimationQuit", K::Check, "cbConfimationQuit", 1, nullptr, 0},
        {kExpert, "ConfirmRemoveDupl", K::List, "cbConfirmRemoveDupl", 0, nullptr, 2},
        {kExpert, "ConfirmRemoveAllDupl", K::List, "cbConfirmRemoveAllDupl", 0, nullptr, 2},
        {kExpert, "ConfirmRemoveSystemFiles", K::List, "cbConfirmRemoveSystemFiles", 0, nullptr, 2},
        {kExpert, "ConfirmMasterFileReplacement", K::List, "cbConfirmMasterFileReplacement", 0, nullptr, 3},
        {kExpert, "ConfirmMove2StorageFolder", K::List, "cbConfirmMove2StorageFolder", 0, nullptr, 2},
        {kExpert, "ImageMargin100Value", K::Number, "leImageMargin100Value", 0, "0", 0},
        {kExpert, "ImageMargin100Mode", K::List, "cbImageMargin100Mode", 0, nullptr, 3},
        {kExpert, "VideoAnalysisMode", K::List, "cmbVideoAnalysisMode", 0, nullptr, 2},
        {kExpert, "RegroupEmptyMetadata", K::Check, "cbRegroupEmptyMetadata", 1, nullptr, 0},
        {kExpert, "SelectionOpenMaxFiles", K::Number, "leSelectionOpenMaxFiles", 0, "20", 0},
        {kExpert, "ArchivesSizeMax", K::Number, "leArchivesSizeMax", 0, "100", 0},
        {kExpert, "ArchivesSizeMaxUnit", K::List, "cbArchivesSizeMax", 2, nullptr, 4},
        {kExpert, "ArchivesFileSizeMax", K::Number, "leArchivesFileSizeMax", 0, "10", 0},
        {kExpert, "ArchivesFileSizeMaxUnit", K::List, "cbArchivesFileSizeMax", 2, nullptr, 4},
        {kExpert, "AutoPurgeCacheFileSize", K::Number, "leAutoPurgeCacheFileSize", 0, "100", 0},
        {kExpert, "AutoPurgeCacheFileSizeUnit", K::List, "cbAutoPurgeCacheFileSize", 1, nullptr, 4},
        {kExpert, "AutoPurgeCacheFileDays", K::Number, "leAutoPurgeCacheFileDays", 0, "30", 0},
        {kExpert, "ArchivesScanArchivesUnalterable", K::Check, "cbArchivesScanArchivesUnalterable", 0, nullptr, 0},
        {kExpert, "ArchivesLikeFolder", K::Check, "cbArchivesLikeFolder", 0, nullptr, 0},
    };
    return values;
}

TMainControlsState MainControlsDefaults(const QString& storageDir)
{
    TMainControlsState state;
    for (const TMainControlValue& value : MainControlValues()) {
        const QString control = QString::fromLatin1(value.Control);
        // Number entries default through their text, as their edits show them, so "20" stays a
        // text here.
        if (value.Kind == K::Check || value.Kind == K::List)
            state.Numbers[control] = value.Default;
        else
            state.Texts[control] = defaultText(value, storageDir);
    }
    // Not in the table: it is shown with these controls but held in Settings, so its default is
    // the current in-memory value rather than a constant.
    state.Texts[QStringLiteral("leDeleteCacheTooOldDays")] =
        QString::number(Settings.DeleteCacheTooOldDays.load(std::memory_order_relaxed));
    return state;
}

void SaveMainControls(const TMainControlsState& state, const QString& storageDir)
{
    // Write access. Each key is opened with creation, so a first start makes both sub-keys.
    Registry registry(Registry::Access::All);
    // A settings folder that takes no file refuses each key's save: the next
    // key is still written in memory, where the read finds it, and the
    // first refusal is said once all are written.
    std::optional<RegistryError> refused;
    for (const char* key : {kControls, kExpert}) {
        const QString path = ProgramSubKey(QString::fromLatin1(key));
        // A key that cannot be opened or created stops the save at once, before any refusal
        // remembered from an earlier key is thrown.
        if (!registry.openKey(path, true))
            throw RegistryError(QStringLiteral("Cannot create key ") + path);
        for (const TMainControlValue& value : MainControlValues()) {
            if (qstrcmp(value.Key, key) != 0)
                continue;
            const QString name = QString::fromLatin1(value.Name);
            const QString control = QString::fromLatin1(value.Control);
            switch (value.Kind) {
            case K::Check:
                // A control missing from state writes the entry's default; checks are squeezed to
                // 0 or 1.
                registry.writeInt32(name, state.Numbers.value(control, value.Default) != 0 ? 1 : 0);
                break;
            case K::List:
                // List indexes are written unchecked; the range check happens only on reading.
                registry.writeInt32(name, state.Numbers.value(control, value.Default));
                break;
            case K::Number: {
                const QString text = state.Texts.value(control);
                bool ok = false;
                // Example: leSelectionOpenMaxFiles holding "abc", with 50 stored, writes 50 back.
                // With nothing stored it writes 20, its DefaultText. An empty text also fails
                // toInt and takes this path.
                int32_t number = text.toInt(&ok);
                if (!ok) {
                    // The closing must not lose every setting for one bad
                    // edit: the value stored before stays, else the default.
                    number = QString::fromLatin1(value.DefaultText).toInt();
                    if (registry.valueExists(name)) {
                        try {
                            number = registry.readInt32(name);
                        } catch (const RegistryError&) {
                            // of another type: the default replaces it
                        }
                    }
                    logWarning(QStringLiteral("Not a number in %1: %2 kept").arg(name).arg(number), text);
                }
                registry.writeInt32(name, number);
                break;
            }
            case K::Text:
                // A control present with an empty text writes the empty text; only an absent
                // control takes the default.
                registry.writeString(name, state.Texts.contains(control) ? state.Texts.value(control)
                                                                          : defaultText(value, storageDir));
                break;
            }
        }
        try {
            // A refusal surfaces at close. It is caught here so the next key is still written, and
            // only the first refusal is kept.
            registry.closeKey();
        } catch (const RegistryError& e) {
            if (!refused)
                refused = e;
        }
    }
    // Rethrown after both keys, so callers such as storeDefaults still learn of the failure.
    if (refused)
        throw *refused;
}

TMainControlsState ReadMainControls(int32_t maxThreadsItems)
{
    TMainControlsState state;
    // Read-only access. A missing key is not created but throws, which loadPass turns into a reset
    // to defaults.
    Registry registry(Registry::Access::Read);
    for (const char* key : {kControls, kExpert}) {
        const QString path = ProgramSubKey(QString::fromLatin1(key));
        if (!registry.openKey(path, false))
            throw RegistryError(QStringLiteral("Key not found: ") + path);
        readKey(registry, key, maxThreadsItems, state);
        registry.closeKey();
        // Added once, after the Controls key, from the current in-memory value. A missing
        // ParamsExpert key then throws and discards it with the rest.
        if (qstrcmp(key, kControls) == 0)
            state.Texts[QStringLiteral("leDeleteCacheTooOldDays")] =
                QString::number(Settings.DeleteCacheTooOldDays.load(std::memory_order_relaxed));
    }
    return state;
}

TMainControlsState LoadMainControls(const QString& storageDir, int32_t maxThreadsItems,
                                    const TMainControlsReader& read)
{
    // Starts as a first pass, so one retry after a failed read is allowed.
    return loadPass(storageDir, maxThreadsItems, read, false);
}
