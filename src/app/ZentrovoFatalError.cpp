#include "app/ZentrovoFatalError.h"

#include "app/StartMessages.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "settings/Lang.h"

#include <exception>

namespace {

const QString kModule = QStringLiteral("Zentrovo");

} // namespace

QString FatalErrorBoxText(const QString& message)
{
    const QString head = GetLang() ? GetLangText(10110) : QStringLiteral("An error occurred.");
    return head + QStringLiteral("\r\n\r\n\"") + message + u'"';
}

void ShowFatalErrorBox(const QString& message)
{
    StartMessages().ShowMsgDlg(FatalErrorBoxText(message), MsgError);
}

QString LogEntryException(const QString& function)
{
    try {
        throw;
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
        return e.Message;
    } catch (const std::exception& e) {
        const QString message = QString::fromLocal8Bit(e.what());
        ZT_LOG_EXCEPTION_AT(kModule, function, e, LOG_ERROR, message);
        return message;
    } catch (...) {
        const QString message = QStringLiteral("Generic exception ...!");
        ZT_LOG_AT(kModule, function, message, LOG_ERROR);
        return message;
    }
}

void ReportHandlerException()
{
    StartMessages().ShowMsgDlg(LogEntryException(QStringLiteral("notify")), MsgError);
}
