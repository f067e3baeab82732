#include "ui/look/Tip.h"

#include "foundation/Logs.h"
#include "foundation/widgets/LibGenControls.h"
#include "settings/Lang.h"
#include "ui/look/Bbcode2richedit.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeImageList.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/TipLayout.h"
#include "ui/look/TipLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>

#include <cstdio>

namespace {

TTipExecHook gExecHook;

// The pictures of tips and help boxes, by the index the callers pass.
const TThemeImageList& tipPictures()
{
    static const TThemeImageList pictures = [] {
        TThemeImageList list(TTipDesign::PictureSize, TTipDesign::PictureSize);
        list.AddStrip(QImage(QStringLiteral(":/look/ilTip.png")));
        return list;
    }();
    return pictures;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QString firstLine(const QString& text)
{
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return QString();
}

void logUnattended(const QString& text)
{
    const QString line = QStringLiteral("Unattended run, no tip shown: %1").arg(firstLine(text));
    if (gLogs.load(std::memory_order_acquire))
        ZT_LOG(line, LOG_INFO, QString(), -1);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

void runTip(TfTip& tip)
{
    if (gExecHook) {
        tip.show();
        gExecHook(tip);
        if (tip.isVisible())
            tip.done(QDialog::Accepted);
        return;
    }
    tip.exec();
}

} // namespace

TfTip::TfTip(QWidget* owner, int32_t picture, QAbstractButton* showHints, std::atomic<int32_t>* counter,
             const QString& text)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , TipCounter(counter)
    , HintOption(showHints)
    , TipText(text)
{
    setObjectName(QStringLiteral("fTip"));
    setModal(true);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedSize(TTipDesign::FormWidth, TTipDesign::FormHeight);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setGeometry(0, 0, TTipDesign::FormWidth, TTipDesign::TopHeight);
    QFont topFont(QStringLiteral("Tahoma"));
    topFont.setPixelSize(12);
    pTop->setFont(topFont);

    imTip = new QLabel(pTop);
    imTip->setObjectName(QStringLiteral("imTip"));
    imTip->setGeometry(TTipDesign::PictureLeft, TTipDesign::PictureTop, TTipDesign::PictureSize,
                       TTipDesign::PictureSize);
    imTip->setAlignment(Qt::AlignCenter);
    imTip->hide();

    reMsg = new QTextBrowser(pTop);
    reMsg->setObjectName(QStringLiteral("reMsg"));
    reMsg->setGeometry(TTipDesign::TextLeft, TTipDesign::TextTop, TTipDesign::TextWidth, TTipDesign::TextHeight);
    reMsg->setReadOnly(true);
    reMsg->setFrameShape(QFrame::NoFrame);
    reMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reMsg->setLineWrapMode(QTextEdit::WidgetWidth);
    reMsg->setOpenLinks(false);
    reMsg->setOpenExternalLinks(false);
    reMsg->setFocusPolicy(Qt::NoFocus);
    reMsg->setContextMenuPolicy(Qt::NoContextMenu);
    QFont textFont(QStringLiteral("Tahoma"));
    textFont.setPixelSize(13);
    reMsg->setFont(textFont);
    // Transparent: the panel's colour shows through.
    QPalette textPalette = reMsg->palette();
    textPalette.setColor(QPalette::Base, Qt::transparent);
    textPalette.setColor(QPalette::Text, QApplication::palette().color(QPalette::WindowText));
    reMsg->setPalette(textPalette);
    reMsg->viewport()->setAutoFillBackground(false);
    reMsg->installEventFilter(this);
    reMsg->viewport()->installEventFilter(this);
    connect(reMsg, &QTextBrowser::anchorClicked, this, [](const QUrl& link) { OpenTipLink(link); });

    bOk = new QPushButton(this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    connect(bOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    cbDoNotShowThisTipAgain = new QCheckBox(this);
    cbDoNotShowThisTipAgain->setObjectName(QStringLiteral("cbDoNotShowThisTipAgain"));
    cbShowDoNotShowAnyHintAgain = new QCheckBox(this);
    cbShowDoNotShowAnyHintAgain->setObjectName(QStringLiteral("cbShowDoNotShowAnyHintAgain"));
    // A lamp that marks the window as a tip: a picture, which no click
    // reaches, drawn so that it does not pass for a help button.
    imIconTip = new QLabel(this);
    imIconTip->setObjectName(QStringLiteral("imIconTip"));
    imIconTip->setPixmap(QPixmap(QStringLiteral(":/look/imIconTip.png")));
    PlaceLowerPart();

    ApplyTheme();

    if (picture != -1) {
        imTip->setPixmap(QPixmap::fromImage(tipPictures().Image(picture)));
        imTip->setVisible(true);
    }
    cbDoNotShowThisTipAgain->setVisible(TipCounter != nullptr);
    cbShowDoNotShowAnyHintAgain->setVisible(HintOption != nullptr);

    setWindowTitle(GetLangText(105));
    cbDoNotShowThisTipAgain->setText(GetLangText(11906));
    cbShowDoNotShowAnyHintAgain->setText(GetLangText(11908));
    bOk->setText(GetLangText(123));
}

void TfTip::ApplyTheme()
{
    const TThemeValues& theme = ThemeValues();
    if (theme.DefaultFont.Name.isEmpty()) {
        ThemeFont(this, ParseFontSpec(QStringLiteral("(Arial, 9, 0x00, 0x000000)")), tfAll, 1.0f);
        setTextColour(pTop, Qt::black);
        setTextColour(this, Qt::black);
        SetBackgroundColour(pTop, QColor(0xE3, 0xF9, 0xFE));
        SetBackgroundColour(this, QColor(0x18, 0xB5, 0xD6));
    } else {
        ThemeFont(this, theme.DefaultFont, tfAll, 1.0f);
        setTextColour(pTop, ToQColor(theme.ColorMsgBoxTopFont));
        SetBackgroundColour(pTop, ToQColor(theme.ColorMsgBoxTopBack));
        setTextColour(this, ToQColor(theme.ColorMsgBoxBottomFont));
        SetBackgroundColour(this, ToQColor(theme.ColorMsgBoxBottomBack));
    }
    // The panel and the text keep their own faces; the form's font reaches
    // only the lower part.
    QFont topFont(QStringLiteral("Tahoma"));
    topFont.setPixelSize(12);
    pTop->setFont(topFont);
}

void TfTip::PlaceLowerPart()
{
    // Anchored to the bottom: the lower part keeps its distance from it.
    const int32_t shift = height() - TTipDesign::FormHeight;
    bOk->setGeometry(TTipDesign::OkLeft, TTipDesign::OkTop + shift, TTipDesign::OkWidth, TTipDesign::OkHeight);
    cbDoNotShowThisTipAgain->setGeometry(TTipDesign::CheckLeft, TTipDesign::CheckTop1 + shift,
                                         TTipDesign::CheckWidth, TTipDesign::CheckHeight);
    cbShowDoNotShowAnyHintAgain->setGeometry(TTipDesign::CheckLeft, TTipDesign::CheckTop2 + shift,
                                             TTipDesign::CheckWidth, TTipDesign::CheckHeight);
    imIconTip->setGeometry(TTipDesign::IconLeft + width() - TTipDesign::FormWidth, TTipDesign::IconTop + shift,
                           TTipDesign::IconSize, TTipDesign::IconSize);
}

// A text taller than the screen allows scrolls in the room left, so that
// the window and its OK button stay on the screen.
void TfTip::fitTextToScreen()
{
    const QScreen* where = screen();
    if (!where)
        return;
    const int32_t room = TipTextRoom(where->availableGeometry().height());
    if (room <= 0 || reMsg->height() <= room)
        return;
    reMsg->resize(reMsg->width(), room);
    reMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TfTip::FormShow()
{
    reMsg->resize(TipTextWidth(width(), !imTip->isHidden(), imTip->x()), reMsg->height());
    reMsg->clear();
    TBBCode2RichEdit render(reMsg);
    render.SetTabStops(10);
    render.Render(TipText, true);
    render.FitHeight();
    fitTextToScreen();
    reMsg->moveCursor(QTextCursor::Start);

    const TTipPlacement place = PlaceTip(width(), height(), pTop->height(), reMsg->x(), reMsg->width(),
                                         reMsg->height(), imTip->width());
    setFixedSize(width(), place.FormHeight);
    pTop->resize(width(), place.TopHeight);
    reMsg->move(reMsg->x(), place.TextTop);
    imTip->move(place.PictureLeft, place.PictureTop);
    PlaceLowerPart();
}

void TfTip::showEvent(QShowEvent* event)
{
    if (!m_arranged) {
        m_arranged = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

bool TfTip::eventFilter(QObject* watched, QEvent* event)
{
    // The text never keeps the focus, so it shows no caret.
    if (event->type() == QEvent::FocusIn && (watched == reMsg || watched == reMsg->viewport())) {
        reMsg->clearFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfTip::done(int result)
{
    // Every way of closing comes here: OK, Enter, Escape and the close box.
    if (!m_closed) {
        m_closed = true;
        if (TipCounter && cbDoNotShowThisTipAgain->isChecked())
            TipCounter->store(-1);
        if (HintOption)
            HintOption->setChecked(!cbShowDoNotShowAnyHintAgain->isChecked());
    }
    QDialog::done(result);
}

void ShowTip(const QString& text, std::atomic<int32_t>* counter, QAbstractButton* showHints, int32_t picture)
{
    if (MsgDlgUnattended()) {
        logUnattended(text);
        return;
    }
    TfTip tip(QApplication::activeWindow(), picture, showHints, counter, text);
    runTip(tip);
}

void ShowHelpBox(const QString& text, int32_t picture, const QString& title)
{
    if (MsgDlgUnattended()) {
        logUnattended(text);
        return;
    }
    TfTip tip(QApplication::activeWindow(), picture, nullptr, nullptr, text);
    if (!title.isEmpty())
        tip.setWindowTitle(title);
    runTip(tip);
}

void SetTipExecHook(TTipExecHook hook)
{
    gExecHook = std::move(hook);
}
