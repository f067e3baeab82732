#pragma once

// A statistics chart of a scan page, painted in its sheet's scroll box: the
// file types of every comparable item of the scan (kind 1) or the types of
// the files in the groups the results grid shows (kind 2). The figures and
// places come from TStatsChartModel; this widget paints them over the
// box's content, under the sheet's title, and shows a label's hint as its
// tooltip. Main thread only.

#include "ui/scantab/ScanStatsChartModel.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class TScanItem;

// What the chart takes from the reference labels and the theme at each
// computation and re-theming.
struct TStatsChartTemplate {
    TStatsChartLook Look;
    QFont ExtFont;
    QFont ValueFont;
};

class TScanStatsChart : public QWidget {
    Q_OBJECT
public:
    enum : int32_t { kFileTypes = 1, kDuplicateTypes = 2 };

    // Appends the items to count to the list.
    using TItemsSource = std::function<void(std::vector<TScanItem*>&)>;

    // Made in `box`'s content widget, below its title. `items` gives the
    // scan's comparable items (kind 1, asked once) or the files of the shown
    // groups (kind 2, asked at every computation); `look` gives the template
    // as the reference controls and the theme have it now.
    TScanStatsChart(QScrollArea* box, int32_t kind, float scale, QChar decimalPoint, TItemsSource items,
                    std::function<TStatsChartTemplate()> look);

    int32_t Kind() const { return m_kind; }
    // Sums the items again and repaints, the box's painting held meanwhile.
    // Kind 1 gathers the scan's items at its first computation only.
    void Compute(int32_t maxRows, bool bOthersRow, bool bVolume);
    QString GetText() const { return m_model.GetText(); }
    // Bars and extension labels in the theme's colours now.
    void ApplyTheme();

    const TStatsChartModel& Model() const { return m_model; }
    int32_t Computations() const { return m_computations; }
    // The hint of the label under `point` (content coordinates), with "\n"
    // line ends; "" elsewhere.
    QString HintAt(const QPoint& point) const;

    // The font of a value label one point smaller.
    static QFont SmallerByOnePoint(QFont font);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void fitContent();

    QScrollArea* const m_box;
    const int32_t m_kind;
    TItemsSource m_items;
    std::function<TStatsChartTemplate()> m_look;
    TStatsChartModel m_model;
    const int32_t m_designWidth;
    TStatsChartTemplate m_template;
    // Kind 1's items, as gathered the first time.
    std::vector<TScanItem*> m_fileTypes;
    bool m_fileTypesGathered = false;
    int32_t m_computations = 0;
};
