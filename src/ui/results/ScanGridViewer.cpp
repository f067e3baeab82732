/*
 * One function-local static holds the viewer maker; SetViewerMaker replaces it, ViewerMaker reads
 * it.
 */
#include "ui/results/ScanGridViewer.h"

namespace {

TViewerMaker& Maker()
{
    static TViewerMaker maker;
    return maker;
}

} // namespace

void SetViewerMaker(TViewerMaker maker)
{
    Maker() = std::move(maker);
}

const TViewerMaker& ViewerMaker()
{
    return Maker();
}
