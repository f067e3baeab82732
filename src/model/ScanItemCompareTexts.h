#pragma once

#include <QString>

#include <array>

// The texts that the same-name, same-folder and same-tag criteria compare,
// kept only when the scan's criteria compare texts. All empty at creation;
// the name texts are set with the item's name, the device name and the tags
// from its metadata.
enum TCompareText : int {
    kCompareNameLower = 0, // the file name in lower case
    kCompareBaseName = 1, // the name without its extension, case kept
    kCompareExtension = 2, // the extension with its dot, case kept
    kCompareFolderLower = 3, // the folder path in lower case
    kCompareDeviceName = 4,
    kCompareTitle = 5,
    kCompareAlbum = 6,
    kCompareArtist = 7,
    kCompareGenre = 8,
    kCompareComment = 9,
};

struct TItemCompareTexts {
    std::array<QString, 10> Texts;

    QString& operator[](TCompareText which) { return Texts[size_t(which)]; }
    const QString& operator[](TCompareText which) const { return Texts[size_t(which)]; }
};
