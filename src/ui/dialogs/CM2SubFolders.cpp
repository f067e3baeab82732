/*
 * Runs the modal dialog that turns a distribution request into subfolder lines. The user picks a
 * parent folder, checks and orders the criteria, and chooses between the single-level layout,
 * named with a prefix and a delimiter, and the nested one. Every change to a box, the mode, the
 * prefix or the delimiter goes through UpdateDestSubFolders, which refreshes the preview and
 * enables OK only while at least one box is checked. OK checks that the parent folder exists,
 * writes it to the caller and appends the built lines. DistributeWithDialog wraps all this, taking
 * the folder from Settings.LastDestPath and storing it back there.
 */
#include "ui/dialogs/CM2SubFolders.h"

#include "foundation/LibGenPaths.h"
#include "foundation/widgets/LabeledEdit.h"
#include "platform/FileFacts.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "ui/dialogs/CM2SubFoldersPictures.h"
#include "ui/look/FileDialogRunner.h"
#include "ui/dialogs/SmallDialog.h"
#include "ui/look/BbcodeMarkup.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/Tip.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The form's design, in pixels at 96 dots per inch.
constexpr int kClientWidth = 744;
constexpr int kClientHeight = 422;
constexpr int kTopHeight = 353;
constexpr int kBoxTop = 10;
// This is both a box's row height in the list and the scroll bar's single step, so one step moves
// exactly one box.
constexpr int kBoxStep = 24;
constexpr int kBoxLeft = 16;
constexpr int kLabelHeight = 18;
// The step numbers' column, left of the controls they mark, which start at 30.
constexpr int kStepsWidth = 28;
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int32_t kHelpPicture = 10;
constexpr int32_t kOneFolderColour = 0x98B50F;
constexpr int32_t kNestedColour = 0x0FB584;

TCM2SubFoldersExecHook gExecHook;

// A labelled edit whose edit keeps the designed place, its label above it.
TLabeledEdit* makeLabeledEdit(QWidget* parent, const char* name, const QRect& edit)
{
    auto* labeled = new TLabeledEdit(parent);
    labeled->setObjectName(QLatin1String(name));
    labeled->setGeometry(edit.x(), edit.y() - kLabelHeight, edit.width(), edit.height() + kLabelHeight);
    return labeled;
}

// A picture lies under the controls whatever the order they are made in: the
// mode's illustration spans the browse button's place, which must still
// take its clicks.
QLabel* makePicture(QWidget* parent, const char* name, const QRect& place, const QPixmap& picture)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setPixmap(picture);
    label->lower();
    return label;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QPoint& at, int pixelSize = 0)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    if (pixelSize > 0) {
        QFont font = label->font();
        font.setPixelSize(pixelSize);
        label->setFont(font);
    }
    return label;
}

// A relative path is refused before any file access; otherwise readFileFacts must succeed (result
// 0) and report a directory.
bool isExistingFolder(const QString& path)
{
    platform::FileFacts facts;
    return path.startsWith(u'/') && platform::readFileFacts(path, facts, true) == 0 && facts.isDirectory;
}

} // namespace

