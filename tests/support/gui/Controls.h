#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>

#include <stdexcept>

// Working a window as its user does. What cannot be done throws, which fails the test with the reason.

template <class Control = QWidget>
Control& Find(const QObject& window, const QString& name)
{
    auto* control = window.findChild<Control*>(name);
    if (!control) {
        throw std::runtime_error(QString("'%1' has no %2 named '%3'")
                                     .arg(window.objectName(), Control::staticMetaObject.className(), name)
                                     .toStdString());
    }
    return *control;
}

/// Clicks a button, check box or radio button with the mouse, as soon as it is visible and enabled.
void Click(QAbstractButton& button);
void Click(const QWidget& window, const QString& name);

/// Chooses a menu item or tool button, as soon as it is enabled.
void Trigger(const QWidget& window, const QString& actionName);

/// Replaces the field's content, key by key, as soon as it is visible and enabled.
void Type(QLineEdit& edit, const QString& text);
void Type(const QWidget& window, const QString& name, const QString& text);

/// Activates the window and presses the key in whichever control has the focus, so that shortcuts work too.
void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

/// The visible labels, buttons, check boxes and group titles that lack the room for their text or stick out of a
/// parent, one per line. Empty when all is well.
std::string ClippedControls(const QWidget& window);
