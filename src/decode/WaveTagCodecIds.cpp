#include "decode/WaveTagCodecIds.h"

uint32_t WaveTagToCodecId(uint16_t formatTag)
{
    switch (formatTag) {
    case 0x0055:
        return 86017; // MP3
    case 0x0160:
        return 86023; // WMA version 1
    case 0x0161:
    case 0x0162: // WMA Pro is reported as version 2
        return 86024;
    case 0x0163:
        return 86054; // WMA lossless
    case 0x674F:
    case 0x6750:
    case 0x6751:
    case 0x676F:
    case 0x6770:
    case 0x6771:
        return 86021; // Vorbis
    case 0x704F:
        return 86076; // Opus
    case 0x7361:
        return 73728; // AMR narrow-band
    case 0x7362:
    case 0x7363:
        return 73729; // AMR wide-band
    case 0xF1AC:
        return 86028; // FLAC
    default:
        return 0;
    }
}