TfCM2SubFolders::TfCM2SubFolders(QWidget* owner, uint8_t copy, QString* destination, QStringList* lines,
                                 const TDistributionRequest& request)
    // A dialog frame with a title and no close box.
    : TSmallDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_request(request)
    , m_lines(lines)
    , m_destination(destination)
    , m_parentText(destination != nullptr ? *destination : QString())
    , m_copy(copy)
{
    setObjectName(QStringLiteral("fCM2SubFolders"));
    setFixedSize(kClientWidth, kClientHeight);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setGeometry(0, 0, kClientWidth, kTopHeight);
    bCancel = MakeDialogButton(this, "bCancel", {422, 371, 105, 33});
    // Cancel, not OK, is the default button, so Enter cancels unless another button has focus.
    bCancel->setDefault(true);
    bOk = MakeDialogButton(this, "bOk", {215, 371, 105, 33});
    leParentPath = makeLabeledEdit(pTop, "leParentPath", {32, 188, 302, 23});
    bPath = MakeDialogButton(pTop, "bPath", {341, 188, 25, 25});
    bPath->setText(QStringLiteral("..."));
    im1SubFolderMode = makePicture(pTop, "im1SubFolderMode", {340, 20, 340, 320}, OneSubFolderPicture(340, 320));
    sbCriteria = new QScrollArea(pTop);
    sbCriteria->setObjectName(QStringLiteral("sbCriteria"));
    sbCriteria->setGeometry(32, 30, 302, 112);
    sbCriteria->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbCriteria->verticalScrollBar()->setSingleStep(kBoxStep);
    // The filter on the viewport catches wheel events before the scroll area scrolls by its own
    // amount; see eventFilter.
    sbCriteria->viewport()->installEventFilter(this);
    // It is made without a parent; setWidget hands it to the scroll area, which then owns it.
    m_criteriaArea = new QWidget;
    m_criteriaArea->setObjectName(QStringLiteral("sbCriteriaArea"));
    sbCriteria->setWidget(m_criteriaArea);
    lCriteria = makeLabel(pTop, "lCriteria", {32, 12});
    lePrefix = makeLabeledEdit(pTop, "lePrefix", {32, 274, 97, 23});
    leDelimiter = makeLabeledEdit(pTop, "leDelimiter", {148, 274, 97, 23});
    // Two characters may be typed; a longer stored text stays as it is.
    static const QRegularExpression twoAtMost(QStringLiteral("[\\s\\S]{0,2}"));
    leDelimiter->Edit()->setValidator(new QRegularExpressionValidator(twoAtMost, leDelimiter));
    imNSubFoldersMode =
        makePicture(pTop, "imNSubFoldersMode", {680, 20, 52, 320}, NestedSubFoldersPicture(52, 320));
    // It stays hidden until nested mode is chosen; SetMode shows it.
    imNSubFoldersMode->hide();
    lDestSubFolders = new QLabel(pTop);
    lDestSubFolders->setObjectName(QStringLiteral("lDestSubFolders"));
    // The designed label grows to the left from its right edge.
    lDestSubFolders->setGeometry(370, 312, 615 - 370, 17);
    lDestSubFolders->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rb1SubFolderMode = new QRadioButton(pTop);
    rb1SubFolderMode->setObjectName(QStringLiteral("rb1SubFolderMode"));
    rb1SubFolderMode->setGeometry(30, 232, 118, 17);
    // Single-level mode is the starting state; SetMode is not called here, so the prefix and
    // delimiter start enabled.
    rb1SubFolderMode->setChecked(true);
    rbNSubFoldersMode = new QRadioButton(pTop);
    rbNSubFoldersMode->setObjectName(QStringLiteral("rbNSubFoldersMode"));
    rbNSubFoldersMode->setGeometry(148, 232, 215, 17);
    lRightClick2ChangeOrder = makeLabel(pTop, "lRightClick2ChangeOrder", {40, 142}, 11);
    lArrowUpDown = makeLabel(pTop, "lArrowUpDown", {30, 136}, 19);
    lArrowUpDown->resize(10, 25);
    bHelp = MakeDialogButton(this, "bHelp", {710, 376, 24, 24});
    bHelp->setText(QStringLiteral("?"));
    im123 = makePicture(pTop, "im123", {0, 12, kStepsWidth, 300}, SubFolderStepsPicture(kStepsWidth, 300));

    pmCriteria = new QMenu(this);
    pmCriteria->setObjectName(QStringLiteral("pmCriteria"));
    miUp = pmCriteria->addAction(QString());
    miUp->setObjectName(QStringLiteral("miUp"));
    miDown = pmCriteria->addAction(QString());
    miDown->setObjectName(QStringLiteral("miDown"));
    miSeparator0 = pmCriteria->addSeparator();
    miSeparator0->setObjectName(QStringLiteral("miSeparator0"));
    miSelectAll = pmCriteria->addAction(QString());
    miSelectAll->setObjectName(QStringLiteral("miSelectAll"));
    miUnselectAll = pmCriteria->addAction(QString());
    miUnselectAll->setObjectName(QStringLiteral("miUnselectAll"));
    // When the menu is opened from the scroll area rather than from a box, PreparePopup finds no
    // box and hides the move items.
    sbCriteria->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sbCriteria, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PreparePopup(sbCriteria);
        pmCriteria->popup(sbCriteria->mapToGlobal(at));
    });

    connect(bOk, &QPushButton::clicked, this, &TfCM2SubFolders::bOkClick);
    connect(bCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    connect(bPath, &QPushButton::clicked, this, &TfCM2SubFolders::bPathClick);
    connect(bHelp, &QPushButton::clicked, this, &TfCM2SubFolders::bHelpClick);
    connect(lePrefix, &TLabeledEdit::textChanged, this, &TfCM2SubFolders::lePrefixChange);
    connect(leDelimiter, &TLabeledEdit::textChanged, this, &TfCM2SubFolders::leDelimiterChange);
    connect(rb1SubFolderMode, &QRadioButton::clicked, this, [this] { SetMode(false); });
    connect(rbNSubFoldersMode, &QRadioButton::clicked, this, [this] { SetMode(true); });
    connect(miUp, &QAction::triggered, this, &TfCM2SubFolders::miUpClick);
    connect(miDown, &QAction::triggered, this, &TfCM2SubFolders::miDownClick);
    connect(miSelectAll, &QAction::triggered, this, [this] {
        for (QCheckBox* box : m_criteria)
            box->setChecked(true);
    });
    connect(miUnselectAll, &QAction::triggered, this, [this] {
        for (QCheckBox* box : m_criteria)
            box->setChecked(false);
    });

    leParentPath->setText(m_parentText.Shown());
    BuildCriteriaList();
    // Nested mode is offered only when the list holds two or more boxes; the list's size is final
    // here, since no box is added later.
    rbNSubFoldersMode->setEnabled(m_criteria.size() > 1);
    // SetTexts comes last because setting the prefix and delimiter runs their change handlers,
    // which store the settings and rebuild the preview from the boxes just built.
    SetTexts();
}

