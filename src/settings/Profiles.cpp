#include "settings/Profiles.h"

#include "foundation/Logs.h"
#include "platform/Registry.h"
#include "platform/RegistryTypeError.h"
#include "settings/ProgramKey.h"

#include <QCollator>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace {

const QString kDefaultProfile = QStringLiteral("DefaultProfile");
const QString kLoadDirs = QStringLiteral("LoadDirs");
const QString kLoadPathsList = QStringLiteral("LoadPathsList");
const QString kShortcutMark = QStringLiteral("[Ctrl+");
const char* const kKindButtons[] = {"sbImages", "sbVideos", "sbAudios"};
constexpr int32_t kShortcutItems = 10;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What SaveProfile writes besides the option controls, gathered first.
struct TProfileValues {
    QList<TControlValue> Values;
    QString PathsList;
};

TProfileValues gatherProfile(TProfileHost& host)
{
    TProfileValues gathered;
    gathered.Values = host.OptionControlValues();
    gathered.Values.append({QStringLiteral("ScanMode"), host.GetScanMode()});
    for (const char* button : kKindButtons)
        gathered.Values.append({QLatin1String(button), host.KindButtonDown(QLatin1String(button)) ? 1 : 0});
    gathered.Values.append({QStringLiteral("tbSensibility"), host.SensibilityLevel()});
    gathered.Values.append({QStringLiteral("DisplayGroupsWith1Item"), host.DisplayGroupsWith1Item() ? 1 : 0});
    const TProfileFolders* folders = host.ProfileFolders();
    gathered.PathsList = folders ? ProfilePathsText(folders->GetCheckedPaths()) : QString();
    return gathered;
}

void writeValue(Registry& key, const TControlValue& value)
{
    if (const auto* number = std::get_if<int32_t>(&value.Value))
        key.writeInt32(value.Name, *number);
    else
        key.writeString(value.Name, std::get<QString>(value.Value));
}

} // namespace

bool IsValidProfileName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > kMaxProfileNameLength)
        return false;
    if (name.contains(u'\\') || name.contains(kShortcutMark))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString ProfilesKey()
{
    return ProgramSubKey(QStringLiteral("Profiles"));
}

QString ProfileKey(const QString& name)
{
    return ProfilesKey() + u'\\' + name;
}

QStringList GetProfileNames()
{
    Registry registry(Registry::Access::All);
    if (!registry.openKey(ProfilesKey(), true))
        throw RegistryError(QStringLiteral("Cannot open ") + ProfilesKey());
    const QStringList names = registry.getKeyNames();
    registry.closeKey();

    // The C locale's collation knows no case: the names are folded first.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names[i].toCaseFolded()), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    for (const auto& key : keys)
        sorted << names[key.second];
    return sorted;
}

QString GetFirstProfileName()
{
    const QStringList names = GetProfileNames();
    return names.isEmpty() ? QString() : names.first();
}

QString GetDefaultProfileName(bool check)
{
    QString name;
    {
        Registry registry(Registry::Access::Read);
        if (registry.openKey(ProfilesKey(), false))
            name = registry.readString(kDefaultProfile);
    }
    if (!check)
        return name;
    const QStringList names = GetProfileNames();
    const bool stored = std::any_of(names.begin(), names.end(), [&](const QString& n) { return sameName(n, name); });
    return stored ? name : GetFirstProfileName();
}

void SetDefaultProfileName(const QString& name)
{
    Registry registry(Registry::Access::All);
    if (!registry.openKey(ProfilesKey(), true))
        throw RegistryError(QStringLiteral("Cannot open ") + ProfilesKey());
    registry.writeString(kDefaultProfile, name);
    registry.closeKey();
}

bool ProfileExists(const QString& name)
{
    if (!IsValidProfileName(name))
        return false;
    const QStringList names = GetProfileNames();
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return sameName(n, name); });
}

void SaveProfile(TProfileHost& host, const QString& name, int32_t loadDirs, bool fromScratch)
{
    if (!IsValidProfileName(name))
        return;
    const TProfileValues gathered = gatherProfile(host);

    Registry registry(Registry::Access::All);
    if (!registry.openKey(ProfileKey(name), true))
        throw RegistryError(QStringLiteral("Cannot open ") + ProfileKey(name));
    if (fromScratch) {
        const QStringList old = registry.getValueNames();
        for (const QString& value : old)
            if (loadDirs >= 0 || !sameName(value, kLoadDirs))
                registry.deleteValue(value);
    }
    for (const TControlValue& value : gathered.Values)
        writeValue(registry, value);
    registry.writeString(kLoadPathsList, gathered.PathsList);
    if (loadDirs >= 0)
        registry.writeInt32(kLoadDirs, loadDirs != 0 ? 1 : 0);
    registry.closeKey();
}

