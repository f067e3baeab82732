/*
 * Builds and runs the message dialog. The TfMsgDlg constructor fixes font, colours and a size
 * grown to the wrapped text, then SetKindAndButtons sets caption, icon and the visible buttons
 * with their places and default. An optional caller combo adds a "question always" choice: the
 * dialog mirrors it, and done writes it back when the answer is one to remember. ShowMsgDlg first
 * tries the combo's remembered answer, then replaces blank text, then either answers unattended by
 * logging or runs the dialog through the exec hook or exec. ConfirmOverwrite asks only when the
 * file exists.
 */
#include "ui/look/MsgDlg.h"

#include "foundation/Logs.h"
#include "foundation/widgets/LibGenControls.h"
#include "platform/OwnFiles.h"
#include "settings/Lang.h"
#include "ui/look/DesktopPictures.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVariant>

#include <cstdio>

namespace {

// While set, no dialog is created. Each question is answered with its default button and written
// to the log or stderr.
bool gUnattended = false;
// Lets tests answer a dialog. An answer of mrNone means the dialog is shown as usual.
TMsgDlgExecHook gExecHook;

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

int32_t ComboTag(const QComboBox* combo)
{
    // The caller combo carries its question kind in a "Tag" property. A null combo or a missing
    // property gives 0.
    return combo ? combo->property("Tag").toInt() : 0;
}

// The whole layout is computed here once. The size is fixed, so the dialog never relays itself
// afterwards.
TfMsgDlg::TfMsgDlg(QWidget* owner, QComboBox* caller, int32_t width, int32_t buttons, int32_t kind,
                   const QString& text)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , cbCaller(caller)
{
    setObjectName(QStringLiteral("fMsgDlg"));
    setModal(true);
    QFont designFont(QStringLiteral("Tahoma"));
    designFont.setPixelSize(11);
    setFont(designFont);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    imIcon = new QLabel(pTop);
    imIcon->setObjectName(QStringLiteral("imIcon"));
    lMessage = new QLabel(pTop);
    lMessage->setObjectName(QStringLiteral("lMessage"));
    lMessage->setWordWrap(true);
    lMessage->setTextFormat(Qt::PlainText);
    lMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Every button starts hidden and not auto-default. SetKindAndButtons reads the "ModalResult"
    // property back to caption each button and shows only the set's buttons. A click ends the
    // dialog through done, so the combo writeback applies.
    auto makeButton = [this](const char* name, int32_t result) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setProperty("ModalResult", result);
        button->setAutoDefault(false);
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        return button;
    };
    bOk = makeButton("bOk", mrOk);
    bYes = makeButton("bYes", mrYes);
    bNo = makeButton("bNo", mrNo);
    bCancel = makeButton("bCancel", mrCancel);
    bRetry = makeButton("bRetry", mrRetry);
    bIgnore = makeButton("bIgnore", mrIgnore);
    cbQuestionAlways = new QComboBox(this);
    cbQuestionAlways->setObjectName(QStringLiteral("cbQuestionAlways"));
    cbQuestionAlways->hide();

    // Font: the theme's default font, or Arial 9 before a theme is loaded.
    const TThemeValues& theme = ThemeValues();
    // The theme font is used only when it has both a name and a size. Otherwise the fixed Arial 9
    // spec is used.
    const TThemeFont spec = !theme.DefaultFont.Name.isEmpty() && theme.DefaultFont.Size != 0
                                ? theme.DefaultFont
                                : ParseFontSpec(QStringLiteral("(Arial, 9, 0x00, 0x000000)"));
    ThemeFont(this, spec, tfAll, 1.0f);
    QFont comboFont = font();
    // The combo is one point smaller, never below 1. For example, 9 gives 8, and a pixel-sized
    // font whose pointSize is −1 gives 1.
    comboFont.setPointSize(std::max(1, font().pointSize() - 1));
    cbQuestionAlways->setFont(comboFont);

    // Colours: the theme's bands when they differ, else the system's.
    if (theme.ColorMsgBoxTopBack != theme.ColorMsgBoxBottomBack) {
        // The top band takes the theme's text colour. The lower part keeps the palette's text
        // colour.
        setTextColour(pTop, ToQColor(theme.ColorMsgBoxTopFont));
        SetBackgroundColour(pTop, ToQColor(theme.ColorMsgBoxTopBack));
        SetBackgroundColour(this, ToQColor(theme.ColorMsgBoxBottomBack));
    } else {
        const QPalette system = QApplication::palette();
        SetBackgroundColour(pTop, system.color(QPalette::Base));
        SetBackgroundColour(this, system.color(QPalette::Window));
        setTextColour(this, system.color(QPalette::WindowText));
        setTextColour(pTop, system.color(QPalette::WindowText));
    }

