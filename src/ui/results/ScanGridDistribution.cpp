#include "ui/results/ScanGridDistribution.h"

namespace {

TDistributionMaker& distributionMaker()
{
    static TDistributionMaker maker;
    return maker;
}

} // namespace

void SetDistributionMaker(TDistributionMaker maker)
{
    distributionMaker() = std::move(maker);
}

const TDistributionMaker& DistributionMaker()
{
    return distributionMaker();
}
