#pragma once

#include <QString>

#include <cstdint>

// Access rights on the files the program keeps (its log, its cache tables).
// Those files live in the user's own data folder, which no other account
// shares, so nothing is widened: opening them to every local user would only
// let others tamper with the cache and read the log. The calls check that
// the object is there and answer as a successful grant.

// Who an access entry is for.
enum class Trustee {
    BuiltinUsers,
};

// The access masks in use.
constexpr uint32_t GENERIC_ALL = 0x10000000;
constexpr uint32_t GENERIC_WRITE = 0x40000000;
constexpr uint32_t GENERIC_READ = 0x80000000;

enum ACCESS_MODE {
    GRANT_ACCESS = 1, // adds to what the trustee has already
};

// Answers 0 when the object exists, else the Windows error code (87 for an
// empty name or an access mode other than GRANT_ACCESS), logged as "Set
// permission error". Permission bits are left as they are.
uint32_t AddAceToObjectsSecurityDescriptor(const QString& objectName, Trustee trustee, uint32_t accessPermissions,
                                           ACCESS_MODE accessMode);

// False when the path exists (the grant counts as made), true when it does not.
bool ExtendUsersGroupRights(const QString& path);
