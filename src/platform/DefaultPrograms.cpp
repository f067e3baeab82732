#include "platform/DefaultPrograms.h"

#include "platform/ChildCommand.h"
#include "platform/ChildProcess.h"
#include "platform/FileFacts.h"
#include "platform/FileUrl.h"
#include "platform/XdgSearchFolders.h"
#include "platform/RegularFile.h"

#include <QHash>
#include <QMimeDatabase>

#include <mutex>
#include <vector>

namespace platform {

namespace {

using IniGroups = QHash<QString, QHash<QString, QString>>;

// Far above the system's association cache; a larger file is no list.
constexpr qsizetype kMaxIniBytes = 16 << 20;

std::mutex gOpenerMutex;
FileOpener gOpener;

QStringList applicationFolders()
{
    QStringList folders;
    for (const QString& data : xdgDataDirs())
        folders.append(data + QStringLiteral("/applications"));
    return folders;
}

// The mimeapps.list files, most important first: for each folder the
// current desktop's own lists before the common one.
QStringList mimeAppsLists()
{
    QStringList desktops;
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(desktop.toLower());
    QStringList folders = xdgConfigDirs();
    folders += applicationFolders();
    QStringList files;
    for (const QString& folder : folders) {
        for (const QString& desktop : desktops)
            files.append(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"));
        files.append(folder + QStringLiteral("/mimeapps.list"));
    }
    return files;
}

// Groups of key=value lines; the first occurrence of a key wins.
IniGroups readIni(const QString& path)
{
    IniGroups groups;
    QByteArray content;
    QString problem;
    if (readRegularFile(path, kMaxIniBytes, content, problem) != RegularFileRead::Read)
        return groups;
    QString group;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        auto& values = groups[group];
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

// A string value's escapes: \s \n \t \r \\.
QString unescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else
            out += next;
    }
    return out;
}

// Exec= arguments: blanks separate them, double quotes group them, and
// inside quotes a backslash makes ", `, $ and \ literal.
QStringList splitExec(const QString& command)
{
    QStringList arguments;
    QString current;
    bool open = false;
    bool quoted = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < command.size() && QStringView(u"\"`$\\").contains(command.at(i + 1)))
                current += command.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u' ') {
            if (open)
                arguments.append(current);
            current.clear();
            open = false;
        } else if (c == u'"') {
            quoted = true;
            open = true;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        arguments.append(current);
    return arguments;
}

std::optional<DesktopEntry> installedEntry(const QString& id)
{
    if (id.contains(u'/'))
        return std::nullopt;
    for (const QString& folder : applicationFolders()) {
        const QString path = folder + u'/' + id;
        if (FileFacts facts; readFileFacts(path, facts, true) == 0)
            return readDesktopEntry(path); // the first one found hides the others
    }
    return std::nullopt;
}

std::optional<DesktopEntry> firstInstalled(const QString& ids)
{
    for (const QString& id : ids.split(u';', Qt::SkipEmptyParts)) {
        if (auto entry = installedEntry(id.trimmed()))
            return entry;
    }
    return std::nullopt;
}

// `arg` with its inline field codes replaced; deprecated codes vanish.
QString expandInline(const QString& arg, const DesktopEntry& entry, const QString& file)
{
    QString out;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        if (arg.at(i) != u'%' || i + 1 == arg.size()) {
            out += arg.at(i);
            continue;
        }
        const QChar code = arg.at(++i);
        if (code == u'%')
            out += u'%';
        else if (code == u'c')
            out += entry.name;
        else if (code == u'k')
            out += entry.path;
        else if (code == u'f' || code == u'F')
            out += file;
        else if (code == u'u' || code == u'U')
            out += QString::fromLatin1(fileUrl(file));
    }
    return out;
}

} // namespace

QString mimeTypeOfName(const QString& fileName)
{
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

std::optional<DesktopEntry> readDesktopEntry(const QString& path)
{
    const IniGroups groups = readIni(path);
    const auto group = groups.find(QStringLiteral("Desktop Entry"));
    if (group == groups.end())
        return std::nullopt;
    const QHash<QString, QString>& values = *group;
    if (values.value(QStringLiteral("Type"), QStringLiteral("Application")) != u"Application" ||
        values.value(QStringLiteral("Hidden")) == u"true")
        return std::nullopt;
    DesktopEntry entry;
    entry.path = path;
    entry.name = unescapeValue(values.value(QStringLiteral("Name")));
    entry.icon = unescapeValue(values.value(QStringLiteral("Icon")));
    entry.exec = splitExec(unescapeValue(values.value(QStringLiteral("Exec"))));
    if (entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> defaultProgramFor(const QString& mimeType)
{
    QStringList kinds{mimeType};
    const QMimeType known = QMimeDatabase().mimeTypeForName(mimeType);
    if (known.isValid()) {
        if (known.name() != mimeType)
            kinds.append(known.name()); // an alias
        kinds += known.allAncestors();
    }

    std::vector<IniGroups> lists;
    for (const QString& file : mimeAppsLists())
        lists.push_back(readIni(file));
    std::vector<IniGroups> caches;
    for (const QString& folder : applicationFolders())
        caches.push_back(readIni(folder + QStringLiteral("/mimeinfo.cache")));

    for (const QString& kind : kinds) {
        for (const char* group : {"Default Applications", "Added Associations"}) {
            for (const IniGroups& list : lists) {
                if (auto entry = firstInstalled(list.value(QString::fromLatin1(group)).value(kind)))
                    return entry;
            }
        }
        for (const IniGroups& cache : caches) {
            if (auto entry = firstInstalled(cache.value(QStringLiteral("MIME Cache")).value(kind)))
                return entry;
        }
    }
    return std::nullopt;
}

QString programOfEntry(const DesktopEntry& entry)
{
    if (entry.exec.isEmpty())
        return QString();
    return findProgram(entry.exec.first());
}

bool startEntryWithFile(const DesktopEntry& entry, const QString& file)
{
    QStringList arguments;
    for (const QString& arg : entry.exec) {
        if (arg == u"%f" || arg == u"%F") {
            arguments.append(file);
        } else if (arg == u"%u" || arg == u"%U") {
            arguments.append(QString::fromLatin1(fileUrl(file)));
        } else if (arg == u"%i") {
            if (!entry.icon.isEmpty())
                arguments << QStringLiteral("--icon") << entry.icon;
        } else {
            const QString expanded = expandInline(arg, entry, file);
            if (!expanded.isEmpty() || arg.isEmpty())
                arguments.append(expanded);
        }
    }
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return startChildDetached(program, arguments);
}

bool openWithDesktop(const QString& file)
{
    const QByteArray url = fileUrl(file);
    FileOpener opener;
    {
        std::lock_guard lock(gOpenerMutex);
        opener = gOpener;
    }
    if (opener)
        return opener(QUrl::fromEncoded(url, QUrl::StrictMode));
    return startChildDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(url)});
}

void setFileOpener(FileOpener opener)
{
    std::lock_guard lock(gOpenerMutex);
    gOpener = std::move(opener);
}

} // namespace platform
