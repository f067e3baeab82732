#pragma once

#include "decode/MediaInfoRecord.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

namespace audiotag {

// Decodes an embedded picture into the record's cover. The picture is
// decoded aside and replaces the cover only on success, so a damaged later
// picture never costs the good one already held. Answers whether it decoded.
bool DecodeCover(const uint8_t* data, size_t length, MediaInfoRecord& record);

// The MIME types the readers accept for a cover.
bool IsCoverMimeType(QByteArrayView mime);

} // namespace audiotag
