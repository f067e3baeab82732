#pragma once

#include <cstdint>

struct sPictureIFD;

// Decides from a directory's picture tags whether it holds a picture that
// can be decoded and where its bytes are; joins strips into the record's
// own stream when needed. Sets Status, JpegData or RawData, DataLength,
// BitsPerPixel and, for JPEG pictures, Width and Height from the frame.
// `dataLength` bounds every read from `tiffHeader`.
void ClassifyPicture(sPictureIFD& picture, const uint8_t* tiffHeader, uint64_t dataLength, bool littleEndian);

// Appends every strip to the record's own stream (made when missing) and
// returns the stream's memory; DataLength becomes the joined size. Strip
// offset i goes with byte count i up to the shorter array; a strip that
// reaches outside the data is left out.
const uint8_t* JoinPictureStrips(sPictureIFD& picture, const uint8_t* tiffHeader, uint64_t dataLength,
                                 bool littleEndian);

// Whether JpegData holds a baseline or progressive JPEG; the frame's size
// and bits per pixel go to the outputs that are given.
bool ReadPictureJpegHeader(const sPictureIFD& picture, uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel);
