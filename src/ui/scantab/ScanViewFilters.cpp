#include "ui/scantab/ScanViewFilters.h"

#include "model/ScanGroupCriteria.h"

TFilterButtonState FilterButtonState(eScanButton button, const TScanCriteria& criteria)
{
    const bool identical = criteria.Mode == smIdentical;
    const auto kind = [&](int32_t which) {
        return TFilterButtonState{!identical && criteria.IsKindEnabled(which), !identical};
    };
    switch (button) {
    case eScanButton::Images:
        return kind(skImage);
    case eScanButton::Videos:
        return kind(skVideo);
    case eScanButton::Audios:
        return kind(skAudio);
    case eScanButton::Files:
        return {true, identical};
    case eScanButton::Folders:
        return {false, identical};
    default:
        return {true, true};
    }
}
