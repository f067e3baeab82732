#include "foundation/Logs.h"

// Placeholder until the logger lands: records go nowhere.
std::atomic<TLogs*> gLogs{nullptr};

TLogs::TLogs(int32_t, bool, const QString&) {}
TLogs::~TLogs() = default;

void TLogs::Log(const QString&, int32_t, const QString&, const QString&, int32_t, const QString&, int32_t, bool) {}

void TLogs::LogException(const QString& sourceFile, int32_t line, const QString& functionName,
                         const std::exception& caught, int32_t level, const QString& dump, int32_t errorCode,
                         bool buffer)
{
    Log(sourceFile, line, functionName, QString::fromUtf8(caught.what()), level, dump, errorCode, buffer);
}

void TLogs::LogExceptionEx(const ExceptionEx& e, bool buffer)
{
    Log(e.SourceFile, e.Line, e.FunctionName, e.Message, e.Level, e.Dump, e.ErrorCode, buffer);
}
