#include "platform/FileNames.h"
#include "platform/PictureReader.h"
#include "support/ByteNamedTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

namespace {

// A picture's header is read from the file by its name's bytes: names that
// are not UTF-8 read as any other, and a file that is not there reads as no
// header.
TEST(PictureReader, AFilesHeaderIsReadByItsNamesBytes)
{
    zt::test::ByteNamedTempDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const struct {
        const char* format;
        QByteArray name;
        bool made;
        bool valid;
    } cases[] = {
        {"PNG", "caf\xe9 \xff.png", true, true},
        {"TIFF", "\xe9t\xe9.tif", true, true},
        {"PNG", "plain.png", true, true},
        {"PNG", "missing \xe9.png", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.path() + u'/' + platform::nameFromBytes(c.name);
        if (c.made) {
            const QString ascii = dir.path() + QStringLiteral("/made");
            ASSERT_TRUE(picture.save(ascii, c.format));
            ASSERT_EQ(::rename(platform::nameToBytes(ascii).constData(), platform::nameToBytes(path).constData()), 0);
        }
        const platform::PictureHeader header = platform::ReadPictureFileHeader(path);
        EXPECT_EQ(header.bValid, c.valid);
        EXPECT_EQ(header.Width, c.valid ? 40 : 0);
        EXPECT_EQ(header.Height, c.valid ? 30 : 0);
    }
}

} // namespace