void TfCM2SubFolders::BuildCriteriaList()
{
    // Without criteria in the request, the list holds only the group id box, checked.
    if (m_request.Criteria == nullptr) {
        AddCriterion(sfGroupId, true);
        return;
    }
    // Only sfGroupId starts checked, so OK starts enabled only when that criterion is offered.
    for (eSubFolderCriterion criterion : OfferedSubFolderCriteria(*m_request.Criteria))
        AddCriterion(criterion, criterion == sfGroupId);
}

void TfCM2SubFolders::AddCriterion(eSubFolderCriterion criterion, bool checked)
{
    auto* box = new QCheckBox(m_criteriaArea);
    // Tag holds the criterion, which BuildSubFolderNames reads back, so a box's place in the list,
    // not its name, decides the order.
    box->setObjectName(QStringLiteral("cbCriterion%1").arg(int(criterion)));
    box->setProperty("Tag", int(criterion));
    // Boxes stack by list index, so the third box (index 2) sits at 10 + 24 × 2 = 58; the width,
    // 302 − 16 − 24 = 262, leaves room for the scroll bar.
    box->setGeometry(kBoxLeft, kBoxTop + kBoxStep * int(m_criteria.size()), sbCriteria->width() - kBoxLeft - 24, 20);
    box->setText(SubFolderCriterionCaption(criterion));
    box->setChecked(checked);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QCheckBox::toggled, this, &TfCM2SubFolders::UpdateDestSubFolders);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) {
        PreparePopup(box);
        pmCriteria->popup(box->mapToGlobal(at));
    });
    m_criteria.push_back(box);
    // The area grows with each box: with five boxes it is 10 + 24 × 5 + 4 = 134 pixels high,
    // taller than the 112-pixel scroll area, so the list scrolls.
    m_criteriaArea->resize(sbCriteria->viewport()->width(), kBoxTop + kBoxStep * int(m_criteria.size()) + 4);
}

