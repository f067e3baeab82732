#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The exact bytes a child process is started with: its file, its argument
// vector and its environment. Every text goes through the platform's name
// codec, so a path that holds bytes that are not UTF-8 reaches the child as
// the very bytes it names on the disk.
namespace platform {

// The program a child would be started from: an absolute path when it names
// an executable file, else the first folder of $PATH that holds the bare
// name as one; "" when there is none.
QString findProgram(const QString& program);

class ChildCommand {
public:
    // Finds the program (a bare name is looked up in $PATH) and encodes the
    // arguments. `environment` is set on top of the program's own; empty
    // keeps the program's environment as it is.
    ChildCommand(const QString& program, const QStringList& arguments,
                 const QList<std::pair<QString, QString>>& environment = {});

    // False when there is no program to start: an empty name, or a bare name
    // that no folder of $PATH holds as an executable file.
    bool found() const { return !m_file.isEmpty(); }

    // For execve and posix_spawn: valid while this object lives unchanged.
    const char* file() const { return m_file.constData(); }
    char* const* argv() const { return const_cast<char* const*>(m_argvPointers.data()); }
    char* const* envp() const;

private:
    QByteArray m_file;
    std::vector<QByteArray> m_argv;
    std::vector<const char*> m_argvPointers;
    std::vector<QByteArray> m_environment;
    std::vector<const char*> m_environmentPointers; // empty: the program's own
};

} // namespace platform
