/*
 * Paints a scan page's statistics chart as a child of its scroll box's content widget. Compute
 * fetches the items and the template, lets the model sum and lay out the rows, then widens the
 * content to fit them. paintEvent draws each row's bar and two labels from the model's plan.
 * Tooltip events look up the label under the mouse. The template is read again at each Compute and
 * ApplyTheme, so painting uses the fonts as they were at that moment.
 */
#include "ui/scantab/ScanStatsChart.h"

#include "ui/look/ThemesApply.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>

namespace {

constexpr Qt::Alignment kLabelAlignment = Qt::AlignHCenter | Qt::AlignTop;

QString shownHint(QString hint)
{
    // Hints are stored with CR LF line ends; the tooltip shows them with plain line feeds.
    return hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TScanStatsChart::TScanStatsChart(QScrollArea* box, int32_t kind, float scale, QChar decimalPoint,
                                 TItemsSource items, std::function<TStatsChartTemplate()> look)
    : QWidget(box->widget())
    , m_box(box)
    , m_kind(kind)
    , m_items(std::move(items))
    , m_look(std::move(look))
    , m_model(scale, decimalPoint)
    , m_designWidth(box->widget()->width())
{
    setObjectName(QStringLiteral("StatsChart%1").arg(kind));
    // The sheet's title stays readable over the bars.
    lower();
    // The chart covers the whole content widget; fitContent covers it again after each widening.
    setGeometry(box->widget()->rect());
    show();
}

void TScanStatsChart::Compute(int32_t maxRows, bool bOthersRow, bool bVolume)
{
    ++m_computations;
    m_template = m_look();
    std::vector<TScanItem*> shown;
    // Kind 2 asks for the shown groups' files every time. Kind 1 keeps its first gathering in
    // m_fileTypes, so items the scan gains later are not counted.
    if (m_kind != kFileTypes) {
        m_items(shown);
    } else if (!m_fileTypesGathered) {
        m_items(m_fileTypes);
        m_fileTypesGathered = true;
    }
    // Painting is held while the rows are replaced and the content is resized, so the box repaints
    // only once, after both.
    m_box->setUpdatesEnabled(false);
    m_model.Compute(m_kind == kFileTypes ? m_fileTypes : shown, maxRows, bOthersRow, bVolume, m_template.Look);
    fitContent();
    m_box->setUpdatesEnabled(true);
    update();
}

void TScanStatsChart::ApplyTheme()
{
    m_template = m_look();
    m_model.ApplyTheme(m_template.Look.Bars, m_template.Look.ExtColour);
    update();
}

void TScanStatsChart::fitContent()
{
    // The box scrolls over the rows; its content is never narrower than the
    // sheet's design.
    QWidget* content = m_box->widget();
    content->resize(std::max(m_designWidth, m_model.ContentWidth()), content->height());
    setGeometry(content->rect());
}

QString TScanStatsChart::HintAt(const QPoint& point) const
{
    // Rows are tested in order, the value label before the extension label of the same row; the
    // first hit wins.
    for (const auto& row : m_model.Rows()) {
        if (row->Value.Rect.contains(point))
            return shownHint(row->Value.Hint);
        if (row->Ext.Rect.contains(point))
            return shownHint(row->Ext.Hint);
    }
    return QString();
}

QFont TScanStatsChart::SmallerByOnePoint(QFont font)
{
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() - 1);
    } else if (font.pixelSize() > 0) {
        // A pixel size counts in whole points at 96 dots per inch, as the
        // reference fonts were designed.
        const int points = qRound(font.pixelSize() * 72.0 / 96.0);
        // E.g. 16 px is 12 pt, which becomes 11 pt and then 14.67 rounded to 15 px, never below 1
        // px. A font with neither size set is returned unchanged.
        font.setPixelSize(std::max(1, qRound((points - 1) * 96.0 / 72.0)));
    }
    return font;
}

void TScanStatsChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont smallerValue = SmallerByOnePoint(m_template.ValueFont);
    for (const auto& row : m_model.Rows()) {
        if (!row->Bar.isEmpty())
            painter.fillRect(row->Bar, ToQColor(row->BarColour));
        painter.setFont(m_template.ExtFont);
        painter.setPen(ToQColor(row->Ext.Colour));
        painter.drawText(row->Ext.Rect, kLabelAlignment, row->Ext.Caption);
        // A step of -1 marks a value caption of six or more characters, which the model also
        // placed lower.
        painter.setFont(row->ValueFontStep < 0 ? smallerValue : m_template.ValueFont);
        painter.setPen(ToQColor(row->Value.Colour));
        painter.drawText(row->Value.Rect, kLabelAlignment, row->Value.Caption);
    }
}

bool TScanStatsChart::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = HintAt(help->pos());
    if (hint.isEmpty()) {
        QToolTip::hideText();
        // With no label under the point, any tooltip still shown is hidden.
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), hint, this);
    }
    return true;
}
