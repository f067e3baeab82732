#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// What the settings pages and the files grid's menu ask of the desktop: the
// programs and the file manager that show a file, the properties window and
// the pickers of files and folders. One process-wide instance, so that tests
// can put a recording one in its place. Main thread only.
class TMainDesktop {
public:
    virtual ~TMainDesktop() = default;
    // Opens the file with the desktop's program for it; false when nothing
    // could be started.
    virtual bool OpenFile(const QString& path) = 0;
    // Shows the file, or the folder, selected in the file manager.
    virtual bool ShowInFileManager(const QString& path) = 0;
    virtual bool ShowProperties(const QString& path, QWidget* owner) = 0;
    // The chosen folders, none when cancelled; one at most unless `several`.
    virtual QStringList ChooseFolders(QWidget* owner, const QString& start, bool several) = 0;
    // The chosen files, none when cancelled.
    virtual QStringList ChooseFiles(QWidget* owner) = 0;
};

// The desktop the window uses: the real one unless a test set its own.
TMainDesktop& MainDesktop();
// Null puts the real desktop back.
void SetMainDesktop(std::unique_ptr<TMainDesktop> desktop);
