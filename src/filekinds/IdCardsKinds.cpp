/*
 * Builds the extension-to-kind map that decides which extensions get a kind's generic card.
 * ScanPerceivedTypes clears the map and enters each system file class whose perceived type names a
 * kind. It then lays the program's own lists on top through AddKindExtensions, so for an extension
 * in both, the program's kind wins. Either source skips an extension when the dark list of the
 * kind it would give names it.
 */
#include "filekinds/IdCardsKinds.h"

#include "settings/SettingsDarkLists.h"

namespace {

struct KindList {
    uint8_t Kind;
    const char16_t* List;
};

// The program's own extensions of each kind, in the order they are entered.
constexpr KindList kKindLists[] = {
    {1, u".jpg|.jpeg|.jxl|.jfif|.jif|.png|.gif|.bmp|.tif|.webp|.tiff|.psd|.pcx|.pbm|.tga|.sgi|.iff|.jpf|.jpx|"
        u".jp2|.j2c|.j2k|.jpc|.heic|.heif|.avif|.qoi|.ppm|.raw|.arw|.dng|.cr2|.cr3|.crw|.dcr|.erf|.srw|.mrw|"
        u".orf|.rw2|.pef|.ptx|.sr2|.srf|.nef|.x3f|.kdc|.raf|.3fr|.fff|.rwl|.nrw|.mef|"},
    {2, u".mp4|.mov|.avi|.mkv|.divx|.mpeg|.mpg|.wmv|.webm|.ts|.vob|.flv|.rm|.rmvb|.3g2|.3gp|.wtv|.asf|.ogv|"},
    {3, u".ape|.mpc|.wav|.mp2|.mp3|.wma|.ac3|.m4a|.flac|.ogg|.oga|.opus|.amr|.wv|"},
    {4, u""},
    {5, u".pdf|.odt|.odp|.rtf|.doc|.dot|.docx|.dotx|.ppt|.pptx|.pot|.potx|.ods|.xls|.xlsx|.xlsb|.xlt|.xltx|"},
};

// "image" -> 1 ... "document" -> 5, case ignored; 0 for any other word.
uint8_t KindOfPerceivedType(const QString& type)
{
    // Position plus one equals the kind number: "image" is 1 and "document" is 5.
    static const QString kTypes[] = {QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("audio"),
                                     QStringLiteral("text"), QStringLiteral("document")};
    for (int i = 0; i < 5; ++i)
        if (type.compare(kTypes[i], Qt::CaseInsensitive) == 0)
            return uint8_t(i + 1);
    return 0;
}

} // namespace

TDarkTexts DarkTextsFromSettings()
{
    // The array follows the kind numbers, so the list of kind k sits at index k - 1.
    return {DarkList(TDarkListKind::Image), DarkList(TDarkListKind::Video), DarkList(TDarkListKind::Audio),
            DarkList(TDarkListKind::Text), DarkList(TDarkListKind::Doc)};
}

void AddKindExtensions(TKindMap& kinds, QStringView list, const QByteArray& dark, uint8_t kind)
{
    // Empty parts are skipped, so a trailing "|" adds nothing, and the empty list of kind 4 enters
    // no extension.
    for (QStringView extension : list.tokenize(u'|', Qt::SkipEmptyParts)) {
        const QString name = extension.toString();
        if (!DarkListHolds(dark, name))
            kinds.insert_or_assign(name, kind);
    }
}

void ScanPerceivedTypes(TKindMap& kinds, const TFileClassSource& fileClasses, const TDarkTexts& dark)
{
    // Cleared first, so a rebuilt map keeps nothing from an earlier scan.
    kinds.clear();
    for (const TFileClass& fileClass : fileClasses.FileClasses()) {
        // Lowered so that a system name such as ".JPG" meets the program's lower-case keys.
        const QString name = fileClass.Name.toLower();
        // Skips a lone "." and any name that does not start with a dot.
        if (name.size() < 2 || !name.startsWith(u'.'))
            continue;
        const uint8_t kind = KindOfPerceivedType(fileClass.PerceivedType);
        // A kind of 0 means a perceived type outside the five kinds. Otherwise `kind - 1` indexes
        // that kind's dark list.
        if (kind == 0 || DarkListHolds(dark[kind - 1], name))
            continue;
        kinds.insert_or_assign(name, kind);
    }
    // Run after the file classes, so the program's lists have the last word.
    for (const KindList& row : kKindLists)
        AddKindExtensions(kinds, QStringView(row.List), dark[row.Kind - 1], row.Kind);
}
