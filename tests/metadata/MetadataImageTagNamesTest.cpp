/*
 * Checks ExifTagName and ExifDeviceName against fixed answers. These are the names given to
 * directory pointer tags and GPS pseudo-tags, and Make and Model joined with a colon exactly as
 * given.
 */
#include "metadata/MetadataImageTagNames.h"

#include <gtest/gtest.h>

namespace {

TEST(ExifTagName, NamesDirectoryPointersAndPseudoTagsOnly)
{
    EXPECT_EQ(ExifTagName(0x8769), QStringLiteral("ExifOffset"));
    EXPECT_EQ(ExifTagName(0x014A), QStringLiteral("SubIFD"));
    EXPECT_EQ(ExifTagName(0x8825), QStringLiteral("GPSInfo"));
    EXPECT_EQ(ExifTagName(0x5001), QStringLiteral("GPS-Longitude"));
    EXPECT_EQ(ExifTagName(0x5002), QStringLiteral("GPS-Latitude"));
    EXPECT_EQ(ExifTagName(0x5003), QStringLiteral("GPS-Altitude"));
    // Any other value gets the not-found text. This includes one that matches a named tag only in
    // its low 16 bits, and the ordinary orientation tag 0x0112.
    for (const uint32_t unnamed : {0x0u, 0x10000u, 0x18769u, 0xFFFFFFFFu, 0x0112u})
        EXPECT_EQ(ExifTagName(unnamed), QStringLiteral("<TAG NOT FOUND>")) << unnamed;
}

TEST(ExifDeviceName, JoinsMakeAndModelAsStored)
{
    EXPECT_EQ(ExifDeviceName("Canon", "Canon EOS 5D"), QByteArray("Canon:Canon EOS 5D"));
    // Spaces are kept, and an empty side still leaves the colon.
    EXPECT_EQ(ExifDeviceName(" NIKON ", "D70 "), QByteArray(" NIKON :D70 "));
    EXPECT_EQ(ExifDeviceName({}, {}), QByteArray(":"));
    EXPECT_EQ(ExifDeviceName({}, "Pixel 7"), QByteArray(":Pixel 7"));
    EXPECT_EQ(ExifDeviceName("Apple", {}), QByteArray("Apple:"));
}

} // namespace
