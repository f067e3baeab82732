#include "model/ScanItemFoundFile.h"

WIN32_FIND_DATAW ExpandCompactFindData(const TCompactFindData& compact)
{
    WIN32_FIND_DATAW data;
    data.dwFileAttributes = compact.Attributes;
    data.ftCreationTime = compact.CreationTime;
    data.ftLastAccessTime = compact.LastAccessTime;
    data.ftLastWriteTime = compact.LastWriteTime;
    data.nFileSizeHigh = uint32_t(compact.Size >> 32);
    data.nFileSizeLow = uint32_t(compact.Size);
    if (compact.Name != nullptr)
        data.cFileName = *compact.Name;
    return data;
}
