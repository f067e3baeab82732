#pragma once

#include "sysinfo/SysinfoLog.h"

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

// One value of a report, gathered so that its failure costs only itself: a
// source that throws is logged and gives an empty value (the empty text, 0,
// false), and the report goes on with the next one. Support texts are asked
// for when something already went wrong, so they must come whole whatever
// source fails.
template <class Source>
std::invoke_result_t<Source> ReportField(Source&& source)
{
    try {
        return std::forward<Source>(source)();
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        ZT_LOG_EXCEPTION_AT(QStringLiteral("SysInfo"), QStringLiteral("ReportField"), e, LOG_ERROR);
    }
    return {};
}

// The same for a source that fills a text it is given (an empty one).
inline QString ReportTextField(void (*fill)(QString&))
{
    return ReportField([fill] {
        QString text;
        fill(text);
        return text;
    });
}
