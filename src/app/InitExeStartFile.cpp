#include "app/InitExeStartFile.h"

#include "app/InitExeWorkingDir.h"
#include "app/LibSpec.h"
#include "foundation/IniFile.h"
#include "foundation/LibGenFolderTrees.h"
#include "foundation/TextDecode.h"
#include "platform/FileFacts.h"
#include "platform/FileHandle.h"
#include "settings/Sregistry.h"

#include <QByteArray>

#include <optional>

namespace {

constexpr uint32_t kErrorNotEnoughMemory = 8;

// 0 and the whole file, or the error that stopped the reading.
uint32_t readWhole(const QString& path, QByteArray& bytes)
{
    platform::FileHandle file;
    uint32_t error = file.open(path, platform::FileHandle::Access::ReadOnly);
    int64_t size = 0;
    if (error == 0)
        error = file.size(size);
    if (error == 0 && size > kMaxStartFileBytes)
        error = kErrorNotEnoughMemory;
    if (error == 0) {
        bytes.resize(qsizetype(size));
        if (size > 0)
            error = file.readAt(0, bytes.data(), size_t(size));
    }
    if (error != 0)
        bytes.clear();
    return error;
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TStartFileParams& StartFileParams()
{
    static TStartFileParams params;
    return params;
}

TStartFileParams ReadStartFileAt(const QString& path, const QString& section)
{
    TStartFileParams params;
    platform::FileFacts facts;
    if (platform::readFileFacts(path, facts, true) != 0)
        return params;
    params.StartFileFound = true;

    QByteArray bytes;
    params.ReadError = readWhole(path, bytes);
    if (params.ReadError != 0)
        return params;
    params.FileContent = DecodeFileText(bytes, false);

    const TIniFile ini(params.FileContent);
    params.ValidSection = ini.KeyCount(section) > 0;
    if (!params.ValidSection)
        return params;
    const auto flag = [&ini, &section](const char* key) {
        return ini.Integer(section, QString::fromLatin1(key)).value_or(0) != 0;
    };
    params.RegistryDelete = flag("7196");
    params.PgmDataDelete = flag("7263");
    params.AppDataDelete = flag("7319");
    params.LogNoCrypt = flag("3960");
    // The logger knows the indices 0 to 3; anything else is the default.
    const int64_t level = ini.Integer(section, QStringLiteral("3483")).value_or(-1);
    params.LogLevel = level >= 0 && level <= 3 ? int32_t(level) : -1;
    params.DebugMode = flag("5397");
    params.CrashMode = flag("9620");
    return params;
}

void ApplyStartFileDeletions(const TStartFileParams& params)
{
    if (params.RegistryDelete)
        DeleteRegistryKey();
    if (params.PgmDataDelete)
        DeleteWorkingDirKeepingStorage();
    if (params.AppDataDelete)
        DeleteFolderTree(GetExtraLibFolder(), false);
}

void ReadStartFile()
{
    TStartFileParams& params = StartFileParams();
    params = ReadStartFileAt(GetStartFilePath(), GetStartFileSection());
    if (params.ValidSection)
        ApplyStartFileDeletions(params);
}

QString GetStartFileReport(const TStartFileParams& params)
{
    QString text = QStringLiteral("StartFileFound=") + flagText(params.StartFileFound) + u'\t';
    if (!params.StartFileFound)
        return text;
    if (params.ReadError != 0)
        text += QStringLiteral("ReadError=") + QString::number(params.ReadError) + QStringLiteral("\r\n");
    text += QStringLiteral("ValidSection=") + flagText(params.ValidSection) + QStringLiteral("\r\n")
        + QStringLiteral("RegistryDelete (7196)=") + flagText(params.RegistryDelete) + QStringLiteral("\r\n")
        + QStringLiteral("PgmDataDelete (7263)=") + flagText(params.PgmDataDelete) + QStringLiteral("\r\n")
        + QStringLiteral("AppDataDelete (7319)=") + flagText(params.AppDataDelete) + QStringLiteral("\r\n")
        + QStringLiteral("LogNoCrypt (3960)=") + flagText(params.LogNoCrypt) + QStringLiteral("\r\n")
        + QStringLiteral("LogLevel (3483)=") + QString::number(params.LogLevel) + QStringLiteral("\r\n")
        + QStringLiteral("DebugMode (5397)=") + flagText(params.DebugMode) + QStringLiteral("\r\n")
        + QStringLiteral("CrashMode (9620)=") + flagText(params.CrashMode) + QStringLiteral("\r\n")
        + QStringLiteral("\r\nFile Content:\r\n=============\r\n") + params.FileContent;
    return text;
}
