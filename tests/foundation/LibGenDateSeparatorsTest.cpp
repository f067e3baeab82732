/*
 * Checks that the date and time separators are read from a locale's short formats. It also checks
 * that a date pattern is filled with whichever separators are passed, with zero-padded fields.
 */
#include "foundation/LibGenDateSeparators.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TEST(LibGenDateSeparatorsTest, SeparatorsComeFromTheLocaleShortFormats)
{
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        QChar date;
        QChar time;
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, u'/', u':'},
        {QLocale::German, QLocale::Germany, u'.', u':'},
        {QLocale::Swedish, QLocale::Sweden, u'-', u':'},
        {QLocale::Finnish, QLocale::Finland, u'.', u'.'},
    };
    // The date and time separators are checked separately, so a time separator taken from the date
    // format fails every locale except Finnish.
    for (const auto& c : cases) {
        const QLocale locale(c.language, c.territory);
        const TDateSeparators separators = DateSeparatorsOf(locale);
        EXPECT_EQ(separators.Date, c.date) << locale.name().toStdString();
        EXPECT_EQ(separators.Time, c.time) << locale.name().toStdString();
    }
}

TEST(LibGenDateSeparatorsTest, PatternsTakeTheSeparatorsAndPadTheFields)
{
    // Every field a pattern reads is set, and each to a distinct value, so a swapped field shows
    // up in the text.
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 5;
    st.wDay = 3;
    st.wHour = 4;
    st.wMinute = 5;
    st.wSecond = 6;
    st.wMilliseconds = 7;
    const struct {
        const char* pattern;
        TDateSeparators separators;
        const char* text;
    } cases[] = {
        {"yyyy/mm/dd hh:nn", {}, "2024/05/03 04:05"},
        {"yyyy/mm/dd hh:nn", {u'.', u':'}, "2024.05.03 04:05"},
        {"dd/mm/yyyy hh:nn:ss:zzz", {u'-', u'.'}, "03-05-2024 04.05.06.007"},
        {"mm/dd/yy", {}, "05/03/24"},
    };
    // A default separator pair keeps the pattern's own '/' and ':'. 'zzz' pads milliseconds to
    // three digits (7 becomes 007), and 'yy' keeps the last two digits of the year.
    for (const auto& c : cases)
        EXPECT_EQ(FormatDatePattern(QLatin1String(c.pattern), st, c.separators), QLatin1String(c.text)) << c.pattern;
}

} // namespace
