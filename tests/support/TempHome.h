#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QString>

#include <map>

namespace zt::test {

// Points HOME, the XDG folders and TMPDIR at a fresh temporary folder for the
// life of the object, so that tests never touch the real user's files.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    QByteArray bytes() const { return dir_.path().toUtf8(); }

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::pair<bool, QByteArray>> saved_;
};

} // namespace zt::test
