/*
 * Keeps a single process-wide locate maker in a function-local static; each SetLocateMaker call
 * replaces it.
 */
#include "ui/results/ScanGridLocate.h"

namespace {

TLocateMaker& locateMaker()
{
    static TLocateMaker maker;
    return maker;
}

} // namespace

void SetLocateMaker(TLocateMaker maker)
{
    locateMaker() = std::move(maker);
}

const TLocateMaker& LocateMaker()
{
    return locateMaker();
}
