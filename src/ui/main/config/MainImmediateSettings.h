#pragma once

class TfMain;

// The clearings of the cache database that the user asks for: from the
// maintenance page, its shortcut, and the analysis options whose change
// makes the cached fingerprints stale. The main window owns it from its
// construction on (TfMain::CacheCommands).
class TMainCacheCommands {
public:
    explicit TMainCacheCommands(TfMain& form) : m_form(form) {}

    // Asks whether the cache may be cleared: true only on Yes.
    bool ConfirmCacheClearing();
    // Empties the cache database and the cache and temporary folders.
    // Refuses (false, with a message) while the database is not ready or a
    // scan is open.
    bool ClearCacheDbLite();
    // The one guard of every clearing the user asks for: the database must
    // be ready (else the user is told why) and no scan may hold it. True
    // once cleared.
    bool ClearCacheDbLiteWhenReady();
    // Asks first (ConfirmCacheClearing); true only when asked and cleared.
    bool ConfirmAndClearCacheDbLite();

private:
    TfMain& m_form;
};
