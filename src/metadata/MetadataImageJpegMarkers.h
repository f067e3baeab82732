#pragma once

#include <QString>

#include <cstdint>

// The segments of one JPEG header walk: where the stream's markers stand
// and what its frame header says. It never owns the stream. Callers make
// one per walk, zeroed, and call AnalyseData.
struct sJpegMarkers {
    const uint8_t* Data = nullptr; // where SOI must stand
    uint64_t Length = 0;
    // From the last SOF0 or SOF2 header read with the frame-size flag set.
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint32_t Precision = 0;
    uint32_t Components = 0;
    QString FileName; // for messages only
    // Each points at its segment's first marker byte (0xFF).
    const uint8_t* Soi = nullptr;
    const uint8_t* App0 = nullptr;     // the last one before SOS
    const uint8_t* App1Exif = nullptr; // the first APP1 "Exif\0\0"
    const uint8_t* Sof0 = nullptr;     // baseline
    const uint8_t* Sof1 = nullptr;     // extended sequential; its size is not read
    const uint8_t* Sof2 = nullptr;     // progressive
    const uint8_t* Sos = nullptr;      // only when SOS is the first marker
    const uint8_t* Eoi = nullptr;      // an EOI before SOS

    // Walks the stream: 0 when the walk reached SOS; 1 when it is no JPEG,
    // the marker limit was hit, or the header runs out of data (logged
    // as a Warning, "Exif Out of data!"). Nothing the walk raises reaches
    // the caller; positions found before a failure stay recorded.
    int32_t AnalyseData(const uint8_t* data, uint64_t length, const QString& fileName, bool bReadFrameSize);

    // Raises ExceptionEx "Exif Out of data!" (Warning, "Filename=<name>")
    // unless the `count` bytes at `offset` from Data lie wholly inside the
    // stream: reads before the data are refused as well as those past it.
    void CheckOutOfData(int64_t offset, uint64_t count) const;
};

// The walk itself, reading each segment's code and length and nothing of
// the compressed data; 0 or 1 as AnalyseData. Raises the out-of-data
// ExceptionEx.
int32_t ParseJpegMarkers(sJpegMarkers& markers, bool bReadFrameSize);
