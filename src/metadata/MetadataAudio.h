#pragma once

#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/MemoryMappedFile.h"
#include "metadata/MetadataAudioApe.h"
#include "metadata/MetadataAudioId3.h"
#include "metadata/MetadataAudioVorbis.h"

#include <QString>

#include <cstdint>

// The audio tag reader: one file, opened once and read once, its tags read
// from one window at the start of the file (and the ID3v1 block or the APE
// tag at its end) into a media information record.
class TMetadataAudio {
public:
    TMetadataAudio() = default;
    ~TMetadataAudio() { file_.Close(); }
    TMetadataAudio(const TMetadataAudio&) = delete;
    TMetadataAudio& operator=(const TMetadataAudio&) = delete;

    // `formatId` is the file's kind-card format id (0 when unknown). Result
    // 0 open, 1 the file could not be opened (logged).
    int32_t OpenFile(const QString& path, uint16_t formatId);

    // Result 1 when the file is not open or its format has no tag reader
    // here; otherwise the format reader's result. Fields found before a
    // failure stay. Only the low 32 bits of `mask` are used.
    int32_t Read(uint64_t mask, MediaInfoRecord& record);

    int32_t Id3TagCode() const { return id3_.TagCode(); }

private:
    TMemoryMappedFile file_;
    uint16_t formatId_ = 0;
    TMetadataId3 id3_{file_};
    TMetadataFlac flac_{file_};
    TMetadataOgg ogg_{file_};
    TMetadataApe ape_{file_};
};
