#include "metadata/MetadataImageTagNames.h"

namespace {

struct TagName {
    uint32_t Tag;
    const char* Name;
};

// Directory pointers, whose names the directory reader's warnings carry,
// and the program's own GPS pseudo-tags.
constexpr TagName kTagNames[] = {
    {0x014A, "SubIFD"},        {0x5001, "GPS-Longitude"}, {0x5002, "GPS-Latitude"},
    {0x5003, "GPS-Altitude"},  {0x8769, "ExifOffset"},    {0x8825, "GPSInfo"},
};

} // namespace

QString ExifTagName(uint32_t tag)
{
    for (const TagName& entry : kTagNames)
        if (entry.Tag == tag)
            return QString::fromLatin1(entry.Name);
    return QStringLiteral("<TAG NOT FOUND>");
}

QByteArray ExifDeviceName(const QByteArray& make, const QByteArray& model)
{
    return make + ':' + model;
}
