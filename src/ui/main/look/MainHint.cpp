#include "ui/main/look/MainHint.h"

#include "ui/look/Hint.h"
#include "ui/main/lifecycle/MainCreateHooks.h"

#include <QPointer>

namespace {

class TMainHint : public TMainOwned {
public:
    explicit TMainHint(QWidget& mainWindow)
        : m_hint(new TfHint(&mainWindow))
    {
    }
    // The main window may already have taken its child with it.
    ~TMainHint() override { delete m_hint.data(); }

private:
    QPointer<TfHint> m_hint;
};

} // namespace

std::unique_ptr<TMainOwned> MakeMainHint(QWidget& mainWindow)
{
    return std::make_unique<TMainHint>(mainWindow);
}
