#include "model/ScanItemFaultText.h"

#include "foundation/ErrorTexts.h"
#include "platform/WinErrors.h"
#include "settings/Lang.h"

namespace {

struct TFaultText {
    uint16_t Code;
    int32_t TextId;
};

// The codes of the file jobs (the job's own 1006, kFaultMasterChanged and
// 22, what the platform answers for a trash that cannot be used, 17) and of
// the failures a user meets most.
constexpr TFaultText kFaultTexts[] = {
    {1006, 60650},
    {kFaultMasterChanged, 60659},
    {platform::kErrorFileNotFound, 60651},
    {platform::kErrorPathNotFound, 60651},
    {platform::kErrorAccessDenied, 60652},
    {platform::kErrorDiskFull, 60653},
    {platform::kErrorNotSameDevice, 60654},
    {22, 60655},
    {platform::kErrorFileExists, 60656},
    {platform::kErrorAlreadyExists, 60656},
    {platform::kErrorInvalidName, 60657},
    {platform::kErrorPrivilegeNotHeld, 60658},
};

} // namespace

QString FaultText(uint16_t code)
{
    for (const TFaultText& text : kFaultTexts) {
        if (text.Code != code)
            continue;
        // Without a language (a start that failed early) the system's words.
        const QString words = GetLangText(text.TextId);
        return words.isEmpty() ? SystemErrorText(code, 0) : words;
    }
    return SystemErrorText(code, 0);
}
