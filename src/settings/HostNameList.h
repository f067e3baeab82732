#pragma once

#include <QString>
#include <QStringList>

// The network hosts the user added by hand ("//nas", "//server"): kept
// sorted, compared without letter case, each host once. Stored as one text
// with every item followed by CR LF.
class THostNameList {
public:
    // The index of `name` (letter case ignored), or -1.
    qsizetype find(const QString& name) const;
    // Puts `name` at its sorted place; false, changing nothing, when it is
    // held already or empty.
    bool add(const QString& name);
    void deleteAt(qsizetype index);

    const QStringList& items() const { return items_; }
    qsizetype count() const { return items_.size(); }

    // The items, each followed by CR LF; "" for an empty list.
    QString text() const;
    // Replaces the items by the lines of `text` (ended by CR, LF or CR LF);
    // empty lines and repeats are left out.
    void setText(const QString& text);

    bool operator==(const THostNameList& other) const { return items_ == other.items_; }

private:
    QStringList items_;
};
