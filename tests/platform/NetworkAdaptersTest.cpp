/*
 * Checks that adapters are listed from a snapshot system root, and how hardware address texts are
 * parsed.
 */
#include "platform/NetworkAdapters.h"

#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkAdapters, SnapshotInterfacesInIndexOrder)
{
    zt::test::SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    const std::vector<platform::NetworkAdapter> adapters = platform::listNetworkAdapters();
    struct Expected {
        const char* name;
        int32_t index;
        QByteArray address;
        bool isVirtual;
    };
    // Adapters come in ascending index order, and the gap before index 5 is kept. lo has an
    // all-zero address and counts as virtual, as does docker0.
    const Expected expected[] = {
        {"lo", 1, QByteArray(6, '\0'), true},
        {"wlp2s0", 2, QByteArray::fromHex("a4c3f0123456"), false},
        {"enp3s0", 3, QByteArray::fromHex("d8bbc1abcdef"), false},
        {"docker0", 5, QByteArray::fromHex("02426b1c9e01"), true},
    };
    ASSERT_EQ(adapters.size(), std::size(expected));
    for (size_t i = 0; i < adapters.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(adapters[i].name, QLatin1String(expected[i].name));
        EXPECT_EQ(adapters[i].index, expected[i].index);
        EXPECT_EQ(adapters[i].address, expected[i].address);
        EXPECT_EQ(adapters[i].isVirtual, expected[i].isVirtual);
    }
}

TEST(NetworkAdapters, HardwareAddressTexts)
{
    // Colon-separated hex pairs of any length parse, so 20 bytes work as well as 6, and the
    // trailing newline found when the text is read from a file is accepted. An empty text, a lone
    // digit, non-hex digits or dashes all give an empty result.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"a4:c3:f0:12:34:56\n", QByteArray::fromHex("a4c3f0123456")},
        {"00:00:00:00:00:00", QByteArray(6, '\0')},
        {"80:00:02:08:fe:80:00:00:00:00:00:00:00:11:22:33:44:55:66:77", QByteArray::fromHex("80000208fe8000000000000000112233"
                                                                                         "44556677")},
        {"", {}},
        {"a4:c3:f0:12:34:5", {}},
        {"a4:c3:f0:12:34:zz", {}},
        {"a4-c3-f0-12-34-56", {}},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(platform::parseHardwareAddress(text), bytes) << text.toStdString();
}

} // namespace
