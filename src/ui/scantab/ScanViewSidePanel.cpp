// The side panel of a scan's page: its picture, buttons, track bar,
// metadata list, labels, pausing bar and progress bar.

#include "engine/Scan.h"
#include "foundation/widgets/Shape.h"
#include "ui/scantab/ScanViewExifGrid.h"
#include "ui/scantab/ScanViewFilters.h"
#include "ui/scantab/ScanViewPageCopy.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// The side panel's design width; it is scaled once and fixed, so the layout cannot stretch the
// panel.
constexpr int32_t kLeftWidth = 202;
// The metadata list lies 18 design pixels below its reference control.
constexpr int32_t kExifTop = 426;
// Design sizes of the metadata list's rows and columns, passed scaled to its template look.
constexpr int32_t kExifRowHeight = 18;
constexpr int32_t kExifColWidth = 92;
// The progress panel's design height; it also caps the height of the progress text and sets the
// shape's height.
constexpr int32_t kProgressHeight = 16;
const QRect kProgressTextDesign(78, 0, 30, 15);

} // namespace

// Must run before buildSidePanelBottom, which puts its controls in the pLeft made here.
// pScanResult's layout must be a QBoxLayout, since pLeft is cast to one and inserted at its front.
void TScanPage::buildSidePanelTop()
{
    pLeft = copy<QFrame>(pScanResult, QStringLiteral("pLeft"));
    pLeft->setFixedWidth(ScaleDesign(kLeftWidth, m_scale));
    static_cast<QBoxLayout*>(pScanResult->layout())->insertWidget(0, pLeft);

    imLeft = copy<QLabel>(pLeft, QStringLiteral("imLeft"), QRect(1, 1, 200, 600));
    imLeft->setScaledContents(true);
    imLeft->installEventFilter(this);

    lNumThreads = copy<QLabel>(pLeft, QStringLiteral("lNumThreads"), QRect(10, 400, 80, 14));
    // Cleared after copying, so the reference's caption never shows here.
    lNumThreads->setText(QString());

    sgExif = copy<TExifStringGrid>(pLeft, QStringLiteral("sgExif"), QRect(0, kExifTop, 196, 70));
    // The list takes pixel sizes, so the scale is applied here.
    sgExif->ApplyTemplateLook(ScaleDesign(kExifColWidth, m_scale), ScaleDesign(kExifRowHeight, m_scale));
    sgExif->FitColumns();
    // Filled by the grid's item properties.
    sgExif->hide();

    sbPauseContinue = copy<QToolButton>(pLeft, QStringLiteral("sbPauseContinue"), QRect(114, 297, 63, 26));
    sbStop = copy<QToolButton>(pLeft, QStringLiteral("sbStop"), QRect(23, 297, 63, 26));
    connect(sbPauseContinue, &QToolButton::clicked, this, [this] { Scan.OnPauseButtonClick(); });
    connect(sbStop, &QToolButton::clicked, this, [this] { Scan.OnStopButtonClick(); });

    tbCellsSize = copy<QSlider>(pLeft, QStringLiteral("tbCellsSize"), QRect(7, 371, 187, 22));
    tbCellsSize->setOrientation(Qt::Horizontal);
    // Every supported system has the newer track bar: five positions.
    tbCellsSize->setRange(0, 4);
    tbCellsSize->setPageStep(1);
    tbCellsSize->setTickPosition(QSlider::TicksAbove);
    tbCellsSize->setFocusPolicy(Qt::NoFocus);
    // Connected after the range is set, so the clamping done by setRange does not reach
    // CellsSizeChanged; later changes, by drag or by setValue, do.
    connect(tbCellsSize, &QSlider::valueChanged, this, [this](int position) { CellsSizeChanged(position); });

    // One row per filter button: where to store it, its reference name, its design box, and which
    // button the criteria rule decides on.
    const struct {
        QToolButton** field;
        const char* name;
        QRect design;
        eScanButton which;
    } filters[] = {
        {&sbFilterFTimage, "sbFilterFTimage", QRect(15, 345, 40, 26), eScanButton::Images},
        {&sbFilterFTvideo, "sbFilterFTvideo", QRect(80, 345, 40, 26), eScanButton::Videos},
        {&sbFilterFTaudio, "sbFilterFTaudio", QRect(144, 345, 40, 26), eScanButton::Audios},
        {&sbFilterFiles, "sbFilterFiles", QRect(40, 345, 40, 26), eScanButton::Files},
        {&sbFilterFolders, "sbFilterFolders", QRect(120, 345, 40, 26), eScanButton::Folders},
    };
    for (const auto& filter : filters) {
        QToolButton* made = copy<QToolButton>(pLeft, QLatin1String(filter.name), filter.design);
        // A toggle of its own that starts down: its groups shown.
        made->setCheckable(true);
        made->setAutoExclusive(false);
        made->setChecked(true);
        // The scan's criteria decide whether each button is enabled and shown; this overrides the
        // visibility CopyRefLook copied.
        const TFilterButtonState state = FilterButtonState(filter.which, Scan.Criteria());
        made->setEnabled(state.Enabled);
        made->setVisible(state.Visible);
        *filter.field = made;
    }
    // Kind buttons pass the kind they filter; the files and folders buttons have handlers of their
    // own.
    connect(sbFilterFTimage, &QToolButton::clicked, this, [this] { Scan.OnKindButtonClick(skImage); });
    connect(sbFilterFTvideo, &QToolButton::clicked, this, [this] { Scan.OnKindButtonClick(skVideo); });
    connect(sbFilterFTaudio, &QToolButton::clicked, this, [this] { Scan.OnKindButtonClick(skAudio); });
    connect(sbFilterFiles, &QToolButton::clicked, this, [this] { Scan.OnFilesButtonClick(); });
    connect(sbFilterFolders, &QToolButton::clicked, this, [this] { Scan.OnFoldersButtonClick(); });

    lDebug = copy<QLabel>(pLeft, QStringLiteral("lDebug"), QRect(133, 400, 50, 14));
    lDebug->setText(QString());
}

