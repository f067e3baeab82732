#pragma once

// Records the main window's maintenance operations, one line each, so that
// a test can follow the shortcuts that reach them.

#include "ui/main/config/MainMaintenance.h"

#include <QStringList>

class TMainMaintenanceStandIn : public TMainMaintenance {
public:
    void ClearCacheForceSimilarity() override { Calls << QStringLiteral("ClearCacheForceSimilarity"); }
    void ExcludedFilesClearAll() override { Calls << QStringLiteral("ExcludedFilesClearAll"); }

    QStringList Calls;
};