void TfCM2SubFolders::SetTexts()
{
    const QString colon = GetLangText(213);
    const QString title = GetLangText(m_copy != 0 ? 11231 : 11230);
    lCriteria->setText(GetLangText(10507) + colon);
    lCriteria->adjustSize();
    setWindowTitle(title);
    leParentPath->EditLabel()->setText(title + colon);
    lePrefix->EditLabel()->setText(GetLangText(16001) + colon);
    leDelimiter->EditLabel()->setText(GetLangText(16120) + colon);
    lRightClick2ChangeOrder->setText(u'(' + GetLangText(16130) + u')');
    lRightClick2ChangeOrder->adjustSize();
    lArrowUpDown->setText(QStringLiteral("\u2B0D"));
    rb1SubFolderMode->setText(GetLangText(16122));
    rbNSubFoldersMode->setText(GetLangText(16123));
    // These two assignments pass through lePrefixChange and leDelimiterChange, so a stored
    // delimiter that holds a forbidden character is stripped and saved back.
    lePrefix->setText(Settings.SubFolderPrefix.get());
    leDelimiter->setText(Settings.SubFolderDelimiter.get());
    bOk->setText(GetLangText(123));
    bCancel->setText(GetLangText(124));
    miSelectAll->setText(GetLangText(11221));
    miUnselectAll->setText(GetLangText(11225));
    miUp->setText(QStringLiteral("\u2191"));
    miDown->setText(QStringLiteral("\u2193"));

    ApplySmallDialogLook(this, pTop, QStringLiteral("(Segoe UI, 9, 0x00, 0x000000)"));
    UpdateDestSubFolders();
}

TSubFolderNaming TfCM2SubFolders::Naming() const
{
    // The controls are read on every call, so the preview and the built lines always use the same
    // mode, prefix and delimiter.
    return SubFolderNaming(rbNSubFoldersMode->isChecked(), lePrefix->text(), leDelimiter->text());
}

void TfCM2SubFolders::UpdateDestSubFolders()
{
    QStringList captions;
    // Captions are taken in the list's current order, which Up and Down change, so the preview
    // follows the order the lines will use.
    for (const QCheckBox* box : m_criteria)
        if (box->isChecked())
            captions << box->text();
    bOk->setEnabled(!captions.isEmpty());
    lDestSubFolders->setText(SubFolderPreview(captions, Naming()));
}

void TfCM2SubFolders::lePrefixChange(const QString& text)
{
    // The prefix is saved with each keystroke, so it is kept even when the dialog is cancelled.
    Settings.SubFolderPrefix.set(text);
    UpdateDestSubFolders();
}

void TfCM2SubFolders::leDelimiterChange(const QString& text)
{
    // Nothing is stored or previewed until the text is free of forbidden characters.
    const int forbidden = FindForbiddenChar(text);
    if (forbidden >= 0) {
        // The assignment comes back here until no forbidden character is left.
        leDelimiter->setText(QString(text).remove(forbidden, 1));
        return;
    }
    Settings.SubFolderDelimiter.set(text);
    UpdateDestSubFolders();
}

void TfCM2SubFolders::SetMode(bool nested)
{
    // The prefix and delimiter apply only to single-level naming, so they are locked while
    // nesting; their texts are kept for a switch back.
    lePrefix->setEnabled(!nested);
    leDelimiter->setEnabled(!nested);
    imNSubFoldersMode->setVisible(nested);
    UpdateDestSubFolders();
}