// Needs pLeft from buildSidePanelTop. The progress picture and shape start with no width;
// lProgress gets no design box and is placed by fitProgressText.
void TScanPage::buildSidePanelBottom()
{
    pbPausing = copy<QProgressBar>(pLeft, QStringLiteral("pbPausing"), QRect(115, 323, 62, 3));
    pbPausing->setTextVisible(false);
    // Shown only while the scan is pausing.
    pbPausing->hide();

    pProgress = copy<QFrame>(pLeft, QStringLiteral("pProgress"), QRect(9, 275, 183, kProgressHeight));
    pProgress->setFrameShape(QFrame::Panel);
    pProgress->setFrameShadow(QFrame::Sunken);
    pProgress->setLineWidth(1);
    imProgress = copy<QLabel>(pProgress, QStringLiteral("imProgress"), QRect(1, 1, 71, 14));
    imProgress->setScaledContents(true);
    imProgress->resize(0, imProgress->height());
    sProgress = plain<TShape>(pProgress, QStringLiteral("sProgress"));
    // The shape's height is the scaled panel height less one frame width.
    sProgress->setGeometry(0, 0, 0, ScaleDesign(kProgressHeight, m_scale) - pProgress->frameWidth());
    sProgress->SetPenColor(Qt::transparent);
    lProgress = copy<QLabel>(pProgress, QStringLiteral("lProgress"));
    fitProgressText();
}

// Width is the larger of the design width and the widest text plus 2, capped at the panel's
// inside; height is the larger of the design height and the font height, capped at the panel
// height.
void TScanPage::fitProgressText()
{
    const QFontMetrics metrics(lProgress->font());
    int32_t width = ScaleDesign(kProgressTextDesign.width(), m_scale);
    // A running scan shows one decimal, an ended one "100%".
    for (const QString& longest : {QStringLiteral("100%"), QStringLiteral("99.9%")})
        width = std::max(width, int32_t(metrics.horizontalAdvance(longest)) + 2);
    const QRect inside = pProgress->contentsRect();
    width = std::min(width, inside.width());
    const int32_t height = std::min(std::max(ScaleDesign(kProgressTextDesign.height(), m_scale),
                                             int32_t(metrics.height())),
                                    ScaleDesign(kProgressHeight, m_scale));
    // Example at scale 1: the design box's centre x is 92, so a 30-wide text starts at 77 unless
    // that would leave the panel.
    const int32_t centre = ScaleDesign(kProgressTextDesign.center().x(), m_scale);
    // Width was capped at the inside width, so the clamp's lower bound never exceeds its upper
    // one.
    const int32_t left = std::clamp(centre - width / 2, inside.left(), inside.right() + 1 - width);
    lProgress->setGeometry(left, 0, width, height);
    lProgress->setAlignment(Qt::AlignCenter);
}
