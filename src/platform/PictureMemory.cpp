#include "platform/PictureMemory.h"

#include <cstdint>
#include <limits>
#include <sys/mman.h>

namespace platform {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Below one huge page Qt's allocator serves as well.
constexpr size_t kOwnMappingFrom = kHugePage;

struct Mapping {
    void* Start;
    size_t Length;
};

void unmapPicture(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->Start, mapping->Length);
    delete mapping;
}

} // namespace

QImage newPicture(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0 || format == QImage::Format_Invalid)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const uint64_t rowBytes = ((uint64_t(width) * uint64_t(depth) + 31) / 32) * 4;
    const uint64_t bytes = rowBytes * uint64_t(height);
    if (bytes < kOwnMappingFrom || rowBytes > uint64_t(std::numeric_limits<int>::max()) ||
        bytes > uint64_t(std::numeric_limits<qsizetype>::max()) / 2)
        return QImage(width, height, format);
    // Mapped one huge page longer, so that the picture can start on a huge
    // page's border; the ends outside it go back at once.
    const size_t length = (size_t(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return QImage(width, height, format);
    auto* base = static_cast<uint8_t*>(mapped);
    const uintptr_t address = reinterpret_cast<uintptr_t>(base);
    uint8_t* start = base + ((kHugePage - address % kHugePage) % kHugePage);
    if (start > base)
        ::munmap(base, size_t(start - base));
    const size_t tail = size_t(base + length + kHugePage - (start + length));
    if (tail > 0)
        ::munmap(start + length, tail);
    // Advice only: where the kernel gives no huge pages, small ones serve.
    ::madvise(start, length, MADV_HUGEPAGE);
    auto* mapping = new Mapping{start, length};
    QImage picture(start, width, height, qsizetype(rowBytes), format, unmapPicture, mapping);
    if (picture.isNull())
        unmapPicture(mapping);
    return picture;
}

bool preferHugePages(const uchar* start, qsizetype bytes)
{
    if (start == nullptr || bytes <= 0)
        return false;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
    const uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
    const uintptr_t end = (begin + uintptr_t(bytes)) / kHugePage * kHugePage;
    if (end <= first)
        return false;
    return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
}

} // namespace platform
