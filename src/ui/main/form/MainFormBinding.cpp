#include "ui/main/form/MainFormBinding.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/Shape.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "ui/main/Main.h"
#include "ui/main/form/MainHandlerTable.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>

#include <map>

namespace {

// Calls the bound handlers of one control's plain events; it never takes an
// event away from the control.
class TEventBinder : public QObject {
public:
    TEventBinder(TfMain& form, QObject* control)
        : QObject(control)
        , m_form(&form)
        , m_control(control)
    {
    }

    void Add(QEvent::Type type, TMainHandler handler) { m_handlers[type] = handler; }

    bool eventFilter(QObject*, QEvent* event) override
    {
        QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A click is a left release over the control.
            if (mouse->button() == Qt::LeftButton)
                invoke(kClickEvent);
        }
        invoke(type);
        return false;
    }

    // Not a Qt event: the click made of a left release.
    static constexpr QEvent::Type kClickEvent = QEvent::Type(QEvent::User + 501);

private:
    void invoke(QEvent::Type type)
    {
        const auto found = m_handlers.find(type);
        if (found != m_handlers.end() && m_form)
            found->second(*m_form, m_control);
    }

    QPointer<TfMain> m_form;
    QObject* m_control;
    std::map<QEvent::Type, TMainHandler> m_handlers;
};

TEventBinder& binderOf(TfMain& form, QObject* control)
{
    QObject* watched = control;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        watched = area->viewport();
    else if (auto* edit = qobject_cast<TLabeledEdit*>(control))
        watched = edit->Edit();
    for (QObject* child : control->children())
        if (auto* binder = dynamic_cast<TEventBinder*>(child))
            return *binder;
    auto* binder = new TEventBinder(form, control);
    watched->installEventFilter(binder);
    return *binder;
}

QEvent::Type filterType(TFormEvent event)
{
    switch (event) {
    case TFormEvent::Click:
        return TEventBinder::kClickEvent;
    case TFormEvent::DblClick:
        return QEvent::MouseButtonDblClick;
    case TFormEvent::MouseEnter:
        return QEvent::Enter;
    case TFormEvent::MouseLeave:
        return QEvent::Leave;
    case TFormEvent::MouseMove:
        return QEvent::MouseMove;
    case TFormEvent::MouseDown:
        return QEvent::MouseButtonPress;
    case TFormEvent::MouseUp:
        return QEvent::MouseButtonRelease;
    case TFormEvent::KeyPress:
        return QEvent::KeyPress;
    case TFormEvent::KeyUp:
        return QEvent::KeyRelease;
    case TFormEvent::Enter:
        return QEvent::FocusIn;
    case TFormEvent::Exit:
        return QEvent::FocusOut;
    case TFormEvent::Show:
        return QEvent::Show;
    case TFormEvent::Hide:
        return QEvent::Hide;
    case TFormEvent::Activate:
        return QEvent::WindowActivate;
    case TFormEvent::Resize:
        return QEvent::Resize;
    default:
        return QEvent::None;
    }
}

