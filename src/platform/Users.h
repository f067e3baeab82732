#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Who runs the program and on which machine.
namespace platform {

// The login name of the account the process runs as (its effective user);
// empty when the account database does not know it.
QString accountName();

// The machine's host name at its full length; empty when it cannot be read.
QString hostName();

// The names of the groups the process belongs to (effective and
// supplementary); a group the database does not know is left out.
QStringList processGroupNames();

// Whether an account may act for the system: the super-user, or a member of
// one of the groups that administer the machine (sudo, wheel, admin).
bool isAdministratorAccount(uid_t effectiveUser, const QStringList& groupNames);

// The same for the running process.
bool isAdministrator();

} // namespace platform
