#include "ui/scantab/ScanViewHosts.h"

int32_t TScanTabStripWidget::Width() const
{
    return Strip != nullptr ? Strip->width() : 0;
}

void TScanTabStripWidget::SetHeight(int32_t height)
{
    if (Strip == nullptr)
        return;
    Strip->setFixedHeight(height);
}
