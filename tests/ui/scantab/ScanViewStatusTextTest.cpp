// The status bar's panels in the room the bar gives them: a path with the
// reason a job left the file, far wider than the window, reads whole on as
// many lines as it needs, never cut at the panel's edge; the bar learns
// when the panel needs another number of lines.

#include "ui/scantab/ScanViewStatusText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kPath = QStringLiteral("/home/ann/photos of the summer holidays by the sea/copies kept for the "
                                     "album/IMG_2041.jpg");
const QString kWhy = QStringLiteral("  Err=\"The file in column 1 has changed since the search.\"");
const QString kLongName = QStringLiteral("/srv/") + QString(160, u'x') + QStringLiteral(".jpg");

TEST(StatusText, LongTextsGoOnToMoreLinesEachWithinTheWidthAndNothingLost)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const QString text = kPath + kWhy;
    const int whole = metrics.horizontalAdvance(text);
    const struct {
        const char* room;
        QString text;
        int width;
        bool oneLine;
    } cases[] = {
        {"room for all", text, whole + 4, true},
        {"a little short", text, whole - 40, false},
        {"a third", text, whole / 3, false},
        {"a name longer than a line", kLongName, metrics.horizontalAdvance(kLongName) / 3, false},
        {"a selection", QStringLiteral("1.50 MB (3)"), 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        const QStringList lines = StatusTextLines(font, c.width, c.text);
        EXPECT_EQ(lines.join(QString()), c.text);
        EXPECT_EQ(lines.size() == 1, c.oneLine) << lines.join(u'|').toStdString();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), c.width) << line.toStdString();
    }
    EXPECT_TRUE(StatusTextLines(font, 100, QString()).isEmpty());
}

TEST(StatusText, ThePanelTellsWhenItNeedsAnotherNumberOfLines)
{
    TStatusPanelText panel;
    panel.resize(panel.fontMetrics().horizontalAdvance(kPath + kWhy) + 20, 20);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy changed(&panel, &TStatusPanelText::LinesChanged);
    // It asks the bar for no room of its own: a long path cannot widen the
    // window.
    EXPECT_EQ(panel.minimumSizeHint().width(), 0);

    panel.SetText(kPath + kWhy);
    EXPECT_EQ(panel.LinesNeeded(), 1);
    EXPECT_EQ(changed.count(), 0);

    panel.resize(panel.width() / 3, 20);
    EXPECT_GE(panel.LinesNeeded(), 3);
    EXPECT_EQ(panel.ShownLines().join(QString()), kPath + kWhy);
    EXPECT_EQ(changed.count(), 1);

    panel.SetText(QStringLiteral("1.50 MB (3)"));
    EXPECT_EQ(panel.LinesNeeded(), 1);
    EXPECT_EQ(changed.count(), 2);
    panel.SetText(QString());
    EXPECT_EQ(panel.LinesNeeded(), 1);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
