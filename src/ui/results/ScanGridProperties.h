#pragma once

// The properties of one file, in a small window of the program's own: what
// the desktop's file manager would show of it.

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

// The label and value lines of the file's properties, in display order;
// only the name and folder when the file cannot be read.
std::vector<std::pair<QString, QString>> FilePropertyLines(const QString& path);

class TfItemProperties : public QDialog {
    Q_OBJECT
public:
    TfItemProperties(const QString& path, QWidget* parent);
};

// Opens the window, which frees itself once closed.
void ShowItemProperties(const QString& path, QWidget* parent);
