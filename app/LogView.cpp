/*
 * Paints the log's lines straight onto a scroll area whose vertical bar counts in lines.
 * ShowNewLines takes over the log's size as LineCount, and painting, scroll ranges and selection
 * go by that number. Painting also measures the text, so the horizontal range grows as wider lines
 * come into view. Mouse and keys move Anchor and Cursor, and each paint works the selection out
 * from them. SetLog must come before ShowNewLines, which reads through Source.
 */
#include "app/LogView.h"

#include "core/Log.h"
#include "platform/Bytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

/// The lines have fixed colours, so the page has one too, under any theme.
constexpr QRgb PageColour = 0xE9E9E9;
constexpr int Margin = 4;

bool IsOwnShortcut(const QKeyEvent& key)
{
    return key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll);
}

} // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // With both bars always there, a new range cannot change the size of the viewport, so
    // UpdateScrollBars can run inside a paint or a resize without setting off another resize.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt does not erase the background then, so paintEvent has to fill the whole viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void LogView::SetLog(const Log& log)
{
    Source = &log;
    connect(Source, &Log::Cleared, this, &LogView::Reset);
}

void LogView::ShowNewLines()
{
    const auto count = static_cast<int>(Source->Lines().size());
    if (count == LineCount)
        return;
    LineCount = count;
    UpdateScrollBars();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

bool LogView::event(QEvent* event)
{
    // Accepting the override makes Qt send the keys here as an ordinary key press, instead of
    // running a menu shortcut with the same keys.
    if (event->type() == QEvent::ShortcutOverride && IsOwnShortcut(static_cast<QKeyEvent&>(*event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void LogView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(PageColour));

    const int widestBefore = WidestLine;
    QRect row(0, 0, viewport()->width(), LineHeight());
    for (int i = verticalScrollBar()->value(); i < LineCount && row.top() < viewport()->height(); ++i) {
        const LogLine& line = Source->Lines()[i];
        const QString text = ToDisplay(line.Text);
        if (IsSelected(i))
            painter.fillRect(row, palette().highlight());
        painter.setPen(IsSelected(i) ? palette().highlightedText().color() : QColor(ColourOf(line.Class)));
        painter.setFont(FontOf(line));
        painter.drawText(Margin - horizontalScrollBar()->value(), row.top() + fontMetrics().ascent(), text);
        WidestLine = std::max(WidestLine, painter.fontMetrics().horizontalAdvance(text));
        row.translate(0, LineHeight());
    }
    if (WidestLine != widestBefore)
        UpdateScrollBars();
}

void LogView::resizeEvent(QResizeEvent*)
{
    // Asked before the range changes: with 100 lines, the end moves from 80 to 90 when the view
    // shrinks from 20 lines to 10, and a view at 80 must follow.
    const bool wasAtEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    UpdateScrollBars();
    if (wasAtEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Cursor = LineAt(*event);
    if (Anchor < 0 || !(event->modifiers() & Qt::ShiftModifier))
        Anchor = Cursor;
    viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || Anchor < 0)
        return;
    if (event->pos().y() < 0)
        verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepSub);
    else if (event->pos().y() > viewport()->height())
        verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepAdd);
    // Taken after the scroll step, so that the selection reaches the line that has just come into
    // view.
    Cursor = LineAt(*event);
    viewport()->update();
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
    } else if (event->matches(QKeySequence::SelectAll) && LineCount > 0) {
        Anchor = 0;
        Cursor = LineCount - 1;
        viewport()->update();
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void LogView::Reset()
{
    LineCount = WidestLine = 0;
    Anchor = Cursor = -1;
    UpdateScrollBars();
    viewport()->update();
}

void LogView::UpdateScrollBars()
{
    const int linesInView = std::max(1, viewport()->height() / LineHeight());
    verticalScrollBar()->setPageStep(linesInView);
    verticalScrollBar()->setRange(0, std::max(0, LineCount - linesInView));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(LineHeight());
    horizontalScrollBar()->setRange(0, std::max(0, WidestLine + 2 * Margin - viewport()->width()));
}

void LogView::CopySelection() const
{
    // Both ends are -1 without a selection, and the loop below would then start at line -1.
    if (Anchor < 0)
        return;
    QString text;
    for (int i = std::min(Anchor, Cursor); IsSelected(i); ++i)
        text += ToDisplay(Source->Lines()[i].Text) + '\n';
    QGuiApplication::clipboard()->setText(text);
}

QFont LogView::FontOf(const LogLine& line) const
{
    QFont lineFont = font();
    lineFont.setBold(line.Class == LogClass::ProgramMessage);
    return lineFont;
}

int LogView::LineAt(const QMouseEvent& event) const
{
    return std::min(verticalScrollBar()->value() + std::max(0, event.pos().y()) / LineHeight(), LineCount - 1);
}

bool LogView::IsSelected(int line) const
{
    return line >= std::min(Anchor, Cursor) && line <= std::max(Anchor, Cursor);
}
