#pragma once

#include "app/StartMessages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace apptest {

// The temporary home that every test of this program runs under: the
// program computes its working folder once per run.
QString homePath();

// Empties the working folder and the registry, so that a test starts from a
// first start whatever ran before it in the same process.
void resetWorkingState();

// Writes `bytes` to `path`, making its folder.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Records what the start-up tells the user, for the life of the object.
class RecordedMessages final : public TStartMessages {
public:
    RecordedMessages() { SetStartMessages(this); }
    ~RecordedMessages() override { SetStartMessages(nullptr); }
    int32_t ShowMsgDlg(const QString& text, int32_t kind) override
    {
        dialogs.append({text, kind});
        return kMsgResultOk;
    }
    void ShowMessage(const QString& text) override { boxes.append(text); }

    QList<std::pair<QString, int32_t>> dialogs;
    QStringList boxes;
};

} // namespace apptest
