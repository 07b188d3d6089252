#pragma once

#include "core/Language.h"
#include "platform/BoxStyle.h"
#include "platform/gui/Icons.h"

#include <QDialog>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QLabel;
class QLineEdit;

inline constexpr Bilingual OkCaption = {"&Ok", "&Ok"};
inline constexpr Bilingual CancelCaption = {"A&bbrechen", "&Cancel"};
inline constexpr Bilingual HelpCaption = {"&Hilfe", "&Help"};

/// Base of the program's dialogs. Each is made once and shown many times, always in the language of that moment.
class Dialog : public QDialog
{
public:
    void setVisible(bool visible) override;

protected:
    struct Caption {
        QWidget* Control;
        Bilingual Words;
    };

    /// The buttons that keys press from anywhere in the window. A key without a button does nothing.
    struct KeyButtons {
        QAbstractButton* Enter = nullptr;
        QAbstractButton* Escape = nullptr;
        QAbstractButton* F1 = nullptr;
    };

    Dialog(const Language& language, QWidget* parent);

    /// Runs before every show, ahead of the window's sizing and placement.
    virtual void FormShow() = 0;

    /// Runs once the window is up, so that a box it opens lies on top.
    virtual void FormShown() {}

    /// For labels, buttons, group boxes and the window itself.
    void SetCaptions(std::initializer_list<Caption> captions) const;

    /// Gives a button its picture and its command, which runs `Guarded`.
    void SetUpButton(QAbstractButton* button, Icon icon, std::function<void()> command);

    /// Runs the work, and shows the message of an error that it throws.
    void Guarded(const std::function<void()>& work);

    /// Returns at once.
    void Tell(const QString& text, BoxIcon icon);
    bool Confirm(const QString& question);

    void keyPressEvent(QKeyEvent* event) override;

    const Language& Lang;
    KeyButtons Keys;

private:
    QAbstractButton* ButtonForKey(int key) const;
};

/// At the label's minimum size.
void ShowPicture(QLabel* label, Icon icon);

/// Bold, and in the colours of a selection.
void MakeHeading(QLabel* label, int pixelSize);

/// Gives the field the colour of the window, or its usual one back.
void SetGreyed(QLineEdit* edit, bool greyed);

void MaskWithAsterisks(QLineEdit* edit);
