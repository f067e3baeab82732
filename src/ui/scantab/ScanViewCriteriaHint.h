#pragma once

// The readable description of what a scan searches for: its mode and
// sensitivity, the criteria of each media kind with their tolerances, the
// file-property criteria, the filters and the folders analyzed. It is the
// hint of the page's criteria icon, built again at every text refresh so
// that it follows the language. Plain text with CR LF line ends; names and
// filters are shown as typed, never read as markup.

#include "engine/ScanParams.h"
#include "foundation/LibGenDateSeparators.h"
#include "model/ScanGroupCriteria.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// How the description writes the date filter's bounds: the user's date
// order (the cbDateFormat index) and separators.
struct TCriteriaHintFormat {
    int32_t DateOrder = 0;
    TDateSeparators Separators;
};

// The fixed unit text of a criterion's display unit (eValueUnit); "" for
// the units written without one (numbers, texts, patterns).
QString GetUnitText(uint32_t displayUnit);

// The whole description. The date filter's bounds, stored in UTC, are shown
// in the local time of each date, as the user entered them.
QString CriteriaHintText(const TScanCriteria& criteria, const ScanParams& params, const QStringList& folders,
                         const TCriteriaHintFormat& format);
