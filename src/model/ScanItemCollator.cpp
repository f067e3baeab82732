#include "model/ScanItemCollator.h"

#include <QCollator>
#include <QLocale>

#include <optional>

namespace {

// A collator is not safe to share between threads; remade when the default
// locale changes.
const QCollator& userCollator()
{
    thread_local std::optional<QCollator> collator;
    const QLocale locale;
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *collator;
}

} // namespace

QCollatorSortKey UserSortKey(const QString& text)
{
    return userCollator().sortKey(text.toCaseFolded());
}
