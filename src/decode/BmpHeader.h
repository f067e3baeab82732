#pragma once

#include <QByteArray>

#include <cstdint>

// The size a BMP file's header states, read without decoding a pixel, so
// that a picture too large to be wanted is refused before its memory is
// taken. Numbers are little-endian:
//
//   OFFSET | SIZE | DESCRIPTION
//   -------+------+----------------------------------------------------------
//        0 |    2 | "BM"
//       14 |    4 | size of the information header: 12 for the oldest
//          |      | (core) header, 16 or more for every later one
//       18 |    2 | core header: width, unsigned
//       20 |    2 | core header: height, unsigned
//       18 |    4 | later headers: width, signed
//       22 |    4 | later headers: height, signed; negative when the rows
//          |      | are stored top-down

// The bytes ReadBmpStatedSize needs at most.
constexpr qsizetype kBmpStatedSizeBytes = 26;

struct BmpStatedSize {
    bool bValid = false; // the header was read
    // Absolute values: a top-down picture is as large as a bottom-up one.
    int64_t Width = 0;
    int64_t Height = 0;
};

// From the file's first bytes; bValid false when they hold no BMP header.
BmpStatedSize ReadBmpStatedSize(const QByteArray& head);
