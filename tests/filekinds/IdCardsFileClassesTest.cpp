#include "filekinds/IdCardsFileClasses.h"

#include <gtest/gtest.h>

#include <map>

TEST(MimeFileClassesTest, MimeTypesArePerceivedByTheirFamily)
{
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
    EXPECT_EQ(byName[QStringLiteral(".zip")], QString());
}
