#pragma once

#include "platform/BoxStyle.h"

#include <QString>

#include <string>

class QWidget;

// Message and input boxes. They show every text as it stands, never as markup. The parent may be null.

/// Waits for the answer. True for Yes and OK.
bool AskBox(QWidget* parent, const QString& text, const QString& title, BoxIcon icon, BoxButtons buttons);

/// Returns at once, so that a transfer further down the stack is not held up. A box appears when those before it
/// have been closed, and is dropped when its parent is destroyed first.
void TellBox(QWidget* parent, const QString& text, const QString& title, BoxIcon icon,
             BoxButtons buttons = BoxButtons::Ok);

/// Whether a `TellBox` with this text is on screen or waiting for its turn.
bool IsBeingTold(const QString& text);

/// Asks for one line. Gives the very bytes of the default after Cancel or when nothing was edited; an edited answer
/// never holds a line break.
std::string InputBox(QWidget* parent, const QString& caption, const QString& prompt, const std::string& defaultBytes);

/// The width that a window needs for its title bar to show the whole title.
int WidthForTitle(const QWidget& window);
