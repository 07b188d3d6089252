/*
 * Works widgets the way a user would and reports texts that do not fit their window. The functions
 * that take a window and a name look the control up with Find, and those for clicking and typing
 * then hand it to the overload for the control itself. Clicks, actions, typing and key presses
 * first wait, with the event loop running, until their target can be used, and throw when it stays
 * out of reach.
 */
#include "tests/support/gui/Controls.h"

#include "tests/support/Wait.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionButton>
#include <QTest>

namespace {

void Await(const QObject& control, const std::function<bool()>& usable)
{
    if (!WaitUntil(usable))
        throw std::runtime_error("'" + control.objectName().toStdString() + "' stays out of the user's reach");
}

void AwaitUsable(const QWidget& control)
{
    Await(control, [&] { return control.isVisible() && control.isEnabled(); });
}

/// A check box or radio button can be wider than the part of it that takes clicks.
QPoint ClickPoint(const QAbstractButton& button)
{
    const bool isRadio = button.inherits("QRadioButton");
    // Other buttons take clicks all over, so their centre will do.
    if (!isRadio && !button.inherits("QCheckBox"))
        return button.rect().center();
    QStyleOptionButton option;
    option.initFrom(&button);
    const auto indicator = isRadio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    return button.style()->subElementRect(indicator, &option, &button).center();
}

QString CaptionOf(const QWidget& control)
{
    if (qobject_cast<const QLabel*>(&control) || qobject_cast<const QAbstractButton*>(&control))
        return control.property("text").toString();
    return qobject_cast<const QGroupBox*>(&control) ? control.property("title").toString() : QString();
}

QSize NeededSize(const QWidget& control)
{
    const auto* label = qobject_cast<const QLabel*>(&control);
    // A wrapped label's height depends on its width, so it is asked for the height at the width it
    // now has. The one-size sizeHint() could call for room that the label does not need.
    if (label && label->wordWrap())
        return {label->minimumSizeHint().width(), label->heightForWidth(label->width())};
    return qobject_cast<const QGroupBox*>(&control) ? control.minimumSizeHint() : control.sizeHint();
}

// Compares with every ancestor up to the window, since a grandparent can cut off what fits the
// direct parent. A control 30 wide at x = 80 in a parent 100 wide ends at 110 and sticks out.
bool SticksOut(const QWidget& control)
{
    for (const QWidget* parent = control.parentWidget(); parent; parent = parent->parentWidget()) {
        // This parent is a scroll area's viewport, and what lies beyond its edge can be scrolled
        // into view.
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            break;
        if (!parent->rect().contains(QRect(control.mapTo(parent, QPoint()), control.size())))
            return true;
        if (parent->isWindow())
            break;
    }
    return false;
}

} // namespace

void Click(QAbstractButton& button)
{
    AwaitUsable(button);
    QTest::mouseClick(&button, Qt::LeftButton, {}, ClickPoint(button));
}

void Click(const QWidget& window, const QString& name)
{
    Click(Find<QAbstractButton>(window, name));
}

void Trigger(const QWidget& window, const QString& actionName)
{
    auto& action = Find<QAction>(window, actionName);
    // trigger() does nothing on a disabled action, so without the wait a test would go on as if it
    // had worked.
    Await(action, [&] { return action.isEnabled(); });
    action.trigger();
}

void Type(QLineEdit& edit, const QString& text)
{
    AwaitUsable(edit);
    edit.setFocus();
    // The first key then replaces the old content. An empty text has no first key, hence the
    // Delete.
    edit.selectAll();
    if (text.isEmpty())
        QTest::keyClick(&edit, Qt::Key_Delete);
    // Goes by code points, so that a character made of two UTF-16 units arrives as one key event
    // and not as two halves.
    for (const char32_t character : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString::fromUcs4(&character, 1), {});
}

void Type(const QWidget& window, const QString& name, const QString& text)
{
    Type(Find<QLineEdit>(window, name), text);
}

void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* top = window.window();
    top->activateWindow();
    // Activation takes effect only with later events, and shortcuts depend on the active window.
    Await(window, [&] { return QApplication::activeWindow() == top; });
    QTest::keyClick(top->focusWidget() ? top->focusWidget() : top, key, modifiers);
}

std::string ClippedControls(const QWidget& window)
{
    // A changed text reaches the outer layouts one level at a time.
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A hidden window may not be laid out yet. An empty report would pass for success, so this is
    // reported as a fault of its own.
    if (!window.isVisible())
        return "the window is not shown";

    QString report;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QString caption = CaptionOf(*control);
        // findChildren() also returns the contents of dialogs that belong to this window; their
        // window() differs, and they are left out.
        if (caption.isEmpty() || !control->isVisible() || control->window() != window.window())
            continue;
        const QSize needed = NeededSize(*control);
        if (needed.width() > control->width() || needed.height() > control->height() || SticksOut(*control))
            report += control->objectName() + " \"" + caption + "\"\n";
    }
    return report.toStdString();
}
