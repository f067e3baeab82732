#pragma once

// A panel of a scan page's status bar. A path, with the reason a job left
// the file, can be far wider than the window: the text goes on to more lines,
// breaking between words or, within a long path, anywhere, so that all of it
// reads where it stands and nothing waits behind a tooltip. The panel never
// asks the bar for the text's width, so a long path cannot widen the page
// past the window; it tells the bar when it needs another number of lines.

#include <QLabel>
#include <QString>
#include <QStringList>

#include <cstdint>

class QFont;

// `text` in lines of at most `width` pixels in `font`: broken between words
// where it can, anywhere within a word longer than a line; none for no text.
QStringList StatusTextLines(const QFont& font, int32_t width, const QString& text);

class TStatusPanelText : public QLabel {
    Q_OBJECT

public:
    explicit TStatusPanelText(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The text's lines as the panel draws them at its width.
    QStringList ShownLines() const;
    // At least one.
    int32_t LinesNeeded() const;

    QSize minimumSizeHint() const override;

signals:
    void LinesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void noteLines();

    int32_t m_lines = 1;
};
