#pragma once

#include <QString>

// Who runs the program and on which computer. The interface language is in
// SysinfoLanguage.h.

// The login name of the account the program runs as; "???" when the system
// cannot name it.
QString GetUserAccountName();

// The user's home folder (HOME, else the account's home), asked anew at each
// call so that a changed environment is seen.
QString GetUserProfilePath();

// The last name of the profile folder: the text after its last "/", the
// whole path when it holds none, empty when it ends with "/".
QString GetUserProfileName();
QString ProfileNameOfPath(const QString& profilePath);

// The computer's host name, whole whatever its length; empty when it cannot
// be read.
QString GetComputerNameText();

// Whether the account administers the machine (the super-user, or a member
// of sudo, wheel or admin).
bool IsUserAnAdmin();
