#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// The main window's option controls that keep their state under the program
// key's sub-keys Controls and ParamsExpert: one value per control, named,
// typed and defaulted here once for the reader and the writer.

enum class TMainControlKind {
    Check,  // a check box: stored 1 or 0, any non-zero reads as on
    List,   // a drop-down list: its selected index
    Number, // a digits-only edit: stored as a number, shown as its text
    Text,   // a text box: stored as text
};

struct TMainControlValue {
    const char* Key;     // "Controls" or "ParamsExpert"
    const char* Name;    // the registry value
    TMainControlKind Kind;
    const char* Control; // the control's objectName
    int32_t Default;     // checks and lists
    const char* DefaultText; // numeric edits and text boxes; Trash takes the storage folder
    int32_t Items;       // a list's item count; 0 when the window decides (cbMaxThreads)
};

// The 52 values, Controls first, each key in its reading order.
const QList<TMainControlValue>& MainControlValues();

// What the controls show: checks (0/1) and list indexes in Numbers, the
// texts of edits and text boxes in Texts, both by control name. Texts also
// carries leDeleteCacheTooOldDays, which is shown here but stored with the
// other settings.
struct TMainControlsState {
    QHash<QString, int32_t> Numbers;
    QHash<QString, QString> Texts;
};

// The state that a first start stores.
TMainControlsState MainControlsDefaults(const QString& storageDir);

// Writes the 52 values, making the keys when missing. An edit whose text is
// not a number stores that value's default (logged) so that the others are
// kept. Throws RegistryError when the store cannot be written.
void SaveMainControls(const TMainControlsState& state, const QString& storageDir);

// Reads both keys. Throws RegistryError on a missing key or a missing or
// mistyped number. A list index without an item (maxThreadsItems counts the
// thread list's items) gives that control's default, with a warning.
TMainControlsState ReadMainControls(int32_t maxThreadsItems);

// The logged start-up step: stores the defaults first after the settings
// were reset (and lowers Settings.bDefaultsSet), then reads them. A failed
// reading is logged, the defaults are stored for all 52 values and read once
// more; should that fail too, the defaults are kept and logged. A failure
// while storing leaves to the caller.
// `read` stands in for ReadMainControls where a test needs a failing store.
using TMainControlsReader = std::function<TMainControlsState(int32_t maxThreadsItems)>;
TMainControlsState LoadMainControls(const QString& storageDir, int32_t maxThreadsItems,
                                    const TMainControlsReader& read = nullptr);
