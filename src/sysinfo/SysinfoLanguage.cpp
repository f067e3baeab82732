/*
 * Maps the user's first interface language, as Qt reports it, to a Windows primary language
 * identifier through a fixed table, and formats it with a sub-language as two hexadecimal bytes.
 * PrimaryLanguageIdOf cuts the encoding and modifier off an environment-style tag, lets QLocale
 * name the language and searches the table for it. GetUILanguageText applies it to the first of
 * the system locale's interface languages. It sets the sub-language to 1 only when a primary
 * identifier was found.
 */
#include "sysinfo/SysinfoLanguage.h"

#include <QLocale>
#include <QStringList>

#include <utility>

namespace {

// Windows primary language identifiers (the LANG_* constants).
constexpr std::pair<QLocale::Language, int32_t> kPrimaryIds[] = {
    {QLocale::Arabic, 0x01},     {QLocale::Bulgarian, 0x02},   {QLocale::Catalan, 0x03},
    {QLocale::Chinese, 0x04},    {QLocale::Czech, 0x05},       {QLocale::Danish, 0x06},
    {QLocale::German, 0x07},     {QLocale::Greek, 0x08},       {QLocale::English, 0x09},
    {QLocale::C, 0x09},          {QLocale::Spanish, 0x0A},     {QLocale::Finnish, 0x0B},
    {QLocale::French, 0x0C},     {QLocale::Hebrew, 0x0D},      {QLocale::Hungarian, 0x0E},
    {QLocale::Icelandic, 0x0F},  {QLocale::Italian, 0x10},     {QLocale::Japanese, 0x11},
    {QLocale::Korean, 0x12},     {QLocale::Dutch, 0x13},       {QLocale::NorwegianBokmal, 0x14},
    {QLocale::NorwegianNynorsk, 0x14}, {QLocale::Polish, 0x15}, {QLocale::Portuguese, 0x16},
    {QLocale::Romansh, 0x17},    {QLocale::Romanian, 0x18},    {QLocale::Russian, 0x19},
    {QLocale::Croatian, 0x1A},   {QLocale::Serbian, 0x1A},     {QLocale::Bosnian, 0x1A},
    {QLocale::Slovak, 0x1B},     {QLocale::Albanian, 0x1C},    {QLocale::Swedish, 0x1D},
    {QLocale::Thai, 0x1E},       {QLocale::Turkish, 0x1F},     {QLocale::Urdu, 0x20},
    {QLocale::Indonesian, 0x21}, {QLocale::Ukrainian, 0x22},   {QLocale::Belarusian, 0x23},
    {QLocale::Slovenian, 0x24},  {QLocale::Estonian, 0x25},    {QLocale::Latvian, 0x26},
    {QLocale::Lithuanian, 0x27}, {QLocale::Persian, 0x29},     {QLocale::Vietnamese, 0x2A},
    {QLocale::Armenian, 0x2B},   {QLocale::Azerbaijani, 0x2C}, {QLocale::Basque, 0x2D},
    {QLocale::Macedonian, 0x2F}, {QLocale::Afrikaans, 0x36},   {QLocale::Georgian, 0x37},
    {QLocale::Hindi, 0x39},      {QLocale::Irish, 0x3C},       {QLocale::Malay, 0x3E},
    {QLocale::Kazakh, 0x3F},     {QLocale::Swahili, 0x41},     {QLocale::Bangla, 0x45},
    {QLocale::Tamil, 0x49},      {QLocale::Welsh, 0x52},       {QLocale::Galician, 0x56},
};

// Gives upper-case hexadecimal padded to at least two digits behind "0x": 9 gives "0x09" and 0x2F
// gives "0x2F". A value above 0xFF keeps all of its digits.
QString hexByte(int32_t value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

int32_t PrimaryLanguageIdOf(const QString& languageTag)
{
    // "pt_BR.UTF-8@euro" as the environment writes it.
    const QString tag = languageTag.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // A tag that was only an encoding, such as ".UTF-8", is empty once cut and counts as neutral.
    if (tag.isEmpty())
        return 0;
    const QLocale::Language language = QLocale(tag).language();
    // QLocale turns a tag it cannot parse into C, so C counts as an answer only when the tag
    // itself was "C" or "POSIX". Those then take English's identifier from the table.
    if (language == QLocale::C && tag != QLatin1String("C") && tag != QLatin1String("POSIX"))
        return 0; // a tag Qt does not know
    // This is a linear search. A language that is absent from the table falls through to 0.
    for (const auto& [known, id] : kPrimaryIds) {
        if (known == language)
            return id;
    }
    return 0;
}

QString GetUILanguageText(int32_t* primary, int32_t* sub)
{
    const QStringList languages = QLocale::system().uiLanguages();
    const int32_t primaryId = languages.isEmpty() ? 0 : PrimaryLanguageIdOf(languages.first());
    // The sub-language is 1 only when a primary was found. "de-DE" gives 7 and 1, so the text is
    // "0x07 0x01". An unknown tag or an empty language list gives "0x00 0x00".
    const int32_t subId = primaryId == 0 ? 0 : 1;
    if (primary)
        *primary = primaryId;
    if (sub)
        *sub = subId;
    return hexByte(primaryId) + QLatin1Char(' ') + hexByte(subId);
}
