#include "ui/dialogs/RenameNItems.h"

#include "engine/ScanViews.h"
#include "foundation/Logs.h"
#include "foundation/widgets/LabeledEdit.h"
#include "model/ScanItem.h"
#include "settings/Lang.h"
#include "ui/dialogs/RenameLook.h"
#include "ui/dialogs/RenameNItemsHelp.h"
#include "ui/dialogs/RenameNItemsPreview.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/Tip.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

namespace {

constexpr int kClientWidth = 758;
constexpr int kClientHeight = 571;
constexpr int kDesignedColumnWidths[] = {37, 167, 203, 268, 27};
constexpr int kHelpPicture = 7;
constexpr int kFilesBetweenEvents = 10;

QPushButton* makeButton(QWidget* parent, const char* name, QRect place)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

// A labelled edit at the designed place of its edit; the label sits above.
TLabeledEdit* makeLabeledEdit(QWidget* parent, const char* name, QRect edit)
{
    auto* box = new TLabeledEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(edit.x(), edit.y() - 16, edit.width(), edit.height() + 16);
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, QPoint place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    return label;
}

QFont pixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// Typed characters the pattern box refuses; pasted text is taken whole.
bool isRefusedTypedCharacter(const QString& typed)
{
    return typed.size() == 1 && QStringLiteral("*/:?|\\").contains(typed[0]);
}

void logRun(const QString& message, const QString& dump)
{
    ZT_LOG_AT(QStringLiteral("RenameNItems"), QStringLiteral("Rename"), message, LOG_INFO, dump);
}

} // namespace

