#include "locations/DiskViewHostNames.h"

bool IsAcceptableHostName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255)
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString HostNameOfServerPath(const QString& path)
{
    const QString name = path.startsWith(u"//") ? path.mid(2) : path;
    return IsAcceptableHostName(name) ? name : QString();
}
