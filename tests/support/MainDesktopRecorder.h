#pragma once

// Stands for the desktop of the main window's settings pages and files menu:
// records each call as "Command path" and answers what the test scripted.
// Installed for the life of the object; the real desktop comes back after.

#include "ui/main/config/MainDesktop.h"

#include <QStringList>

#include <memory>

namespace zt::test {

class MainDesktopRecorder {
public:
    struct State {
        QStringList Calls;
        bool Succeeds = true;
        // What the next picker answers; empty for a cancelled one.
        QStringList ChosenFolders;
        QStringList ChosenFiles;
    };

    MainDesktopRecorder()
    {
        SetMainDesktop(std::make_unique<Recording>(m_state));
    }
    ~MainDesktopRecorder() { SetMainDesktop(nullptr); }
    MainDesktopRecorder(const MainDesktopRecorder&) = delete;
    MainDesktopRecorder& operator=(const MainDesktopRecorder&) = delete;

    State* operator->() { return m_state.get(); }

private:
    class Recording : public TMainDesktop {
    public:
        explicit Recording(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        bool OpenFile(const QString& path) override { return record(QStringLiteral("Open ") + path); }
        bool ShowInFileManager(const QString& path) override { return record(QStringLiteral("Show ") + path); }
        bool ShowProperties(const QString& path, QWidget*) override
        {
            return record(QStringLiteral("Properties ") + path);
        }
        QStringList ChooseFolders(QWidget*, const QString& start, bool several) override
        {
            record((several ? QStringLiteral("ChooseFolders ") : QStringLiteral("ChooseFolder ")) + start);
            return m_state->ChosenFolders;
        }
        QStringList ChooseFiles(QWidget*) override
        {
            record(QStringLiteral("ChooseFiles"));
            return m_state->ChosenFiles;
        }

    private:
        bool record(const QString& call)
        {
            m_state->Calls << call;
            return m_state->Succeeds;
        }
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace zt::test
