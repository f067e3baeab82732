#pragma once

// What the location tree's network tests do to its Network node: open it as
// a click does, and read the servers it lists.

#include "ui/main/folders/MainLocationView.h"

#include <QStringList>

namespace zt::test {

inline void expandNetwork(TDiskView& view)
{
    TTreeExNode* network = view.NetworkRoot();
    network->Row.Expanded = true;
    ++network->ExpansionCounter;
    view.LoadNodeContent(network, true, false);
}

inline QStringList networkServers(const TDiskView& view)
{
    QStringList names;
    for (const TTreeExNode* server : view.NetworkRoot()->Children)
        names << server->GetName();
    return names;
}

} // namespace zt::test
