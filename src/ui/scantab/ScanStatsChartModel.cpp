#include "ui/scantab/ScanStatsChartModel.h"

#include "foundation/LibGenSizes.h"
#include "model/ScanItem.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "ui/scantab/ScanViewRefs.h"

#include <QHash>
#include <QStringView>

#include <algorithm>

namespace {

// The reference controls' design places at 96 dots per inch: the bar
// (whose height is the full bar height), the extension label under the
// bars' base line and the value label under it; rows 38 pixels apart.
const QRect kBarDesign(10, 25, 21, 168);
const QRect kExtDesign(4, 198, 32, 13);
const QRect kValueDesign(1, 210, 38, 13);
constexpr double kRowPitch = 38.0;
// A value caption this long is drawn a point smaller and a little lower.
constexpr qsizetype kLongCaption = 6;
constexpr int32_t kLongCaptionDrop = 2;
// The extension label shows at most this many characters, the hint the rest.
constexpr qsizetype kExtCaptionLength = 4;
constexpr qsizetype kExtHintFrom = 6;

const QString kCrLf = QStringLiteral("\r\n");

// The first `count` units of `text` from `from`, one fewer when the last
// would be the first half of a surrogate pair.
QString cutWhole(const QString& text, qsizetype from, qsizetype count)
{
    QString part = text.mid(from, count);
    if (!part.isEmpty() && part.back().isHighSurrogate() && from + part.size() < text.size())
        part.chop(1);
    return part;
}

QRect shifted(const QRect& rect, int32_t x)
{
    return rect.translated(x, 0);
}

} // namespace

void TStatsHistoData::Clear()
{
    Map.clear();
    Rows.clear();
    KeyCount = 0;
    Largest = 0;
    Total = 0;
}

int64_t* TStatsHistoData::Add(const QString& key, int64_t value)
{
    const auto [entry, added] = Map.try_emplace(key, 0);
    entry->second += value;
    if (added)
        ++KeyCount;
    return &entry->second;
}

