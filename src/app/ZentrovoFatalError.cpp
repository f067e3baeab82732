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
    TLogs* logs = gLogs.load(std::memory_order_acquire);
    try {
        throw;
    } catch (const ExceptionEx& e) {
        if (logs)
            logs->LogExceptionEx(e, false);
        return e.Message;
    } catch (const std::exception& e) {
        const QString message = QString::fromLocal8Bit(e.what());
        if (logs)
            logs->LogException(kModule, __LINE__, function, e, LOG_ERROR, message, -1, false);
        return message;
    } catch (...) {
        const QString message = QStringLiteral("Generic exception ...!");
        if (logs)
            logs->Log(kModule, __LINE__, function, message, LOG_ERROR, QString(), -1, false);
        return message;
    }
}

void ReportHandlerException()
{
    StartMessages().ShowMsgDlg(LogEntryException(QStringLiteral("notify")), MsgError);
}