int TfCM2SubFolders::PopupPosition() const
{
    // This finds the box the menu was opened on; it returns -1 when the menu came from the scroll
    // area itself.
    for (size_t i = 0; i < m_criteria.size(); ++i)
        if (m_criteria[i] == m_popupComponent)
            return int(i);
    return -1;
}

int TfCM2SubFolders::NearestChecked(int from, int step) const
{
    // The scan starts at `from` itself and moves by `step` (-1 up, +1 down); it returns -1 when no
    // checked box lies that way or `from` is off the list.
    for (int i = from; i >= 0 && i < int(m_criteria.size()); i += step)
        if (m_criteria[size_t(i)]->isChecked())
            return i;
    return -1;
}

void TfCM2SubFolders::PreparePopup(QWidget* component)
{
    m_popupComponent = component;
    const int position = PopupPosition();
    const bool onBox = position >= 0;
    miUp->setVisible(onBox);
    miDown->setVisible(onBox);
    miSeparator0->setVisible(onBox);
    if (!onBox)
        return;
    const bool checked = m_criteria[size_t(position)]->isChecked();
    // A move only swaps checked boxes and jumps over unchecked ones, so an unchecked box, or a
    // checked box with no checked box above it, gets Up disabled.
    miUp->setEnabled(checked && NearestChecked(position - 1, -1) >= 0);
    miDown->setEnabled(checked && NearestChecked(position + 1, 1) >= 0);
}

void TfCM2SubFolders::miUpClick()
{
    const int position = PopupPosition();
    // The top box has nothing above it, and -1 (a menu opened from the scroll area) also ends
    // here.
    if (position <= 0)
        return;
    // With A (checked), B and C (checked), Up on C swaps it with A, giving C, B, A, while B keeps
    // its place.
    const int other = NearestChecked(position - 1, -1);
    if (other >= 0)
        SwapCriteria(size_t(position), size_t(other));
}

void TfCM2SubFolders::miDownClick()
{
    const int position = PopupPosition();
    if (position < 0)
        return;
    const int other = NearestChecked(position + 1, 1);
    if (other >= 0)
        SwapCriteria(size_t(position), size_t(other));
}

void TfCM2SubFolders::SwapCriteria(size_t first, size_t second)
{
    QCheckBox* a = m_criteria[first];
    QCheckBox* b = m_criteria[second];
    std::swap(m_criteria[first], m_criteria[second]);
    // Only the vertical places are exchanged, matching the exchanged list entries, so the list
    // order and the on-screen order stay the same.
    const int top = a->y();
    a->move(a->x(), b->y());
    b->move(b->x(), top);
    // Tab order is rebuilt for the whole list, so Tab walks the boxes from top to bottom after the
    // swap.
    for (size_t i = 1; i < m_criteria.size(); ++i)
        QWidget::setTabOrder(m_criteria[i - 1], m_criteria[i]);
    UpdateDestSubFolders();
}

