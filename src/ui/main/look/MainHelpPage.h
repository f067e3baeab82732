#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class QLabel;

// The help page: its links to the online guide, the best practices and the
// video tutorials. The tutorials' rows are made each time the page shows and
// freed each time it hides (TfMain::tsHelpShow, tsHelpHide).

// One video row: its link and its picture, both on the page's scroll box,
// freed by the page's hide.
struct THelpLinkItem {
    QLabel* Label = nullptr;
    QLabel* Image = nullptr;
};

// The texts of the video rows: titles 17001, 17003, … and addresses 17002,
// 17004, … (pages of the web site or full addresses); a language may fill
// all five.
constexpr int32_t kHelpVideoRows = 5;
constexpr int32_t kHelpVideoFirstTitle = 17001;

// Where video row `row` goes, in the page's pixels. The rows are laid out in
// 96-DPI units, the first 20 units below the tutorials' label and each 38
// below the one before, then scaled once by the screen's scale; the picture
// stands 3 units higher than its link and 10 right of the label's left edge.
struct THelpRowPlace {
    QRect Image;
    QPoint Label;
    bool operator==(const THelpRowPlace&) const = default;
};
THelpRowPlace HelpVideoRowPlace(const QRect& videoLabel, QSize picture, double scale, int32_t row);

// A link label's caption: the address and the title escaped, since both come
// from language files that anyone may replace.
QString LinkCaption(const QString& address, const QString& title);

// The address a link label opens, kept beside its caption.
constexpr const char* kLinkAddressProperty = "LinkAddress";