int32_t LoadProfile(TProfileHost& host, const QString& name)
{
    int32_t result = 1;
    try {
        Registry registry(Registry::Access::Read);
        // A mistyped name must not leave an empty profile behind.
        if (IsValidProfileName(name) && registry.openKey(ProfileKey(name), false)) {
            host.LoadOptionControls(registry);
            host.SetScanMode(registry.readInt32(QStringLiteral("ScanMode")));
            for (const char* button : kKindButtons)
                host.SetKindButtonDown(QLatin1String(button), registry.readInt32(QLatin1String(button)) != 0);
            host.SetSensibilityLevel(registry.readInt32(QStringLiteral("tbSensibility")));
            host.SetDisplayGroupsWith1Item(registry.readInt32(QStringLiteral("DisplayGroupsWith1Item")) != 0);
            if (registry.readInt32(kLoadDirs) != 0) {
                const QList<TProfileFolder> folders = ProfilePathsFromText(registry.readString(kLoadPathsList));
                if (TProfileFolders* tree = host.ProfileFolders()) {
                    tree->UncheckAll();
                    tree->CheckPaths(folders);
                }
            }
            result = 0;
        }
    } catch (const RegistryTypeError& e) {
        ZT_LOG(QStringLiteral("Profile not loaded: ") + e.message(), LOG_WARNING, name, -1);
        result = 2;
    } catch (const std::exception& e) {
        ZT_LOG(QStringLiteral("Profile not loaded: ") + QString::fromUtf8(e.what()), LOG_WARNING, name, -1);
    }
    host.RefreshScanConfigPanels();
    return result;
}

void UpdateProfile(TProfileHost& host, const QString& oldName, const QString& newName, bool loadDirs,
                   bool makeDefault)
{
    if (!IsValidProfileName(newName))
        return;
    const bool sameKey = sameName(oldName, newName);
    SaveProfile(host, newName, loadDirs ? 1 : 0, sameKey);
    if (!sameKey && IsValidProfileName(oldName))
        DeleteProfileKey(oldName);
    if (makeDefault)
        SetDefaultProfileName(newName);
}

bool DeleteProfileKey(const QString& name)
{
    // An empty name would be the whole "Profiles" key.
    if (!IsValidProfileName(name))
        return true;
    Registry registry(Registry::Access::All);
    if (!registry.deleteKey(ProfileKey(name)))
        return true;
    try {
        registry.closeKey();
    } catch (const RegistryError&) {
        return true;
    }
    return false;
}

void CreateFirstProfile(TProfileHost& host)
{
    if (!GetProfileNames().isEmpty())
        return;
    const QString first = QStringLiteral("Profile 0");
    SaveProfile(host, first, 0);
    SetDefaultProfileName(first);
}

bool ReadProfileLoadDirs(const QString& name)
{
    Registry registry(Registry::Access::Read);
    if (!IsValidProfileName(name) || !registry.openKey(ProfileKey(name), false))
        throw RegistryError(QStringLiteral("No profile ") + name);
    return registry.readInt32(kLoadDirs) != 0;
}

void WriteProfileLoadDirs(const QString& name, bool loadDirs)
{
    if (!IsValidProfileName(name))
        return;
    Registry registry(Registry::Access::All);
    if (!registry.openKey(ProfileKey(name), true))
        throw RegistryError(QStringLiteral("Cannot open ") + ProfileKey(name));
    registry.writeInt32(kLoadDirs, loadDirs ? 1 : 0);
    registry.closeKey();
}

QString ProfilePathsText(const QList<TProfileFolder>& folders)
{
    QString text;
    for (const TProfileFolder& folder : folders)
        text += (folder.WithSubfolders ? u'>' : u'|') + folder.Path + QStringLiteral("\r\n");
    return text;
}

QList<TProfileFolder> ProfilePathsFromText(const QString& text)
{
    // Split by hand: a regular expression finds no line break at all in a
    // text that holds a name's escaped byte (no valid UTF-16).
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<TProfileFolder> folders;
    for (const QString& line : lines)
        folders.append({line.mid(1), IsWithSubfoldersLine(line)});
    return folders;
}

bool IsWithSubfoldersLine(const QString& line)
{
    return line.startsWith(u'>');
}

QStringList ProfileMenuCaptions(const QStringList& names)
{
    QStringList captions;
    for (qsizetype i = 0; i < names.size(); ++i)
        captions << (i < kShortcutItems ? names[i] + QStringLiteral("   ") + kShortcutMark + QString::number(i) + u']'
                                        : names[i]);
    return captions;
}

QString ProfileNameFromCaption(const QString& caption)
{
    const qsizetype mark = caption.indexOf(kShortcutMark);
    if (mark < 0)
        return caption;
    qsizetype end = mark;
    while (end > 0 && (caption[end - 1].isSpace() || caption[end - 1].category() == QChar::Other_Control))
        --end;
    return caption.left(end);
}

int32_t FindProfileCaption(const QStringList& captions, const QString& name)
{
    for (qsizetype i = 0; i < captions.size(); ++i)
        if (sameName(ProfileNameFromCaption(captions[i]), name))
            return int32_t(i);
    return -1;
}
