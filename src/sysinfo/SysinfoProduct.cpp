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

QString GetProductText(int32_t type, bool compact, const QString& separator, int32_t flags, bool withBits)
{
    QStringList pieces;
    if (type == 1)
        pieces << QStringLiteral("ZTV");
    else if (type == 2)
        pieces << QStringLiteral("Zentrovo");
    pieces << QStringLiteral("v" ZENTROVO_VERSION_TEXT);
    if (flags & 1)
        pieces << QStringLiteral(ZENTROVO_PACKAGE_KIND);
    if (withBits)
        pieces << (compact ? QStringLiteral("x%1").arg(kBits) : QStringLiteral("(%1 bits)").arg(kBits));
    return pieces.join(separator);
}
