#pragma once

// The figures and the drawing plan of one statistics chart of a scan page:
// the scan's files summed by extension (the part of the name from its last
// dot, upper-cased), by number or by volume, one bar per extension, largest
// first. At most maxRows bars, then a summary bar "Σ" for the rest. Each row
// knows where its bar and its two labels go (in the chart's content
// coordinates, the scroll offset left to the view), what they say and in
// which colours. No window is needed: the view paints what this plans.

#include "foundation/LibclassColors.h"

#include <QChar>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TScanItem;

// The values per key of one computation.
struct TStatsHistoData {
    // Keys in the ordinal order of their UTF-16 units.
    std::map<QString, int64_t> Map;
    // Filled by Finish: largest value first, equal values in key order.
    std::vector<std::pair<QString, int64_t>> Rows;
    int32_t KeyCount = 0;
    int64_t Largest = 0;
    int64_t Total = 0;

    void Clear();
    // Adds to the key's sum, making it when new; the sum's place, which
    // stays valid until the next Clear.
    int64_t* Add(const QString& key, int64_t value);
    void Finish();
};

// The six bar colours of the theme, A to F.
using TStatsChartColours = std::array<TColor, 6>;

// What a computation takes from the theme and the reference labels.
struct TStatsChartLook {
    TStatsChartColours Bars{};
    TColor ExtColour = 0;
    TColor ValueColour = 0;
};

// A label of a row: its place, caption and hint (CR LF line ends, empty
// for none).
struct TStatsChartLabel {
    QRect Rect;
    QString Caption;
    QString Hint;
    TColor Colour = 0;
};

struct TStatsChartRow {
    QRect Bar;
    TColor BarColour = 0;
    TStatsChartLabel Ext;
    TStatsChartLabel Value;
    // Points added to the value label's font: -1 for a caption too long for
    // the label at full size.
    int32_t ValueFontStep = 0;
};

class TStatsChartModel {
public:
    // `scale` is the screen's; `decimalPoint` the user's, used in the
    // percentages of the hints.
    TStatsChartModel(float scale, QChar decimalPoint);

    // Sums the items and lays out the rows again: rows that are still needed
    // are kept, the missing ones made and only the surplus freed.
    void Compute(const std::vector<TScanItem*>& items, int32_t maxRows, bool bOthersRow, bool bVolume,
                 const TStatsChartLook& look);
    // New bar colours in the cycle's order and the extension labels' colour;
    // the value labels keep theirs until the next computation.
    void ApplyTheme(const TStatsChartColours& bars, TColor extColour);
    // Every key of the last computation, summary left out, as "key<TAB>value"
    // lines joined by CR LF; "" when there was none.
    QString GetText() const;

    const std::vector<std::unique_ptr<TStatsChartRow>>& Rows() const { return m_rows; }
    const TStatsHistoData& Data() const { return m_data; }
    // The right edge of the last row's widest part; 0 without rows.
    int32_t ContentWidth() const;

    // The key of an item's name: from the last dot on, upper-cased; "" for a
    // name without a dot.
    static QString KeyOf(const QString& name);

private:
    void gather(const std::vector<TScanItem*>& items, bool bVolume);
    void layout(int64_t others, bool bVolume, const TStatsChartLook& look);
    void colourBars();

    const float m_scale;
    const QChar m_decimalPoint;
    TStatsHistoData m_data;
    std::vector<std::unique_ptr<TStatsChartRow>> m_rows;
    TStatsChartColours m_colours{};
};

// The colour index of each bar: A B C D E F E D C B A B ..., from A again at
// every layout.
int32_t StatsChartColourIndex(int32_t row);
