#include "ui/results/ScanGridTexts.h"

#include "settings/Lang.h"

QString GridText(int32_t id, const char* english)
{
    const QString text = GetLangText(id);
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}
