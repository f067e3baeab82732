#include "locations/WpdObject.h"

#include "filekinds/IdCardsMap.h"
#include "locations/Wpd.h"
#include "locations/WpdLog.h"
#include "settings/SettingsLimits.h"

#include <array>
#include <utility>

namespace {

// What a property read answers when the device did not give the property.
constexpr int32_t kHrNotFound = int32_t(0x80070490);
constexpr int32_t kRetryStepMs = 200;

const QString kWpdFailed = QStringLiteral("WPD failed!");
const QString kUnrecoveredData = QStringLiteral("WPD unrecovered data!");
const QString kUnknownName = QStringLiteral("?/:<Unknown>");

struct TContentTypeRow {
    const char16_t* Text;
    int32_t Kind;
};

constexpr std::array<TContentTypeRow, 9> kContentTypes{{
    {u"{EF2107D5-A52A-4243-A26B-62D4176D7603}", WPD_CONTENT_IMAGE},
    {u"{9261B03C-3D78-4519-85E3-02C5E1F50BB9}", WPD_CONTENT_VIDEO},
    {u"{4AD2C85E-5E2D-45E5-8864-4F229E3C6CF0}", WPD_CONTENT_AUDIO},
    {u"{680ADF52-950A-4041-9B41-65E393648155}", WPD_CONTENT_DOCUMENT},
    {u"{0085E0A6-8D34-45D7-BC5C-447E59C73D48}", WPD_CONTENT_GENERIC_FILE},
    {u"{9CD20ECF-3B50-414F-A641-E473FFE45751}", WPD_CONTENT_MEMO},
    {u"{D269F96A-247C-4BFF-98FB-97F3C49220E6}", WPD_CONTENT_PROGRAM},
    {u"{27E2E392-A111-48E0-AB0C-E17705A05F85}", WPD_CONTENT_FOLDER},
    {u"{99ED0160-17FF-4C44-9D98-1D7A6F941921}", WPD_CONTENT_FUNCTIONAL_OBJECT},
}};

int32_t kindOfFileName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const TExtIdCards* cards = gExtIdCards.load(std::memory_order_acquire);
    if (dot < 0 || cards == nullptr)
        return WPD_CONTENT_GENERIC_FILE;
    const uint8_t kind = cards->GetFileKind(name.mid(dot).toLower());
    return kind >= FT_IMAGE && kind <= 3 ? int32_t(kind) : WPD_CONTENT_GENERIC_FILE;
}

} // namespace

int32_t WpdContentKind(const QString& contentType, const std::optional<QString>& originalFileName)
{
    for (const TContentTypeRow& row : kContentTypes)
        if (contentType == QStringView(row.Text))
            return row.Kind;
    return originalFileName ? kindOfFileName(*originalFileName) : WPD_CONTENT_UNSPECIFIED;
}

TWpdObject::TWpdObject(TWpdDevice& device, const QString& objectId, const QString& path)
    : usObjectID(objectId)
    , Device(device)
    , usPath(path)
    , usObjectOriginalFileName(kUnknownName)
    , usObjectName(kUnknownName)
{
}

TWpdObject::~TWpdObject()
{
    ReleaseEarly();
}

void TWpdObject::LetGo()
{
    if (std::exchange(m_holdsLock, false))
        Device.Lock.unlock();
}

void TWpdObject::ReleaseEarly()
{
    m_attributes.reset();
    LetGo();
}

int32_t TWpdObject::AskWhileBusy(const char* function, const std::atomic<bool>* abort,
                                 const std::function<int32_t()>& request)
{
    TWpdClock& clock = Device.Clock;
    const int64_t start = clock.NowMs();
    int32_t result = request();
    if (result != platform::kHrBusy)
        return result;
    while (result == platform::kHrBusy) {
        const int64_t waited = clock.NowMs() - start;
        if (!PortableDeviceRetryAllowed(waited)) {
            WPD_LOG(function, QStringLiteral("WPD failed! Ressource busy!"), LOG_VERBOSE, Id4Logs(), -1);
            break;
        }
        if (!PortableDeviceSearchRetryAllowed(Device.BusyWaitedMs.load() + waited)) {
            if (!Device.BusyBoundLogged.exchange(true))
                WPD_LOG(function, QStringLiteral("WPD device busy for too long! Busy objects are left out."),
                        LOG_WARNING, Device.Id4Logs(), -1);
            break;
        }
        clock.SleepMs(kRetryStepMs);
        if (abort != nullptr && abort->load(std::memory_order_relaxed))
            break;
        result = request();
    }
    Device.BusyWaitedMs += clock.NowMs() - start;
    return result;
}

