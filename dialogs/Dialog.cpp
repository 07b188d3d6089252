#include "dialogs/Dialog.h"

#include "core/Product.h"
#include "platform/Bytes.h"
#include "platform/gui/Boxes.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Dialog::Dialog(const Language& language, QWidget* parent) : QDialog(parent), Lang(language)
{
    setAttribute(Qt::WA_QuitOnClose, false);
}

void Dialog::setVisible(bool visible)
{
    const bool appears = visible && !isVisible();
    if (appears)
        FormShow();
    QDialog::setVisible(visible);
    if (appears)
        FormShown();
}

void Dialog::SetCaptions(std::initializer_list<Caption> captions) const
{
    for (const auto& [control, words] : captions) {
        if (control == this)
            control->setWindowTitle(Lang.Pick(words));
        else
            control->setProperty(qobject_cast<QGroupBox*>(control) ? "title" : "text", Lang.Pick(words));
    }
}

void Dialog::SetUpButton(QAbstractButton* button, Icon icon, std::function<void()> command)
{
    button->setIcon(LoadIcon(icon));
    connect(button, &QAbstractButton::clicked, this, [this, command = std::move(command)] { Guarded(command); });
}

void Dialog::Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        Tell(ToDisplay(error.what()), BoxIcon::Error);
    }
}

void Dialog::Tell(const QString& text, BoxIcon icon)
{
    TellBox(isVisible() ? this : parentWidget(), text, MsgTitle, icon);
}

bool Dialog::Confirm(const QString& question)
{
    return AskBox(this, question, MsgTitle, BoxIcon::Question, BoxButtons::YesNo);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    // A key still held from the window before must not answer this one unseen.
    QAbstractButton* button = event->isAutoRepeat() ? nullptr : ButtonForKey(event->key());
    if (button)
        button->click();
    else
        event->ignore();
}

QAbstractButton* Dialog::ButtonForKey(int key) const
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            return focused;
        return Keys.Enter;
    case Qt::Key_Escape:
        return Keys.Escape;
    case Qt::Key_F1:
        return Keys.F1;
    default:
        return nullptr;
    }
}

void ShowPicture(QLabel* label, Icon icon)
{
    label->setPixmap(LoadIcon(icon).pixmap(label->minimumSize(), label->devicePixelRatio()));
}

void MakeHeading(QLabel* label, int pixelSize)
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setBackgroundRole(QPalette::Highlight);
    label->setForegroundRole(QPalette::HighlightedText);
}

void SetGreyed(QLineEdit* edit, bool greyed)
{
    QPalette palette;
    if (greyed)
        palette.setBrush(QPalette::Base, edit->window()->palette().window());
    edit->setPalette(palette);
}

void MaskWithAsterisks(QLineEdit* edit)
{
    edit->setStyleSheet(QString("QLineEdit { lineedit-password-character: %1 }").arg(int{'*'}));
}
