#pragma once

#include <QAbstractScrollArea>

class Log;
struct LogLine;

/// Shows the log. It touches only the lines in view, so a long log costs no more than a short one. Whole lines can be
/// selected and copied.
class LogView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);

    void SetLog(const Log& log);

    /// Catches up with the lines written since the last call, and scrolls to the newest.
    void ShowNewLines();

private:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void Reset();
    void UpdateScrollBars();
    void CopySelection() const;
    QFont FontOf(const LogLine& line) const;
    int LineHeight() const { return fontMetrics().lineSpacing(); }
    int LineAt(const QMouseEvent& event) const;
    bool IsSelected(int line) const;

    const Log* Source = nullptr;
    int LineCount = 0;
    /// Of the lines painted so far.
    int WidestLine = 0;
    /// The two ends of the selection, in either order; -1 without one.
    int Anchor = -1;
    int Cursor = -1;
};