TfRenameNItems::TfRenameNItems(QWidget* owner, int32_t mode, const std::vector<TGroupItems*>& groups,
                               std::function<void()> clearFailedMarks)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_groups(groups)
    , m_clearFailedMarks(std::move(clearFailedMarks))
{
    setObjectName(QStringLiteral("fRenameNItems"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    buildControls();
    SavedColWidths.assign(std::begin(kDesignedColumnWidths), std::end(kDesignedColumnWidths));
    ApplyRenameDialogLook(this, pTop);
    leReplacementPatterns->Edit()->setFont(pixelFont(QStringLiteral("Segoe UI"), 15));
    leReplacementPatterns->EditLabel()->setFont(pixelFont(QStringLiteral("Segoe UI"), 13));
    dgPreview->setFont(pixelFont(QStringLiteral("Segoe UI"), 12));
    ApplyRenamePreviewLook(dgPreview);
    for (QPushButton* symbol : {bRefresh, bStop})
        symbol->setFont(pixelFont(QStringLiteral("Arial"), 24));
    sbBalises->widget()->setFont(pixelFont(QStringLiteral("Courier New"), 12));
    setTexts();
    addHelpLines(mode);
    BuildEntries();
    ShowCounters(0, 0, 0, 0);
    leReplacementPatterns->Edit()->setFocus();
}

TfRenameNItems::~TfRenameNItems() = default;

void TfRenameNItems::buildControls()
{
    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setGeometry(0, 0, kClientWidth, 505);
    leReplacementPatterns = makeLabeledEdit(pTop, "leReplacementPatterns", QRect(16, 35, 473, 28));
    leReplacementPatterns->setText(QStringLiteral("<f><e>"));
    leReplacementPatterns->Edit()->installEventFilter(this);
    cbRenameSystemFiles = new QCheckBox(pTop);
    cbRenameSystemFiles->setObjectName(QStringLiteral("cbRenameSystemFiles"));
    cbRenameSystemFiles->setGeometry(16, 67, 337, 17);
    bRename = makeButton(pTop, "bRename", QRect(506, 33, 144, 33));
    bRefresh = makeButton(pTop, "bRefresh", QRect(662, 33, 33, 33));
    bStop = makeButton(pTop, "bStop", QRect(706, 33, 33, 33));
    bStop->setEnabled(false);
    pb = new QProgressBar(pTop);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(506, 72, 234, 8);
    pb->setTextVisible(false);
    // A range of 0 to 0 would make a busy bar.
    pb->setRange(0, 1);
    pb->setValue(0);
    makeLabel(pTop, "lPreview", QPoint(16, 97));

    dgPreview = new QTableView(pTop);
    dgPreview->setObjectName(QStringLiteral("dgPreview"));
    dgPreview->setGeometry(16, 115, 723, 141);
    m_preview = new TRenamePreviewModel(m_entries, [this] { return Pattern(); }, this);
    dgPreview->setModel(m_preview);
    dgPreview->verticalHeader()->hide();
    dgPreview->verticalHeader()->setDefaultSectionSize(19);
    dgPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dgPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dgPreview->setSelectionMode(QAbstractItemView::NoSelection);
    dgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgPreview->setWordWrap(false);
    dgPreview->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    dgPreview->horizontalHeader()->setStretchLastSection(false);
    dgPreview->horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < 5; ++c)
        dgPreview->setColumnWidth(c, kDesignedColumnWidths[c]);
    dgPreview->viewport()->installEventFilter(this);
    dgPreview->horizontalHeader()->viewport()->installEventFilter(this);

    // A counter's caption is wider than its edit and reaches towards the next one.
    leRenamedOk = makeLabeledEdit(pTop, "leRenamedOk", QRect(16, 280, 190, 24));
    leRenamedOKRenamed = makeLabeledEdit(pTop, "leRenamedOKRenamed", QRect(214, 280, 195, 24));
    leRenamedSkipped = makeLabeledEdit(pTop, "leRenamedSkipped", QRect(415, 280, 195, 24));
    leRenamedKO = makeLabeledEdit(pTop, "leRenamedKO", QRect(618, 280, 121, 24));
    for (TLabeledEdit* counter : {leRenamedOk, leRenamedOKRenamed, leRenamedSkipped, leRenamedKO}) {
        counter->Edit()->setReadOnly(true);
        counter->Edit()->setFixedWidth(121);
        counter->layout()->setAlignment(counter->Edit(), Qt::AlignLeft);
    }
    makeLabel(pTop, "lBalises", QPoint(16, 331));
    sbBalises = new QScrollArea(pTop);
    sbBalises->setObjectName(QStringLiteral("sbBalises"));
    sbBalises->setGeometry(16, 349, 723, 136);
    sbBalises->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines take the box's width; their count sets the height to scroll.
    sbBalises->setWidgetResizable(true);
    sbBalises->setWidget(new QWidget);
    sbBalises->widget()->setObjectName(QStringLiteral("sbBalisesContent"));

    bClose = makeButton(this, "bClose", QRect(328, 523, 103, 33));
    bClose->setDefault(true);
    bClose->setProperty("ModalResult", kModalResultClose);
    bHelp = makeButton(this, "bHelp", QRect(715, 527, 24, 25));

    connect(leReplacementPatterns, &TLabeledEdit::textChanged, this, [this] { m_preview->Repaint(); });
    connect(bRename, &QPushButton::clicked, this, &TfRenameNItems::bRenameClick);
    connect(bRefresh, &QPushButton::clicked, this, &TfRenameNItems::bRefreshClick);
    connect(bStop, &QPushButton::clicked, this, &TfRenameNItems::bStopClick);
    connect(bHelp, &QPushButton::clicked, this, &TfRenameNItems::bHelpClick);
    connect(bClose, &QPushButton::clicked, this, [this] { done(kModalResultClose); });
}

void TfRenameNItems::setTexts()
{
    setWindowTitle(GetLangText(19000));
    leReplacementPatterns->EditLabel()->setText(GetLangText(19010) + GetLangText(213));
    cbRenameSystemFiles->setText(GetLangText(19016));
    bRename->setText(GetLangText(11478));
    bRefresh->setText(QStringLiteral("\u27F3"));
    bRefresh->setToolTip(GetLangText(11209));
    bStop->setText(QStringLiteral("\u25A0"));
    bStop->setToolTip(GetLangText(122));
    pTop->findChild<QLabel*>(QStringLiteral("lPreview"))->setText(GetLangText(19014) + GetLangText(213));
    leRenamedOk->EditLabel()->setText(GetLangText(19030) + QStringLiteral(" [\u2714]"));
    leRenamedOKRenamed->EditLabel()->setText(GetLangText(19030) + QStringLiteral(" + (x) [\u26A0]"));
    leRenamedOKRenamed->setToolTip(GetLangText(19031));
    leRenamedSkipped->EditLabel()->setText(GetLangText(19032) + QStringLiteral(" [\u226B]"));
    leRenamedSkipped->setToolTip(GetLangText(19033));
    leRenamedKO->EditLabel()->setText(GetLangText(128) + QStringLiteral(" [\u2757]"));
    pTop->findChild<QLabel*>(QStringLiteral("lBalises"))->setText(GetLangText(19012) + GetLangText(213));
    for (QLabel* label : pTop->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        label->adjustSize();
    bClose->setText(GetLangText(11195));
    bHelp->setText(QStringLiteral("?"));
}

void TfRenameNItems::addHelpLines(int32_t mode)
{
    QWidget* content = sbBalises->widget();
    const std::vector<TTagHelpLine> lines = TagHelpLines(mode);
    auto addLabel = [](QLabel* label, const QString& text, int x, int top, const char* colour) {
        label->setText(text);
        label->move(x, top);
        label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
        label->adjustSize();
    };
    for (size_t index = 0; index < lines.size(); ++index) {
        const TTagHelpLine& line = lines[index];
        const int top = TagHelpLineTop(int(index));
        if (!line.Tag.isEmpty()) {
            auto* tag = new TLabelBaslise(content);
            tag->InsertText = line.InsertText.isEmpty() ? line.Tag : line.InsertText;
            tag->Clickable = line.Clickable;
            addLabel(tag, line.Tag, 10, top, "#0000FF");
            connect(tag, &TLabelBaslise::DoubleClicked, this, &TfRenameNItems::TagLabelDblClick);
            m_tagLabels.push_back(tag);
        }
        if (!line.Description.isEmpty())
            addLabel(new QLabel(content), line.Description, 90, top, "palette(window-text)");
        if (!line.Example.isEmpty())
            addLabel(new QLabel(content), line.Example, 270, top, "#7B901C");
        if (!line.Result.isEmpty())
            addLabel(new QLabel(content), line.Result, 450, top, "#228094");
    }
    content->setMinimumHeight(TagHelpLineTop(int(lines.size())));
}

QString TfRenameNItems::Pattern() const
{
    return leReplacementPatterns->text();
}

void TfRenameNItems::BuildEntries()
{
    m_entries = BuildRenameEntries(m_groups);
    m_preview->EntriesRebuilt();
}

void TfRenameNItems::ShowCounters(int32_t renamed, int32_t skipped, int32_t suffixed, int32_t errors)
{
    const QString total = u'/' + QString::number(m_entries.size());
    leRenamedOk->setText(QString::number(renamed) + total);
    leRenamedSkipped->setText(QString::number(skipped) + total);
    leRenamedOKRenamed->setText(QString::number(suffixed) + total);
    leRenamedKO->setText(QString::number(errors) + total);
}

void TfRenameNItems::ApplyColumnRuleNow()
{
    std::vector<int> widths;
    for (int c = 0; c < 5; ++c)
        widths.push_back(dgPreview->columnWidth(c));
    ApplyColumnRule(widths, SavedColWidths);
    for (int c = 0; c < 5; ++c)
        if (dgPreview->columnWidth(c) != widths[size_t(c)])
            dgPreview->setColumnWidth(c, widths[size_t(c)]);
}

bool TfRenameNItems::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == leReplacementPatterns->Edit() && event->type() == QEvent::KeyPress
        && isRefusedTypedCharacter(static_cast<QKeyEvent*>(event)->text()))
        return true;
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == dgPreview->viewport() || watched == dgPreview->horizontalHeader()->viewport())) {
        // After the header has taken the release and set the width it was dragged to.
        QMetaObject::invokeMethod(this, &TfRenameNItems::ApplyColumnRuleNow, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void TfRenameNItems::keyPressEvent(QKeyEvent* event)
{
    // No button answers to Escape.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfRenameNItems::reject()
{
    // Neither Escape nor a close box ends the dialog; Close does.
}

void TfRenameNItems::closeEvent(QCloseEvent* event)
{
    // The window manager's close acts as Close, and only when Close could be pressed.
    if (bClose->isEnabled())
        done(kModalResultClose);
    event->ignore();
}

void TfRenameNItems::TagLabelDblClick(TLabelBaslise* label)
{
    QLineEdit* edit = leReplacementPatterns->Edit();
    if (!leReplacementPatterns->isEnabled())
        return;
    edit->setFocus();
    edit->insert(label->InsertText);
}

void TfRenameNItems::bRenameClick()
{
    if (ShowMsgDlg(GetLangText(12216), kMsgDlgConfirmation) != kModalResultYes)
        return;
    if (CountNameConflicts(Pattern(), m_entries) > 0) {
        const QString suffix = QStringLiteral(" \"(x)\"");
        const QString text = GetLangText(19200) + QStringLiteral("\r\n\r\n") + GetLangText1(19201, suffix)
                             + QStringLiteral("\r\n\r\n") + GetLangText(12214);
        if (ShowMsgDlg(text, kMsgDlgConfirmation) != kModalResultYes)
            return;
    }
    Rename();
}

void TfRenameNItems::bRefreshClick()
{
    for (QWidget* control : std::initializer_list<QWidget*>{bRename, leReplacementPatterns, cbRenameSystemFiles})
        control->setEnabled(true);
    pb->setValue(0);
    BuildEntries();
    ShowCounters(0, 0, 0, 0);
}

void TfRenameNItems::bStopClick()
{
    StopRequested = true;
}

void TfRenameNItems::bHelpClick()
{
    m_holdRun = true;
    ShowHelpBox(RenameHelpText(), kHelpPicture);
    m_holdRun = false;
    if (m_runPending) {
        m_runPending = false;
        QMetaObject::invokeMethod(this, &TfRenameNItems::ContinueRun, Qt::QueuedConnection);
    }
}

void TfRenameNItems::Rename()
{
    StopRequested = false;
    for (QWidget* control :
         std::initializer_list<QWidget*>{bRename, bRefresh, leReplacementPatterns, cbRenameSystemFiles, bClose})
        control->setEnabled(false);
    bStop->setEnabled(true);
    pb->setRange(0, std::max(1, int(m_entries.size())));
    pb->setValue(0);
    logRun(QStringLiteral("Begin batch renaming"), QString());
    if (m_clearFailedMarks)
        m_clearFailedMarks();
    else
        ClearFailedStates(m_groups);
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_dump.clear();
    m_numbered.clear();
    m_next = 0;
    m_running = true;
    RunFiles();
}

void TfRenameNItems::RunFiles()
{
    if (m_holdRun) {
        m_runPending = true;
        return;
    }
    const QString pattern = Pattern();
    const bool renameSystemFiles = cbRenameSystemFiles->isChecked();
    while (m_next < m_entries.size()) {
        const size_t index = m_next++;
        RenameEntry& entry = m_entries[index];
        RenameEntryFile(entry, pattern, renameSystemFiles, m_numbered);
        pb->setValue(int(index + 1));
        CountOutcome(entry);
        if (index % kFilesBetweenEvents == 0) {
            // Stop, Help and repaints are served now, before the next file.
            m_preview->Repaint();
            QMetaObject::invokeMethod(this, &TfRenameNItems::ContinueRun, Qt::QueuedConnection);
            return;
        }
        if (StopRequested)
            break;
    }
    FinishRun();
}

void TfRenameNItems::ContinueRun()
{
    if (!m_running)
        return;
    if (StopRequested || m_next >= m_entries.size())
        FinishRun();
    else
        RunFiles();
}

void TfRenameNItems::CountOutcome(const RenameEntry& entry)
{
    if (entry.Status >= 0 && entry.Status < 5)
        ++m_counts[entry.Status];
    m_dump += RenameDumpLine(entry);
}

void TfRenameNItems::FinishRun()
{
    m_running = false;
    const int32_t errors = m_counts[kRenameFailed];
    ShowCounters(m_counts[kRenameDone], m_counts[kRenameSkipped], m_counts[kRenameDoneWithSuffix], errors);
    if (errors > 0)
        ShowMsgDlg(GetLangText(11494) + u' ' + GetLangText(11496) + QStringLiteral("\r\n") + GetLangText(11497),
                   kMsgDlgWarning);
    m_preview->Repaint();
    logRun(QStringLiteral("End batch renaming"), m_dump);
    bRefresh->setEnabled(true);
    bClose->setEnabled(true);
    bStop->setEnabled(false);
}

int32_t ExecuteRenameNItems(const std::vector<TGroupItems*>& groups, int32_t mode,
                            std::function<void()> clearFailedMarks)
{
    TfRenameNItems dialog(QApplication::activeWindow(), mode, groups, std::move(clearFailedMarks));
    return dialog.exec();
}