void TStatsHistoData::Finish()
{
    Rows.assign(Map.begin(), Map.end());
    for (const auto& [key, value] : Rows) {
        Largest = std::max(Largest, value);
        Total += value;
    }
    // Stable, so that equal values keep the map's key order however many
    // keys there are.
    std::stable_sort(Rows.begin(), Rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

int32_t StatsChartColourIndex(int32_t row)
{
    const int32_t phase = row % 10;
    return phase <= 5 ? phase : 10 - phase;
}

TStatsChartModel::TStatsChartModel(float scale, QChar decimalPoint)
    : m_scale(scale)
    , m_decimalPoint(decimalPoint)
{
}

QString TStatsChartModel::KeyOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

void TStatsChartModel::gather(const std::vector<TScanItem*>& items, bool bVolume)
{
    // Most items share a few spellings of their extension: each spelling is
    // upper-cased and looked up once, the items then only find their sum.
    // The views point into the items' names, which outlive this pass.
    QHash<QStringView, int64_t*> sums;
    for (const TScanItem* item : items) {
        const QString& name = item->Name != nullptr ? *item->Name : QString();
        const qsizetype dot = name.lastIndexOf(u'.');
        const QStringView spelling = dot < 0 ? QStringView() : QStringView(name).mid(dot);
        int64_t*& sum = sums[spelling];
        if (sum == nullptr)
            sum = m_data.Add(spelling.toString().toUpper(), 0);
        *sum += bVolume ? int64_t(item->Size) : 1;
    }
}

void TStatsChartModel::Compute(const std::vector<TScanItem*>& items, int32_t maxRows, bool bOthersRow, bool bVolume,
                               const TStatsChartLook& look)
{
    m_colours = look.Bars;
    m_data.Clear();
    gather(items, bVolume);
    m_data.Finish();

    int32_t rows = std::min(m_data.KeyCount, std::max(maxRows, 0));
    int64_t others = 0;
    if (rows < m_data.KeyCount && bOthersRow) {
        for (size_t i = size_t(rows); i < m_data.Rows.size(); ++i)
            others += m_data.Rows[i].second;
        if (others != 0)
            ++rows;
    }
    while (int32_t(m_rows.size()) < rows)
        m_rows.push_back(std::make_unique<TStatsChartRow>());
    m_rows.resize(size_t(rows));
    layout(others, bVolume, look);
}

void TStatsChartModel::layout(int64_t others, bool bVolume, const TStatsChartLook& look)
{
    const int64_t largestShown = std::max(others, m_data.Largest);
    const QRect bar = ScaleDesign(kBarDesign, m_scale);
    const QRect ext = ScaleDesign(kExtDesign, m_scale);
    const QRect value = ScaleDesign(kValueDesign, m_scale);
    const int32_t fullHeight = bar.height();
    const auto pitch = int32_t(double(m_scale) * kRowPitch);
    const QString byteSign = GetLangText(11041);

    for (size_t i = 0; i < m_rows.size(); ++i) {
        TStatsChartRow& row = *m_rows[i];
        const int32_t x = int32_t(i) * pitch;
        const bool summary = others != 0 && i + 1 == m_rows.size();
        const QString key = summary ? QStringLiteral(".\u03A3") : platform::displayName(m_data.Rows[i].first);
        const int64_t amount = summary ? others : m_data.Rows[i].second;

        const auto height =
            largestShown == 0 ? 0 : int32_t(double(amount) / double(largestShown) * double(fullHeight));
        row.Bar = QRect(bar.left() + x, bar.top() + fullHeight - height, bar.width(), height);

        QString hint = bVolume ? kCrLf + FormatByteSize(amount, 2, QString()) + u'B' : QString();
        if (m_data.Total != 0) {
            QString percent = QString::number(double(amount) * 100.0 / double(m_data.Total), 'f', 2);
            percent.replace(u'.', m_decimalPoint);
            hint += QStringLiteral("\r\n(") + percent + QStringLiteral("%)");
        }
        hint += kCrLf;

        row.Ext.Rect = shifted(ext, x);
        row.Ext.Colour = look.ExtColour;
        row.Ext.Caption = cutWhole(key, 1, kExtCaptionLength);
        row.Ext.Hint = key.size() >= kExtHintFrom ? kCrLf + key.mid(1) + kCrLf : QString();

        row.Value.Caption = bVolume ? FormatByteSize(amount, 0, QString()) + byteSign : QString::number(amount);
        row.Value.Hint = hint;
        row.Value.Colour = look.ValueColour;
        const bool longCaption = row.Value.Caption.size() >= kLongCaption;
        row.Value.Rect = shifted(value, x).translated(0, longCaption ? kLongCaptionDrop : 0);
        row.ValueFontStep = longCaption ? -1 : 0;
    }
    colourBars();
}

void TStatsChartModel::colourBars()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->BarColour = m_colours[size_t(StatsChartColourIndex(int32_t(i)))];
}

void TStatsChartModel::ApplyTheme(const TStatsChartColours& bars, TColor extColour)
{
    m_colours = bars;
    colourBars();
    for (const auto& row : m_rows)
        row->Ext.Colour = extColour;
}

QString TStatsChartModel::GetText() const
{
    QStringList lines;
    lines.reserve(qsizetype(m_data.Rows.size()));
    for (const auto& [key, value] : m_data.Rows)
        lines.append(platform::displayName(key) + u'\t' + QString::number(value));
    return lines.join(kCrLf);
}

int32_t TStatsChartModel::ContentWidth() const
{
    if (m_rows.empty())
        return 0;
    const TStatsChartRow& last = *m_rows.back();
    return std::max({last.Bar.right(), last.Ext.Rect.right(), last.Value.Rect.right()}) + 1;
}
