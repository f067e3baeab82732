/*
 * Builds ExceptionEx records by copying each argument into its field. The second constructor
 * delegates to the first, turning the caught exception's what() from UTF-8 into the message.
 */
#include "foundation/ExceptionEx.h"

ExceptionEx::ExceptionEx(const QString& sourceFile, int32_t line, const QString& functionName,
                         const QString& message, int32_t level, const QString& dump, int32_t errorCode, int32_t flag)
    : Message(message)
    , SourceFile(sourceFile)
    , Line(line)
    , FunctionName(functionName)
    , ErrorCode(errorCode)
    , Level(level)
    , Dump(dump)
    , Flag(flag)
{
}

ExceptionEx::ExceptionEx(const QString& sourceFile, int32_t line, const QString& functionName,
                         const std::exception& caught, int32_t level, const QString& dump, int32_t errorCode,
                         int32_t flag)
    : ExceptionEx(sourceFile, line, functionName, QString::fromUtf8(caught.what()), level, dump, errorCode, flag)
{
}
