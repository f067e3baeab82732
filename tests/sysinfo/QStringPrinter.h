/*
 * Gives googletest PrintTo overloads so that failing QString and QStringList comparisons print
 * their text in quotes.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Failure messages show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A list prints as ["a", "b"], and an empty list prints as [""].
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}