int32_t TWpdObject::Open(const std::atomic<bool>* abort)
{
    Device.Lock.lock();
    m_holdsLock = true;
    m_content = Device.Content();
    if (m_content == nullptr) {
        WPD_LOG("Open", QStringLiteral("WPD failed! pPortableDeviceContent is NULL!"), LOG_ERROR, Id4Logs(), -1);
        LetGo();
        return platform::kHrPointer;
    }
    platform::PortableObjectProperties properties;
    const int32_t result =
        AskWhileBusy("Open", abort, [&] { return m_content->GetProperties(usObjectID, properties); });
    if (result < 0) {
        WPD_LOG("Open", kWpdFailed, LOG_ERROR, Id4Logs(), result);
        LetGo();
        return result;
    }
    m_attributes = std::move(properties);
    Identity = m_attributes->Identity.value_or(platform::PortableObjectIdentity());
    RetrieveObjectNames();
    RetrieveContentType();
    RetrieveObjectSize();
    RetrieveDateModified();
    RetrieveExtraData();
    return platform::kHrOk;
}

bool TWpdObject::AttributesMissing(const char* function) const
{
    if (m_attributes)
        return false;
    WPD_LOG(function, QStringLiteral("WPD failed! pAttributes is NULL!"), LOG_ERROR, Id4Logs(), -1);
    return true;
}

int32_t TWpdObject::RetrieveObjectNames()
{
    if (AttributesMissing("RetrieveObjectNames"))
        return platform::kHrFail;
    if (m_attributes->Name) {
        usObjectName = *m_attributes->Name;
        iNamesRead |= kObjectNameRead;
    }
    if (m_attributes->OriginalFileName) {
        usObjectOriginalFileName = *m_attributes->OriginalFileName;
        iNamesRead |= kOriginalFileNameRead;
    }
    if (iNamesRead == 0) {
        WPD_LOG("RetrieveObjectNames", QStringLiteral("WPD unrecovered ObjectNames!"), LOG_WARNING, Id4Logs(),
                kHrNotFound);
        return kHrNotFound;
    }
    return platform::kHrOk;
}

int32_t TWpdObject::RetrieveContentType()
{
    if (AttributesMissing("RetrieveContentType"))
        return platform::kHrFail;
    if (!m_attributes->ContentType) {
        WPD_LOG("RetrieveContentType", kUnrecoveredData, LOG_VERBOSE, Id4Logs(), kHrNotFound);
        eContentType = WPD_CONTENT_NOT_READ;
        return kHrNotFound;
    }
    usContentType = *m_attributes->ContentType;
    eContentType = WpdContentKind(usContentType, (iNamesRead & kOriginalFileNameRead)
                                                     ? std::optional<QString>(usObjectOriginalFileName)
                                                     : std::nullopt);
    return platform::kHrOk;
}

int32_t TWpdObject::RetrieveObjectSize()
{
    if (AttributesMissing("RetrieveObjectSize"))
        return platform::kHrFail;
    if (!m_attributes->Size) {
        WPD_LOG("RetrieveObjectSize", kUnrecoveredData, LOG_VERBOSE, Id4Logs(), kHrNotFound);
        return kHrNotFound;
    }
    iObjectSize = *m_attributes->Size;
    return platform::kHrOk;
}

int32_t TWpdObject::RetrieveDateModified()
{
    if (!m_attributes || !m_attributes->DateModified) {
        WPD_LOG("RetrieveDateModified", kUnrecoveredData, LOG_VERBOSE, Id4Logs(), kHrNotFound);
        return kHrNotFound;
    }
    ftDateModified = *m_attributes->DateModified;
    return platform::kHrOk;
}

int32_t TWpdObject::RetrieveExtraData()
{
    if (AttributesMissing("RetrieveExtraData"))
        return platform::kHrFail;
    const std::array<std::pair<const std::optional<bool>*, bool*>, 3> flags{{
        {&m_attributes->Hidden, &bHidden},
        {&m_attributes->CanDelete, &bCanDelete},
        {&m_attributes->System, &bSystem},
    }};
    for (const auto& [value, field] : flags) {
        if (!*value) {
            WPD_LOG("RetrieveExtraData", kUnrecoveredData, LOG_VERBOSE, Id4Logs(), kHrNotFound);
            return kHrNotFound;
        }
        *field = **value;
    }
    return platform::kHrOk;
}

QString TWpdObject::GetDisplayName() const
{
    if (iNamesRead & kOriginalFileNameRead)
        return usObjectOriginalFileName;
    if (iNamesRead & kObjectNameRead)
        return usObjectName;
    return QString();
}

QString TWpdObject::GetDeviceName() const
{
    return Device.DeviceName;
}

QString TWpdObject::Id4Logs() const
{
    return QStringLiteral("Path=\"") + usPath + QStringLiteral("\" \"ObjectOriginalFileName=") +
           usObjectOriginalFileName + QStringLiteral("\" \"ObjectName=") + usObjectName +
           QStringLiteral("\" \"ObjectID=") + usObjectID + u'"';
}
