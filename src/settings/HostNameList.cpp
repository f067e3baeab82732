/*
 * Keeps host names in a list sorted without regard to letter case. find and add both binary-search
 * with that same ordering, and add inserts at the place it found, so the list stays sorted.
 * setText rebuilds the list through add, which drops empty lines and repeats that differ only in
 * case.
 */
#include "settings/HostNameList.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool lessWithoutCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

qsizetype THostNameList::find(const QString& name) const
{
    // lower_bound gives the first item not below `name`, and that item must still compare equal to
    // count as a hit: "//NAS" finds "//nas", but "//nas2" does not.
    const auto at = std::lower_bound(items_.cbegin(), items_.cend(), name, lessWithoutCase);
    if (at == items_.cend() || QString::compare(*at, name, Qt::CaseInsensitive) != 0)
        return -1;
    return at - items_.cbegin();
}

bool THostNameList::add(const QString& name)
{
    if (name.isEmpty())
        return false;
    const auto at = std::lower_bound(items_.begin(), items_.end(), name, lessWithoutCase);
    if (at != items_.end() && QString::compare(*at, name, Qt::CaseInsensitive) == 0)
        return false;
    items_.insert(at, name);
    return true;
}

void THostNameList::deleteAt(qsizetype index)
{
    if (index >= 0 && index < items_.size())
        items_.removeAt(index);
}

QString THostNameList::text() const
{
    QString text;
    for (const QString& item : items_)
        text += item + QStringLiteral("\r\n");
    return text;
}

void THostNameList::setText(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    items_.clear();
    for (const QString& line : text.split(lineEnd, Qt::SkipEmptyParts))
        add(line);
}
