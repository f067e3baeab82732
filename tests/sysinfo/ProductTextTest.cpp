/*
 * Checks GetProductText for the argument combinations its callers use: product type, compact form,
 * separator, flags and whether the bit width is added. The static_assert limits the test to 64-bit
 * builds, where the expected "x64" and "(64 bits)" texts hold.
 */
#include "sysinfo/SysinfoProduct.h"

#include <gtest/gtest.h>

namespace {

// The expected texts assume the default package kind and a 64-bit build.
static_assert(sizeof(void*) == 8);

TEST(ProductText, FormsOfItsCallers)
{
    // The fields follow GetProductText's parameters in order, with caller naming the case in
    // failure messages.
    struct Case {
        const char* caller;
        int32_t type;
        bool compact;
        const char* separator;
        int32_t flags;
        bool withBits;
        const char* expected;
    };
    const Case cases[] = {
        {"log's first line and support summary", 1, true, " ", 3, true, "ZTV v13.004 SRC x64"},
        {"main window caption", 2, false, "  ", 2, true, "Zentrovo  v13.004  (64 bits)"},
        {"main window version label", 0, false, " ", 2, true, "v13.004 (64 bits)"},
        {"unknown type is no name", 7, true, "|", 1, false, "v13.004|SRC"},
        {"negative type is no name", -1, false, " ", 0, false, "v13.004"},
        {"name and version only", 2, true, ", ", 4, false, "Zentrovo, v13.004"},
        {"empty separator", 1, true, "", 1, true, "ZTVv13.004SRCx64"},
    };
    // Across the cases: type 1 in compact form gives "ZTV" and type 2 gives "Zentrovo", while 0, 7
    // and -1 give no name. Flags 1 and 3 add "SRC"; 0, 2 and 4 do not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        EXPECT_EQ(GetProductText(c.type, c.compact, QString::fromLatin1(c.separator), c.flags, c.withBits),
                  QString::fromLatin1(c.expected));
    }
}

} // namespace
