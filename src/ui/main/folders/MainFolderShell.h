#pragma once

#include "ui/main/folders/MainFolderSource.h"

#include <QPointer>
#include <QWidget>

// The folder commands on the real desktop: the file manager and the
// associated programs through the desktop services, the system clipboard and
// the file dialog, owned by the main window.
class TDesktopFolderShell : public TFolderShell {
public:
    explicit TDesktopFolderShell(QWidget* owner)
        : m_owner(owner)
    {
    }
    void OpenFolder(const QString& path) override;
    void OpenFile(const QString& path) override;
    void SetClipboardText(const QString& text) override;
    bool ChooseFiles(QStringList& files) override;

private:
    QPointer<QWidget> m_owner;
};
