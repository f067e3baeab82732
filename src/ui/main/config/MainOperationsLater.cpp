#include "ui/main/Main.h"
#include "ui/main/config/MainMaintenance.h"

// The operations that come with the maintenance page and the tab captions:
// until those parts join, they do nothing.

namespace {

class TMaintenanceNotAvailable : public TMainMaintenance {
public:
    void ClearCacheForceSimilarity() override {}
    void ExcludedFilesClearAll() override {}
};

} // namespace

std::unique_ptr<TMainMaintenance> MakeMainMaintenance()
{
    return std::make_unique<TMaintenanceNotAvailable>();
}

TMainMaintenance& TfMain::Maintenance()
{
    if (!m_maintenance)
        m_maintenance = MakeMainMaintenance();
    return *m_maintenance;
}

void TfMain::SetMaintenance(std::unique_ptr<TMainMaintenance> maintenance)
{
    m_maintenance = std::move(maintenance);
}