bool TfCM2SubFolders::eventFilter(QObject* watched, QEvent* event)
{
    // One line of the list per notch of the wheel.
    if (watched == sbCriteria->viewport() && event->type() == QEvent::Wheel) {
        // Each wheel event moves one step of 24 pixels, whatever its size; an event with no
        // vertical delta is swallowed without scrolling.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
            sbCriteria->verticalScrollBar()->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                     : QAbstractSlider::SliderSingleStepSub);
        // Returning true keeps the scroll area from also scrolling by the event's own amount.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfCM2SubFolders::BuildSubFolderNames()
{
    const QString parent = m_parentText.PathOf(leParentPath->text());
    // The dialog stays open after the message, because false keeps bOkClick from calling done.
    if (!isExistingFolder(parent)) {
        ShowMsgDlg(GetMessageText(10870), mkError);
        return false;
    }
    // Only a folder that passed the check reaches the caller; on failure, both the destination and
    // the lines stay untouched.
    if (m_destination != nullptr)
        *m_destination = parent;
    // The checked criteria are collected in list order, each recovered from its Tag, so the lines
    // follow the order the preview shows.
    std::vector<eSubFolderCriterion> checked;
    for (const QCheckBox* box : m_criteria)
        if (box->isChecked())
            checked.push_back(eSubFolderCriterion(box->property("Tag").toInt()));
    TSubFolderContext context;
    context.CodecByFamily = m_request.CodecByFamily;
    // The first character of the default locale's decimal separator is passed to the line builder.
    context.DecimalPoint = QLocale().decimalPoint().front();
    if (m_lines != nullptr)
        m_lines->append(BuildSubFolderLines(m_request.Groups, checked, Naming(), context));
    return true;
}

void TfCM2SubFolders::bOkClick()
{
    if (BuildSubFolderNames())
        done(kModalOk);
}

void TfCM2SubFolders::bPathClick()
{
    QFileDialog picker(this);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    picker.setOption(QFileDialog::DontConfirmOverwrite);
    // The folder of the last confirmation, whatever the edit holds now.
    picker.setDirectory(m_destination != nullptr ? *m_destination : QString());
    // Only the first chosen name goes into the edit; an empty result leaves the edit as it was.
    if (const QStringList chosen = ChooseKeptNames(picker); !chosen.isEmpty())
        leParentPath->setText(chosen.first());
}

void TfCM2SubFolders::bHelpClick()
{
    const QString one = GetLangText(16122);
    const QString nested = GetLangText(16123);
    // The help text uses tabs and CR LF breaks. Its third step names both modes in their colours,
    // and each mode's explanation below it repeats that colour, with the mode name in bold.
    QString text = u'\t' + GetLangText(16150) + QStringLiteral("\r\n") + GetLangText(16151);
    text += QStringLiteral("\r\n\r\n\r\n1) ") + GetLangText(16160);
    text += QStringLiteral("\r\n\r\n2) ") + GetLangText(16161);
    text += QStringLiteral("\r\n\r\n3) ") + BBCodeColor(one, kOneFolderColour) + QStringLiteral(" / ")
            + BBCodeColor(nested, kNestedColour) + GetLangText(213);
    text += QStringLiteral("\r\n")
            + BBCodeColor(QStringLiteral("\t\u29BF ") + GetLangText1(16162, BBCodeBold(one)), kOneFolderColour);
    text += QStringLiteral("\r\n")
            + BBCodeColor(QStringLiteral("\t\u29BF ") + GetLangText1(16163, BBCodeBold(nested)), kNestedColour);
    ShowHelpBox(text, kHelpPicture);
}

int32_t ExecuteCM2SubFolders(const TDistributionRequest& request, QStringList& lines, QString& destination,
                             uint8_t copy)
{
    // The request's owner is replaced by its top-level window, so the dialog's parent is always a
    // window; with no owner, the active window is used.
    QWidget* owner = request.Owner != nullptr ? request.Owner->window() : QApplication::activeWindow();
    TfCM2SubFolders dialog(owner, copy, &destination, &lines, request);
    if (gExecHook)
        if (const int32_t result = gExecHook(dialog))
            return result;
    return dialog.exec();
}

bool DistributeWithDialog(const TDistributionRequest& request, QStringList& lines, QString& destFolder)
{
    // The last confirmed folder seeds the dialog and is stored back only on OK; any other result
    // leaves both the setting and destFolder untouched.
    QString destination = Settings.LastDestPath.get();
    if (ExecuteCM2SubFolders(request, lines, destination, request.Copy) != kModalOk)
        return false;
    Settings.LastDestPath.set(destination);
    destFolder = destination;
    return true;
}

void SetCM2SubFoldersExecHook(TCM2SubFoldersExecHook hook)
{
    gExecHook = std::move(hook);
}
