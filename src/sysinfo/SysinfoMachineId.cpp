#include "sysinfo/SysinfoMachineId.h"

#include "foundation/Md5.h"
#include "platform/NetworkAdapters.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoHardware.h"
#include "sysinfo/SysinfoMotherboard.h"

#include <map>
#include <string_view>

namespace {

// The salts make the identifiers the program's own: the same hardware values
// digested by another program give other numbers. Never change them, or every
// machine gets new identifiers.
constexpr std::string_view kBoardSalt = "ZtvBoard1|"; // ends with the board text's separator
constexpr std::string_view kDiskSalt = "Zentrovo-disk-salt-2417!";
constexpr std::string_view kNetworkSalt = "ZtvNetSalt#42";
constexpr std::string_view kSerialSalt = "ZtvBoardSerial";
static_assert(kBoardSalt.size() == 10 && kBoardSalt.back() == '|');
static_assert(kDiskSalt.size() == 24);
static_assert(kNetworkSalt.size() == 13);
static_assert(kSerialSalt.size() == 14);

constexpr uint64_t kLow48Bits = (uint64_t(1) << 48) - 1;

// The folder whose disk the IDS identifier describes: the system's own
// application data, on the disk the system runs from.
const QString kSharedDataFolder = QStringLiteral("/var/lib");

QString Salt(std::string_view salt)
{
    return QString::fromLatin1(salt.data(), qsizetype(salt.size()));
}

int64_t DigestNumber(const QString& text)
{
    return Md5DigestNumber(nullptr, text, true);
}

QString DigestPrefix(const QString& text, qsizetype digits)
{
    return QString::fromLatin1(Md5DigestText(nullptr, text).left(digits)).toUpper();
}

QString HexDigits(uint64_t value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

// The first adapter that is a device and has an Ethernet-sized address; 0
// when there is none.
uint64_t AdapterAddress()
{
    for (const platform::NetworkAdapter& adapter : platform::listNetworkAdapters()) {
        if (adapter.isVirtual || adapter.address.size() != 6)
            continue;
        uint64_t address = 0;
        for (const char byte : adapter.address)
            address = (address << 8) | uint8_t(byte);
        return address;
    }
    return 0;
}

} // namespace

uint64_t GetMachineIdMAC()
{
    std::map<QString, QString> values;
    QString first;
    GetHardwareInformation(first, &values, QStringLiteral("Win32_BaseBoard"),
                           {QStringLiteral("Product"), QStringLiteral("Version")});
    const QString text = Salt(kBoardSalt) + values[QStringLiteral("Win32_BaseBoard::Product")] + QLatin1Char('|')
                         + values[QStringLiteral("Win32_BaseBoard::Version")] + QLatin1Char('|');
    return uint64_t(DigestNumber(text)) & kLow48Bits;
}

int64_t GetMachineIdIDS()
{
    const SysInfo disk(kSharedDataFolder);
    return DigestNumber(disk.VendorId + disk.ProductId + disk.ProductRevision + disk.SerialNumber + Salt(kDiskSalt));
}

void GetMachineIdMAC2(QString& text)
{
    text = DigestPrefix(HexDigits(AdapterAddress(), 12) + Salt(kNetworkSalt), 12);
}

int64_t GetBoardSerialValue()
{
    QString serial;
    GetBoardSerialNumber(serial);
    return DigestNumber(serial + Salt(kSerialSalt));
}

void GetMachineIdMBSN(QString& text)
{
    const int64_t number = GetBoardSerialValue();
    text = number == 0 ? QStringLiteral("0000000000000000") : DigestPrefix(HexDigits(uint64_t(number), 16), 16);
}

QString MachineIdMacText(uint64_t mac)
{
    return HexDigits(mac, 12);
}

QString MachineIdIdsText(int64_t ids)
{
    return HexDigits(uint64_t(ids), 16);
}