    // −1 asks for the designed width. Any other width is raised to at least twice the label's left
    // inset, so the label keeps some width.
    const int32_t formWidth = width == -1 ? kDesignedWidth : std::max(width, 2 * kLabelLeft);
    const int32_t bottomPart = kDesignedHeight - kTopHeight;
    const int32_t buttonOffset = kButtonTop - kTopHeight;

    // The label's height follows its wrapped text, measured in its font.
    lMessage->setText(text);
    const int32_t labelWidth = formWidth - kLabelLeft - kLabelRight;
    const QFontMetrics metrics(lMessage->font());
    // The text is laid out in a box taller than any message, so the returned height is the full
    // wrapped height.
    const int32_t labelHeight =
        metrics.boundingRect(QRect(0, 0, labelWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft, text).height();
    // The top band's height and the label's top come from the helpers given the label's height, so
    // a longer text grows the band and the form below it.
    const int32_t topHeight = TopPanelHeight(kTopHeight, kLabelTop, labelHeight, kIconTop, kIconSize);
    m_labelTopMargin = MessageTopMargin(kIconTop, kIconSize, labelHeight, kLabelTop);
    int32_t formHeight = bottomPart + topHeight;

    // With a caller combo, the form grows by one strip for a copy of it holding the same choice.
    if (cbCaller) {
        cbQuestionAlways->show();
        formHeight += kComboStrip;
        cbQuestionAlways->addItems(QuestionAlwaysItems(ComboTag(cbCaller)));
        cbQuestionAlways->setCurrentIndex(cbCaller->currentIndex());
        // Connected after the index is copied, so copying the caller's choice does not run the
        // handler.
        connect(cbQuestionAlways, &QComboBox::currentIndexChanged, this, &TfMsgDlg::cbQuestionAlwaysChange);
    }

    setFixedSize(formWidth, formHeight);
    pTop->setGeometry(0, 0, formWidth, topHeight);
    imIcon->setGeometry(kIconLeft, kIconTop, kIconSize, kIconSize);
    lMessage->setGeometry(kLabelLeft, m_labelTopMargin, labelWidth, labelHeight);
    // The combo is at least 167×19, at most the form's width less 4, and sits 2 pixels from the
    // left and bottom edges.
    const int32_t comboHeight = std::max(19, cbQuestionAlways->sizeHint().height());
    const int32_t comboWidth = std::max(167, cbQuestionAlways->sizeHint().width());
    cbQuestionAlways->setGeometry(2, formHeight - comboHeight - 2, std::min(comboWidth, formWidth - 4), comboHeight);
    // Only the row is set here. Each button's left comes later from PlaceButtons.
    for (QPushButton* button : {bOk, bYes, bNo, bCancel, bRetry, bIgnore})
        button->move(button->x(), topHeight + buttonOffset);

    SetKindAndButtons(kind, buttons);
}

QPushButton* TfMsgDlg::Button(int32_t result) const
{
    switch (result) {
    case mrOk:
        return bOk;
    case mrYes:
        return bYes;
    case mrNo:
        return bNo;
    case mrCancel:
        return bCancel;
    case mrRetry:
        return bRetry;
    case mrIgnore:
        return bIgnore;
    default:
        return nullptr;
    }
}

void TfMsgDlg::SetKindAndButtons(int32_t kind, int32_t buttons)
{
    const QString caption = MsgKindCaption(kind);
    // A kind with no caption leaves the default title and no icon.
    if (!caption.isEmpty()) {
        setWindowTitle(caption);
        imIcon->setPixmap(QPixmap::fromImage(MessagePicture(kind, QSize(kIconSize, kIconSize))));
    }
    // Captions first: a caption wider than the design widens its button.
    const QFontMetrics metrics(font());
    // All six buttons get captions and sizes, even the hidden ones. A width is 24 pixels over the
    // caption's advance, never below the designed button width.
    for (QPushButton* button : {bOk, bYes, bNo, bCancel, bRetry, bIgnore}) {
        const int32_t result = button->property("ModalResult").toInt();
        button->setText(MsgButtonCaption(result));
        button->resize(std::max(kButtonWidth, metrics.horizontalAdvance(button->text()) + 24),
                       std::max(kButtonHeight, metrics.height() + 12));
    }
    // −1 chooses the kind's usual buttons.
    const TMsgButtonSet set = ButtonSet(buttons == -1 ? DefaultButtonSet(kind) : buttons);
    QList<int32_t> widths;
    for (int32_t result : set.Buttons)
        widths.append(Button(result)->width());
    // PlaceButtons works from the dialog's fixed width and the widths of the buttons in the set,
    // in the set's order.
    const QList<int32_t> lefts = PlaceButtons(width(), widths, set.Gap);
    for (qsizetype i = 0; i < set.Buttons.size(); ++i) {
        QPushButton* button = Button(set.Buttons.at(i));
        button->move(lefts.at(i), button->y());
        button->show();
        // Only the set's default button becomes the Enter button and takes focus.
        if (set.Buttons.at(i) == set.Default) {
            button->setDefault(true);
            button->setFocus();
        }
    }
}

void TfMsgDlg::cbQuestionAlwaysChange(int index)
{
    // For an index the helper gives no answer for, the buttons keep their state.
    if (const std::optional<TYesNoEnabled> enabled = QuestionAlwaysButtons(ComboTag(cbCaller), index)) {
        bYes->setEnabled(enabled->Yes);
        bNo->setEnabled(enabled->No);
    }
}

void TfMsgDlg::done(int result)
{
    // The combo choice goes back to the caller only for answers RemembersAnswer accepts. Later
    // calls with that combo are then answered without a dialog.
    if (cbCaller && RemembersAnswer(result))
        cbCaller->setCurrentIndex(cbQuestionAlways->currentIndex());
    QDialog::done(result);
}

// The Cancel answer goes through done, so a remembered choice is handled as for a click.
void TfMsgDlg::reject()
{
    // Escape and closing the window answer Cancel.
    done(mrCancel);
}

int32_t UnattendedResult(int32_t kind, int32_t buttons)
{
    const TMsgButtonSet set = ButtonSet(buttons == -1 ? DefaultButtonSet(kind) : buttons);
    // A set with no buttons answers Cancel.
    return set.Buttons.isEmpty() ? int32_t(mrCancel) : set.Default;
}

void SetMsgDlgUnattended(bool unattended)
{
    gUnattended = unattended;
}

bool MsgDlgUnattended()
{
    return gUnattended;
}

void SetMsgDlgExecHook(TMsgDlgExecHook hook)
{
    gExecHook = std::move(hook);
}

namespace {

int32_t runDialog(TfMsgDlg& dialog)
{
    // When the hook answers, done still runs, so the caller combo is updated just as if the user
    // had clicked.
    if (gExecHook) {
        const int32_t result = gExecHook(dialog);
        if (result != mrNone) {
            dialog.done(result);
            return result;
        }
    }
    return dialog.exec();
}

int32_t answerUnattended(const QString& text, int32_t kind, int32_t buttons)
{
    const int32_t result = UnattendedResult(kind, buttons);
    // A kind without a caption is logged as "Message".
    QString kindName = MsgKindCaption(kind);
    if (kindName.isEmpty())
        kindName = QStringLiteral("Message");
    const QString line = QStringLiteral("Unattended run, no dialog shown (%1): %2").arg(kindName, text);
    // Errors and warnings keep their log level, and every other kind logs as info.
    const int32_t level = kind == mkError ? LOG_ERROR : kind == mkWarning ? LOG_WARNING : LOG_INFO;
    // Before logging is set up, the line goes to stderr, with CRLF pairs turned into single line
    // feeds.
    if (gLogs.load(std::memory_order_acquire))
        ZT_LOG(line, level, QStringLiteral("Answer: %1").arg(result), -1);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(QString(line).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    return result;
}

} // namespace

int32_t ShowMsgDlg(const QString& text, int32_t kind, int32_t buttons, int32_t width, QComboBox* cbCaller)
{
    // A remembered answer returns before any text check, dialog or log.
    if (cbCaller)
        if (const std::optional<int32_t> answer = RememberedAnswer(ComboTag(cbCaller), cbCaller->currentIndex()))
            return *answer;
    // Callers take their words from GetMessageText, which never gives blanks;
    // a body built some other way still shows at least what kind it is.
    QString body = text;
    // Whitespace-only text counts as blank. It is logged as an error and replaced by the kind's
    // caption.
    if (body.trimmed().isEmpty()) {
        ZT_LOG(QStringLiteral("A message without words was asked for."), LOG_ERROR, QString(), -1);
        body = MsgKindCaption(kind);
    }
    if (gUnattended)
        return answerUnattended(body, kind, buttons);
    // The dialog's parent is whatever window is active, possibly none.
    TfMsgDlg dialog(QApplication::activeWindow(), cbCaller, width, buttons, kind, body);
    return runDialog(dialog);
}

bool ConfirmOverwrite(const QString& fileName)
{
    // A file that does not exist needs no question, so the answer is yes at once.
    if (!platform::fileExists(fileName))
        return true;
    QString question = GetLangText1(12217, QStringLiteral("Zentrovo"));
    // Falls back to fixed English when the language text is empty.
    if (question.isEmpty())
        question = QStringLiteral("The file already exists. Do you want to replace it?");
    // Unattended, the answer is yes only if the confirmation's default button is Yes.
    if (gUnattended)
        return answerUnattended(question, mkConfirmation, -1) == mrYes;
    TfMsgDlg dialog(QApplication::activeWindow(), nullptr, -1, -1, mkConfirmation, question);
    return runDialog(dialog) == mrYes;
}
