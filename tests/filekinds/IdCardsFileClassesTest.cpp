/*
 * Tests how MIME types become file classes. It covers the family a MIME name is perceived as, the
 * class list built from the MIME database, that list's agreement with classes built from glob-file
 * suffixes, and the parsing of glob lines into plain suffixes. The class list must hold
 * dot-prefixed names in strictly ascending IdCardKeyLess order.
 */
#include "filekinds/IdCardsFileClasses.h"
#include "platform/MimeGlobs.h"

#include <gtest/gtest.h>

#include <map>

TEST(MimeFileClassesTest, MimeTypesArePerceivedByTheirFamily)
{
    // Image, video, audio and text take the part before the slash, which must match exactly:
    // "imagex/png" gives nothing. Only the listed PDF and office application types become
    // "document", so an OpenDocument graphics type still gives an empty result.
    const std::pair<const char*, const char*> cases[] = {
        {"image/jpeg", "image"},
        {"video/mp4", "video"},
        {"audio/flac", "audio"},
        {"text/plain", "text"},
        {"application/pdf", "document"},
        {"application/msword", "document"},
        {"application/vnd.ms-excel", "document"},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "document"},
        {"application/vnd.oasis.opendocument.spreadsheet", "document"},
        {"application/rtf", "document"},
        {"application/vnd.oasis.opendocument.graphics", ""},
        {"application/x-shellscript", ""},
        {"application/zip", ""},
        {"imagex/png", ""},
        {"", ""},
    };
    for (const auto& [mime, perceived] : cases)
        EXPECT_EQ(PerceivedTypeOfMimeName(QString::fromLatin1(mime)), QString::fromLatin1(perceived)) << mime;
}

TEST(MimeFileClassesTest, TheDatabaseGivesOneClassPerSuffixInOrder)
{
    const std::vector<TFileClass> classes = TMimeFileClasses().FileClasses();
    std::map<QString, QString> byName;
    for (size_t i = 0; i < classes.size(); ++i) {
        ASSERT_TRUE(classes[i].Name.startsWith(u'.'));
        // A strict less-than between neighbours also rules out duplicate names.
        if (i > 0) {
            EXPECT_TRUE(IdCardKeyLess()(classes[i - 1].Name, classes[i].Name)) << classes[i].Name.toStdString();
        }
        byName[classes[i].Name] = classes[i].PerceivedType;
    }
    EXPECT_EQ(byName[QStringLiteral(".png")], QStringLiteral("image"));
    EXPECT_EQ(byName[QStringLiteral(".mkv")], QStringLiteral("video"));
    EXPECT_EQ(byName[QStringLiteral(".ogg")], QStringLiteral("audio"));
    EXPECT_EQ(byName[QStringLiteral(".txt")], QStringLiteral("text"));
    EXPECT_EQ(byName[QStringLiteral(".pdf")], QStringLiteral("document"));
    EXPECT_EQ(byName[QStringLiteral(".docx")], QStringLiteral("document"));
    // operator[] inserts an empty value for a missing name, so this check holds whether ".zip" is
    // absent or present with no kind.
    EXPECT_EQ(byName[QStringLiteral(".zip")], QString());
}

// The glob lists stand in for the types' own suffix lists: the same classes
// wherever a class has a kind (a suffix only the globs name is perceived as
// nothing, as no type claims it).
TEST(MimeFileClassesTest, TheGlobListsGiveTheClassesOfTheTypesSuffixLists)
{
    // Lower-cases the names and drops classes with no kind, so only kinded suffixes are compared.
    // Names that differ only in case collapse into one entry.
    const auto kinds = [](const std::vector<TFileClass>& classes) {
        std::map<QString, QString> perceived;
        for (const TFileClass& fileClass : classes)
            if (!fileClass.PerceivedType.isEmpty())
                perceived[fileClass.Name.toLower()] = fileClass.PerceivedType;
        return perceived;
    };
    const std::map<QString, QString> fromTypes = kinds(FileClassesOfSuffixes(MimeTypeSuffixes()));
    ASSERT_FALSE(fromTypes.empty());
    EXPECT_EQ(kinds(TMimeFileClasses().FileClasses()), fromTypes);
}

TEST(MimeFileClassesTest, GlobLinesGiveTheirPlainSuffixes)
{
    const QByteArray globs2 = "# comment\n"
                              "50:image/png:*.png\n"
                              "50:text/x-c++src:*.C:cs\n"
                              "50:image/jpeg:*.jp?g\n"
                              "50:text/x-readme:README*\n"
                              "50:application/x-any:*.\n"
                              "10:application/x-trash:*~\n"
                              "malformed\n"
                              "50:video/x-matroska:*.mkv";
    // Only "*.suffix" patterns with nothing wild after the dot count. "*.jp?g", "README*", "*.",
    // "*~", the comment and the malformed line give nothing. The trailing ":cs" field is dropped,
    // the suffix keeps its case, and the last line counts without a newline.
    EXPECT_EQ(platform::suffixesOfMimeGlobs(globs2),
              QStringList({QStringLiteral("png"), QStringLiteral("C"), QStringLiteral("mkv")}));
}
