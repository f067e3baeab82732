#pragma once

// A path in an edit. Names that are not UTF-8 carry escaped bytes, which an
// edit shows as U+FFFD; as long as the user leaves the text as it was shown,
// the exact path is what the dialog hands back.

#include <QString>

class TShownPathText {
public:
    explicit TShownPathText(QString exact = QString());

    // What the edit shows.
    const QString& Shown() const { return m_shown; }
    // The path the edit's text stands for: the exact one while unedited.
    QString PathOf(const QString& editText) const;

private:
    QString m_exact;
    QString m_shown;
};
