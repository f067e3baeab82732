/*
 * Assembles the product line from the version and package kind fixed by the build and from the
 * build's pointer width. The chosen words are joined with the caller's separator.
 */
#include "sysinfo/SysinfoProduct.h"

#include <QStringList>

#ifndef ZENTROVO_VERSION_TEXT
#error "ZENTROVO_VERSION_TEXT comes from the build"
#endif
#ifndef ZENTROVO_PACKAGE_KIND
#error "ZENTROVO_PACKAGE_KIND comes from the build"
#endif

namespace {

// The width this build runs at, not the width of the machine.
constexpr int kBits = int(sizeof(void*)) * 8;

} // namespace

// The version word is always present, so the result is never empty. (2, true, "-", 0, false) gives
// "Zentrovo-v" followed by the version, with no kind and no width.
QString GetProductText(int32_t type, bool compact, const QString& separator, int32_t flags, bool withBits)
{
    QStringList words;
    if (type == 1)
        words << QStringLiteral("ZTV");
    else if (type == 2)
        words << QStringLiteral("Zentrovo");
    words << QStringLiteral("v" ZENTROVO_VERSION_TEXT);
    if (flags & 1)
        words << QStringLiteral(ZENTROVO_PACKAGE_KIND);
    if (withBits)
        words << (compact ? QStringLiteral("x%1").arg(kBits) : QStringLiteral("(%1 bits)").arg(kBits));
    return words.join(separator);
}
