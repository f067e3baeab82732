#pragma once

#include "engine/ScanParams.h"
#include "ui/main/config/MainScanCriteria.h"

#include <QString>

#include <optional>

// A number edit of the configuration whose text is no whole number: the
// scan does not start, and the user is told which edit it is.
struct TStartInputError {
    QString Control;
    QString Text;
};

// What the configuration tabs show for the scan's parameters, read from the
// controls through the same view as the criteria. `threadOverride` and the
// two file-list modes come from the caller. A number edit in use whose text
// is no whole number gives the error instead; a size filter that is off is
// not read, since its limits are not used.
struct TStartChoicesRead {
    TScanStartChoices Choices;
    std::optional<TStartInputError> Error;
};
TStartChoicesRead ReadScanStartChoices(const TCriteriaControls& controls, bool debugMode, int32_t threadOverride,
                                       bool searchFilesMode, bool compareFilesMode);

// The message for that error: the edit's caption and the text refused.
QString StartInputErrorText(const QString& caption, const QString& text);
