#pragma once

#include <QString>

// Host names reach the tree typed by the user, from the stored list of added
// servers and from the network. They become node names, paths ("//host") and
// smb:// URLs, so only a plain name is let in.

// 1 to 255 characters, none of them a control character, "/" or "\".
bool IsAcceptableHostName(const QString& name);

// The host name of a stored or dropped server path: a leading "//" is taken
// off when there is one, and only then. Empty when what is left is not
// acceptable.
QString HostNameOfServerPath(const QString& path);
