#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <string_view>

// The one exception type the program's own code throws. It carries what a
// log record needs about the failure: where it was raised, what happened,
// the system error that came with it and the level to record it at.
// Plain and copyable on purpose: thrown by value, caught by reference.
class ExceptionEx {
public:
    ExceptionEx(const QString& sourceFile, int32_t line, const QString& functionName, const QString& message,
                int32_t level, const QString& dump, int32_t errorCode, int32_t flag = 0);

    // Converts a caught library or standard exception: only its message survives.
    ExceptionEx(const QString& sourceFile, int32_t line, const QString& functionName, const std::exception& caught,
                int32_t level, const QString& dump, int32_t errorCode, int32_t flag = 0);

    QString Message;
    QString SourceFile;
    int32_t Line = 0;
    QString FunctionName;
    int32_t ErrorCode = -1;
    int32_t Level = 0;
    QString Dump;
    int32_t Flag = 0;
};

namespace exception_detail {
// "src/foundation/Logs.cpp" -> "Logs": records name the module, not the file.
constexpr std::string_view moduleName(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}
} // namespace exception_detail

// The raise site's own module name (its file name without folder or extension).
#define ZT_SOURCE_FILE QString::fromLatin1(exception_detail::moduleName(__FILE__).data(), \
                                           qsizetype(exception_detail::moduleName(__FILE__).size()))

// Builds an ExceptionEx that points at the raise site; `__func__` is the bare
// function name, a constructor's class name or "~" and a destructor's.
#define MAKE_EXCEPTION_EX(message, level, dump, errorCode) \
    ExceptionEx(ZT_SOURCE_FILE, __LINE__, QString::fromLatin1(__func__), (message), (level), (dump), (errorCode))
