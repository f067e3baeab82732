/*
 * Answers access-grant requests on the program's files by checking that the object exists, without
 * changing any permission bits. AddAceToObjectsSecurityDescriptor reads the object's facts only
 * for GRANT_ACCESS and logs any failure together with the trustee's text. ExtendUsersGroupRights
 * calls it for the built-in users group with full access.
 */
#include "foundation/LibGenPermissions.h"

#include "foundation/Logs.h"
#include "platform/FileFacts.h"
#include "platform/WinErrors.h"

namespace {

QString trusteeText(Trustee trustee)
{
    switch (trustee) {
    case Trustee::BuiltinUsers:
        return QStringLiteral("BUILTIN\\Users");
    }
    return {};
}

} // namespace

uint32_t AddAceToObjectsSecurityDescriptor(const QString& objectName, Trustee trustee, uint32_t /*accessPermissions*/,
                                           ACCESS_MODE accessMode)
{
    if (objectName.isEmpty())
        return platform::kErrorInvalidParameter;
    // Starting from the invalid-parameter code means any mode other than GRANT_ACCESS is logged
    // and returned without touching the file system.
    uint32_t error = platform::kErrorInvalidParameter;
    if (accessMode == GRANT_ACCESS) {
        platform::FileFacts facts;
        error = platform::readFileFacts(objectName, facts, true);
    }
    if (error != platform::kErrorSuccess) {
        ZT_LOG_AT(QStringLiteral("LibGen"), QString::fromLatin1(__func__), QStringLiteral("Set permission error"),
                  LOG_ERROR, objectName + QStringLiteral(" <= ") + trusteeText(trustee), int32_t(error));
    }
    return error;
}

bool ExtendUsersGroupRights(const QString& path)
{
    return AddAceToObjectsSecurityDescriptor(path, Trustee::BuiltinUsers, GENERIC_ALL, GRANT_ACCESS) != 0;
}
