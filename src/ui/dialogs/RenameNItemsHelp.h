#pragma once

// The batch rename's list of tags and modifiers: the lines as data (tag,
// description, text a double-click inserts, example, result), and the label
// that carries a line's tag. The metadata and picture tags are listed only
// for a search in a media mode; every tag works in every mode.

#include <QLabel>
#include <QString>

#include <cstdint>
#include <vector>

struct TTagHelpLine {
    QString Tag;
    QString Description;
    // Empty: a double-click inserts the tag itself.
    QString InsertText;
    QString Example;
    QString Result;
    bool Clickable = false;
};

// Every line in order, blank ones included; `mode` 0 is the identical-files search.
std::vector<TTagHelpLine> TagHelpLines(int32_t mode);

// Vertical place of the help line `index`.
constexpr int TagHelpLineTop(int index)
{
    return 5 + 18 * index;
}

// The tag of a help line: blue, and for a clickable line a double-click
// asks for its insert text.
class TLabelBaslise : public QLabel {
    Q_OBJECT

public:
    explicit TLabelBaslise(QWidget* owner);

    QString InsertText;
    bool Clickable = false;

signals:
    void DoubleClicked(TLabelBaslise* label);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The BBCode text of the dialog's help box.
QString RenameHelpText();
