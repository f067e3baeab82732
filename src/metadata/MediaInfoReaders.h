#pragma once

// The decoders sit below the metadata readers and reach them through
// function slots: the container metadata reader, the TIFF turn, the PSD's
// EXIF block, the thumbnail record and the display loader's EXIF preview.
// The start-up fills the slots once.
void ConnectMediaInfoReaders();
