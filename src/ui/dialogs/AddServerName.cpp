/*
 * Builds and runs a fixed-size modal dialog with one labelled edit and the Add and Cancel buttons.
 * Add stays disabled while the edit is empty; when pressed, it copies the text into the caller's
 * string and ends the dialog with 1. Cancel and the close box end it with 2, and Escape is
 * swallowed. ExecuteAddServerName makes the dialog over the active window and lets a hook set by
 * SetAddServerNameExecHook end it before exec runs.
 */
#include "ui/dialogs/AddServerName.h"

#include "foundation/widgets/LabeledEdit.h"
#include "settings/Lang.h"
#include "ui/dialogs/SmallDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The form's design, in pixels at 96 dots per inch.
constexpr int kClientWidth = 368;
constexpr int kClientHeight = 137;
constexpr int kTopHeight = 73;
// The dialog's result codes, which exec returns through done.
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

TAddServerNameExecHook gExecHook;

QPushButton* makeButton(QWidget* parent, const char* name, int x, int y)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, 104, 33);
    return button;
}

} // namespace

TfAddServerName::TfAddServerName(QWidget* owner, QString* name)
    // A dialog frame: a title and the close box, nothing to resize it by.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_name(name)
{
    setObjectName(QStringLiteral("fAddServerName"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setGeometry(0, 0, kClientWidth, kTopHeight);
    leServerName = new TLabeledEdit(pTop);
    leServerName->setObjectName(QStringLiteral("leServerName"));
    // The label sits above the edit, which keeps the designed place.
    leServerName->setGeometry(24, 27 - 16, 321, 21 + 16);
    bAdd = makeButton(this, "bAdd", 41, 88);
    bAdd->setProperty("ModalResult", kModalOk);
    bAdd->setDefault(true);
    bAdd->setEnabled(false);
    bCancel = makeButton(this, "bCancel", 224, 88);
    bCancel->setProperty("ModalResult", kModalCancel);
    // With auto-default off, Cancel does not take over Enter when it has focus, so Enter still
    // goes to Add.
    bCancel->setAutoDefault(false);

    connect(leServerName, &TLabeledEdit::textChanged, this, &TfAddServerName::leServerNameChange);
    connect(bAdd, &QPushButton::clicked, this, &TfAddServerName::bAddClick);
    connect(bCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });

    setWindowTitle(GetLangText(13700));
    leServerName->EditLabel()->setText(GetLangText(13708));
    bAdd->setText(GetLangText(13710));
    bCancel->setText(GetLangText(124));

    ApplySmallDialogLook(this, pTop, QStringLiteral("(Tahoma, 8, 0x00, 0x000000)"));
    leServerName->Edit()->setFocus();
}

void TfAddServerName::keyPressEvent(QKeyEvent* event)
{
    // QDialog would cancel on Escape; here no button answers to it. Enter
    // stays QDialog's: it presses Add only while Add is enabled.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfAddServerName::reject()
{
    // Calling done(2) rather than QDialog's own reject makes the close box return the same result
    // as Cancel, not 0.
    done(kModalCancel);
}

void TfAddServerName::leServerNameChange(const QString& text)
{
    bAdd->setEnabled(!text.isEmpty());
}

void TfAddServerName::bAddClick()
{
    // A null target is allowed: the dialog still ends with 1 but stores nothing.
    if (m_name)
        *m_name = leServerName->text();
    done(kModalOk);
}

int32_t ExecuteAddServerName(QString& name)
{
    TfAddServerName dialog(QApplication::activeWindow(), &name);
    // A hook that returns 0 lets the dialog run normally, so 0 can never be a hook's final result.
    if (gExecHook)
        if (const int32_t result = gExecHook(dialog))
            return result;
    return dialog.exec();
}

void SetAddServerNameExecHook(TAddServerNameExecHook hook)
{
    gExecHook = std::move(hook);
}