// Events that Qt reports by signal.
bool connectSignal(TfMain& form, QObject* control, TFormEvent event, const TMainHandler& handler)
{
    QPointer<TfMain> target(&form);
    auto call = [target, control, handler] {
        if (target)
            handler(*target, control);
    };
    switch (event) {
    case TFormEvent::Click:
        // A box or a switch set from code runs its click handler as a click
        // does, so that the controls that follow it always agree with it.
        if (qobject_cast<QCheckBox*>(control) || qobject_cast<TToggleSwitch*>(control))
            return QObject::connect(static_cast<QAbstractButton*>(control), &QAbstractButton::toggled, &form, call),
                   true;
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return QObject::connect(button, &QAbstractButton::clicked, &form, call), true;
        if (auto* action = qobject_cast<QAction*>(control))
            return QObject::connect(action, &QAction::triggered, &form, call), true;
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return QObject::connect(combo, &QComboBox::activated, &form, call), true;
        return false;
    case TFormEvent::Change:
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return QObject::connect(combo, &QComboBox::currentIndexChanged, &form, call), true;
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return QObject::connect(edit, &QLineEdit::textChanged, &form, call), true;
        if (auto* edit = qobject_cast<TLabeledEdit*>(control))
            return QObject::connect(edit, &TLabeledEdit::textChanged, &form, call), true;
        if (auto* tabs = qobject_cast<QTabWidget*>(control))
            return QObject::connect(tabs, &QTabWidget::currentChanged, &form, call), true;
        if (auto* picker = qobject_cast<QDateTimeEdit*>(control))
            return QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, &form, call), true;
        return false;
    case TFormEvent::Popup:
        if (auto* menu = qobject_cast<QMenu*>(control))
            return QObject::connect(menu, &QMenu::aboutToShow, &form, call), true;
        return false;
    case TFormEvent::LinkClick:
        // The handler reads which of the label's links was clicked.
        if (auto* label = qobject_cast<QLabel*>(control))
            return QObject::connect(label, &QLabel::linkActivated, &form,
                                    [label, call](const QString& link) {
                                        label->setProperty("ActivatedLink", link);
                                        call();
                                    }),
                   true;
        return false;
    case TFormEvent::Paint:
        if (auto* box = qobject_cast<TPaintBox*>(control))
            return QObject::connect(box, &TPaintBox::paint, &form, call), true;
        return false;
    case TFormEvent::Exit:
        if (auto* edit = qobject_cast<TLabeledEdit*>(control))
            return QObject::connect(edit, &TLabeledEdit::editingFinished, &form, call), true;
        // Enter ends an edit as leaving it does.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return QObject::connect(edit, &QLineEdit::editingFinished, &form, call), true;
        return false;
    default:
        return false;
    }
}

} // namespace

const char* FormEventProperty(TFormEvent event)
{
    switch (event) {
    case TFormEvent::Click:
        return "OnClick";
    case TFormEvent::DblClick:
        return "OnDblClick";
    case TFormEvent::Change:
        return "OnChange";
    case TFormEvent::Popup:
        return "OnPopup";
    case TFormEvent::MouseEnter:
        return "OnMouseEnter";
    case TFormEvent::MouseLeave:
        return "OnMouseLeave";
    case TFormEvent::MouseMove:
        return "OnMouseMove";
    case TFormEvent::MouseDown:
        return "OnMouseDown";
    case TFormEvent::MouseUp:
        return "OnMouseUp";
    case TFormEvent::Paint:
        return "OnPaint";
    case TFormEvent::KeyPress:
        return "OnKeyPress";
    case TFormEvent::KeyUp:
        return "OnKeyUp";
    case TFormEvent::Enter:
        return "OnEnter";
    case TFormEvent::Exit:
        return "OnExit";
    case TFormEvent::Show:
        return "OnShow";
    case TFormEvent::Hide:
        return "OnHide";
    case TFormEvent::Activate:
        return "OnActivate";
    case TFormEvent::Close:
        return "OnClose";
    case TFormEvent::CloseQuery:
        return "OnCloseQuery";
    case TFormEvent::Resize:
        return "OnResize";
    case TFormEvent::DrawTab:
        return "OnDrawTab";
    case TFormEvent::DrawCell:
        return "OnDrawCell";
    case TFormEvent::LinkClick:
        return "OnLinkClick";
    }
    return "";
}

void BindFormEvent(TfMain& form, QObject* control, TFormEvent event, const QString& handler)
{
    const auto found = MainHandlers().find(handler);
    if (found == MainHandlers().end())
        throw MAKE_EXCEPTION_EX(QStringLiteral("The main form has no handler ") + handler, LOG_ERROR, QString(), -1);
    control->setProperty(FormEventProperty(event), handler);
    if (event == TFormEvent::DrawTab || event == TFormEvent::DrawCell || event == TFormEvent::Close
        || event == TFormEvent::CloseQuery)
        return;
    if (connectSignal(form, control, event, found->second))
        return;
    const QEvent::Type type = filterType(event);
    if (type == QEvent::None)
        return;
    if (event == TFormEvent::MouseMove)
        if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setMouseTracking(true);
    binderOf(form, control).Add(type, found->second);
}
