/*
 * Builds the short texts drawn in the results grid's file cells: a language-table lookup with an
 * English fallback, and a fourth cell line chosen by pool kind. CellExtraLine decides what that
 * line says, and FitCellLine then shortens its two parts to the cell width with the given font.
 */
#include "ui/results/ScanGridTexts.h"

#include "db/DBLiteDescTables.h"
#include "foundation/LibGenDurations.h"
#include "model/ScanItem.h"
#include "model/ScanItemMediaValues.h"
#include "settings/Lang.h"

#include <QFontMetrics>

namespace {

// Videos show their degree only where the duration leaves room for it.
constexpr int32_t kVideoSimilarityMinWidth = 190;
// Durations are compared in milliseconds.
constexpr int64_t kHourMs = 3600 * 1000;

QString Dimensions(const TScanItem& item)
{
    const uint16_t width = ItemWidth(item);
    const uint16_t height = ItemHeight(item);
    // A missing side hides the whole size text rather than showing a zero.
    if (width == 0 || height == 0)
        return {};
    return QString::number(width) + QStringLiteral(" x ") + QString::number(height);
}

QString Percent(int32_t similarity)
{
    return QString::number(similarity) + u'%';
}

// The duration, then the degree after `gap`; either may be missing.
QString WithSimilarity(const QString& duration, const QString& gap, int32_t similarity)
{
    if (similarity < 0)
        return duration;
    return duration.isEmpty() ? Percent(similarity) : duration + gap + Percent(similarity);
}

} // namespace

QString GridText(int32_t id, const char* english)
{
    const QString text = GetLangText(id);
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

TCellExtraLine CellExtraLine(const TScanItem& item, int8_t poolKind, int32_t similarity, int32_t colWidth)
{
    TCellExtraLine line;
    // Files whose info flag is clear get no line at all.
    if (item.RowImage.Get(kTfHasInfo) == 0)
        return line;
    const int64_t duration = ItemDuration(item);
    switch (poolKind) {
    case 1:
        line.Left = Dimensions(item);
        line.Right = similarity >= 0 ? Percent(similarity) : QString();
        break;
    case 2: {
        line.Left = Dimensions(item);
        const QString time = duration != 0 ? FormatDuration(duration, QStringLiteral("%.1d:%.2d:%.2d"), false)
                                           : QString();
        line.Right = WithSimilarity(time, QStringLiteral("   "),
                                    colWidth > kVideoSimilarityMinWidth ? similarity : -1);
        break;
    }
    case 3: {
        // The data rate divided by 1000, with the remainder dropped.
        line.Left = QString::number(GetDataRate(item) / 1000) + QStringLiteral(" kbps");
        // Exactly one hour, 3,600,000 ms, already takes the hours form.
        const QString time = duration < kHourMs ? FormatDurationMinSec(duration, QStringLiteral("%.2d:%.2d"), false)
                                                : FormatDuration(duration, QStringLiteral("%.1d:%.2d:%.2d"), false);
        line.Right = WithSimilarity(time, QStringLiteral("  "), similarity);
        break;
    }
    default:
        break;
    }
    return line;
}

TCellExtraLine FitCellLine(const TCellExtraLine& parts, int32_t width, const QFontMetrics& metrics)
{
    TCellExtraLine fitted;
    fitted.Left = metrics.elidedText(parts.Left, Qt::ElideRight, width);
    if (parts.Right.isEmpty())
        return fitted;
    // The room for the right part is what remains after the fitted left part plus two blanks, or
    // the full width when the left part is empty.
    const int32_t used = fitted.Left.isEmpty() ? 0 : metrics.horizontalAdvance(fitted.Left + QStringLiteral("  "));
    const QString right = metrics.elidedText(parts.Right, Qt::ElideRight, width - used);
    // A lone ellipsis says nothing.
    if (!right.isEmpty() && right != QStringLiteral("\u2026"))
        fitted.Right = right;
    return fitted;
}
