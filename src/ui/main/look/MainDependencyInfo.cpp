#include "ui/main/look/MainDependencyInfo.h"

#include "settings/Lang.h"
#include "ui/look/BbcodeMarkup.h"
#include "ui/main/look/MainHelpBoxes.h"

#ifndef ZENTROVO_ABOUT_PRODUCT
#define ZENTROVO_ABOUT_PRODUCT "Zentrovo"
#endif
#ifndef ZENTROVO_ABOUT_MAKERS
#define ZENTROVO_ABOUT_MAKERS "The Zentrovo developers"
#endif

namespace {

constexpr int32_t kNamesColour = 0x0FA4C3;
constexpr int32_t kLibraryColour = 0x8CA413;

QString highlighted(const QString& name)
{
    return BBCodeColor(BBCodeBold(name), kNamesColour);
}

} // namespace

TDependencyInfoList MainDependencies()
{
    // Notices and licences as /usr/share/doc/<package>/copyright states them
    // for the package's own files; the addresses are those files' Source.
    // A notice is a sentence of its own: the licence's sentence follows it.
    return {
        {QStringLiteral("7-Zip"), QStringLiteral("Copyright 1999-2026 Igor Pavlov."), QStringLiteral("LGPL-2.1+"),
         QString(), QString(), QStringLiteral("https://www.7-zip.org/")},
        {QStringLiteral("FFmpeg"), QString(), QStringLiteral("LGPL-2.1+ (GPL-2+ as Debian builds it)"), QString(),
         QStringLiteral("https://ffmpeg.org"), QString()},
        {QStringLiteral("libheif"), QStringLiteral("Copyright 2017 struktur AG."), QStringLiteral("LGPL-3+"), QString(),
         QString(), QStringLiteral("https://github.com/strukturag/libheif")},
        {QStringLiteral("libjpeg-turbo"),
         QStringLiteral("Copyright 1991-2020 Thomas G. Lane, Guido Vollbeding; 2009-2023 D. R. Commander."),
         QStringLiteral("BSD-BY-LC-NE"), QString(), QString(),
         QStringLiteral("https://github.com/libjpeg-turbo/libjpeg-turbo")},
        {QStringLiteral("libpng"), QStringLiteral("Copyright 1995-2022 The PNG Reference Library Authors."),
         QStringLiteral("libpng licence"), QString(), QString(), QStringLiteral("http://www.libpng.org/pub/png/")},
        {QStringLiteral("libsmbclient"), QStringLiteral("Copyright 1992-2012 Andrew Tridgell and the Samba Team."),
         QStringLiteral("GPL-3.0+"), QString(), QString(), QStringLiteral("http://www.samba.org/")},
        {QStringLiteral("PCRE2"), QStringLiteral("Copyright 1997-2022 University of Cambridge."),
         QStringLiteral("BSD-3-clause-Cambridge with BINARY LIBRARY-LIKE PACKAGES exception"), QString(), QString(),
         QStringLiteral("https://github.com/PCRE2Project/pcre2/releases")},
        {QStringLiteral("Qt"), QStringLiteral("Copyright 2016-2022 The Qt Company Ltd."),
         QStringLiteral("LGPL-3 or GPL-2"), QString(), QString(), QStringLiteral("https://download.qt.io/archive/qt/")},
        {QStringLiteral("xxHash"), QStringLiteral("Copyright 2012-2014 Yann Collet."), QStringLiteral("BSD-2-clause"),
         QString(), QString(), QStringLiteral("https://github.com/Cyan4973/xxHash")},
        {QStringLiteral("zlib"), QStringLiteral("Copyright 1995-2013 Jean-loup Gailly and Mark Adler."),
         QStringLiteral("Zlib"), QString(), QString(), QStringLiteral("http://zlib.net/")},
    };
}

QString AboutProductName()
{
    return QStringLiteral(ZENTROVO_ABOUT_PRODUCT);
}

QString AboutMakersName()
{
    return QStringLiteral(ZENTROVO_ABOUT_MAKERS);
}

QString DependenciesHelpText(const TDependencyInfoList& rows, const QString& product, const QString& makers)
{
    const QString colon = GetLangText(213);
    const QString productName = highlighted(product);
    QString text = GetLangText2(10914, productName, highlighted(makers));
    text += BBCodeColor(QStringLiteral("\r\n\r\n") + HelpSeparatorLine(), kHelpHeadingColour);
    text += QStringLiteral("\r\n\r\n") + GetLangText1(11950, productName) + colon;
    for (const TDependencyInfo& row : rows) {
        text += QStringLiteral("\r\n\r\n⮩ ") + BBCodeColor(BBCodeBold(row.Name), kLibraryColour) + colon;
        if (!row.WebSite.isEmpty())
            text += QLatin1Char(' ') + row.WebSite;
        if (!row.Notice.isEmpty())
            text += QLatin1Char(' ') + row.Notice;
        if (!row.Licence.isEmpty())
            text += QLatin1Char(' ') + GetLangText1(11951, row.Licence) + QLatin1Char('.');
        if (!row.LicenceLink.isEmpty())
            text += QLatin1Char(' ') + row.LicenceLink;
        if (!row.SourceLink.isEmpty())
            text += QStringLiteral("\r\n") + GetLangText(11952) + colon + u' ' + row.SourceLink;
    }
    return text;
}
