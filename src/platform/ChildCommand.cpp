#include "platform/ChildCommand.h"

#include "platform/FileNames.h"

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

bool isExecutableFile(const QByteArray& path)
{
    struct stat facts {};
    return ::stat(path.constData(), &facts) == 0 && S_ISREG(facts.st_mode) && ::access(path.constData(), X_OK) == 0;
}

// As the shell finds a command: the first folder of $PATH that holds it; an
// empty entry stands for the current folder.
QByteArray findInPath(const QByteArray& name)
{
    const char* set = std::getenv("PATH");
    const QByteArray path = set != nullptr ? QByteArray(set) : QByteArrayLiteral("/usr/local/bin:/usr/bin:/bin");
    for (const QByteArray& folder : path.split(':')) {
        const QByteArray candidate = (folder.isEmpty() ? QByteArrayLiteral(".") : folder) + '/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

bool setsVariable(const char* entry, const std::vector<QByteArray>& names)
{
    for (const QByteArray& name : names) {
        if (std::strncmp(entry, name.constData(), size_t(name.size())) == 0 && entry[name.size()] == '=')
            return true;
    }
    return false;
}

} // namespace

QString findProgram(const QString& program)
{
    const QByteArray name = nameToBytes(program);
    if (name.isEmpty() || name.contains('\0'))
        return {};
    if (name.contains('/'))
        return name.startsWith('/') && isExecutableFile(name) ? program : QString();
    return nameFromBytes(findInPath(name));
}

ChildCommand::ChildCommand(const QString& program, const QStringList& arguments,
                           const QList<std::pair<QString, QString>>& environment)
{
    const QByteArray name = nameToBytes(program);
    if (name.isEmpty() || name.contains('\0'))
        return;
    m_file = name.contains('/') ? name : findInPath(name);
    if (m_file.isEmpty())
        return;

    m_argv.reserve(size_t(arguments.size()) + 1);
    m_argv.push_back(m_file);
    for (const QString& argument : arguments)
        m_argv.push_back(nameToBytes(argument));
    for (const QByteArray& argument : m_argv)
        m_argvPointers.push_back(argument.constData());
    m_argvPointers.push_back(nullptr);

    if (environment.isEmpty())
        return;
    std::vector<QByteArray> names;
    for (const auto& [variable, value] : environment)
        names.push_back(nameToBytes(variable));
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!setsVariable(*entry, names))
            m_environment.emplace_back(*entry);
    }
    for (const auto& [variable, value] : environment)
        m_environment.push_back(nameToBytes(variable) + '=' + nameToBytes(value));
    for (const QByteArray& entry : m_environment)
        m_environmentPointers.push_back(entry.constData());
    m_environmentPointers.push_back(nullptr);
}

char* const* ChildCommand::envp() const
{
    return m_environmentPointers.empty() ? environ : const_cast<char* const*>(m_environmentPointers.data());
}

} // namespace platform
