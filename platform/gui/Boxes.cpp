/*
 * Shows message and input boxes in two ways. AskBox and InputBox run the dialog's own event loop
 * and hand back the answer, while TellBox only adds to a queue and returns. The queue hangs on the
 * application object, so all callers share one line of boxes and a QApplication must exist before
 * any of them is called. Its front entry is the box on screen, and destroying that box is what
 * brings up the next one.
 */
#include "platform/gui/Boxes.h"

#include "platform/Bytes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>

namespace {

constexpr int MinimumInputWidth = 340;
constexpr int TitleBarButtonsWidth = 160;

struct Message {
    QString Text;
    QString Title;
    BoxIcon Icon;
    BoxButtons Buttons;
};

QMessageBox::Icon ToolkitIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    }
    // Reached only by a value outside the enumeration, since each case returns.
    return QMessageBox::NoIcon;
}

// YesNoDefaultNo gives the same pair as YesNo; the MessageBox constructor then makes No the
// default button.
QMessageBox::StandardButtons ToolkitButtons(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

class MessageBox : public QMessageBox
{
public:
    MessageBox(QWidget* parent, const Message& message) : QMessageBox(parent)
    {
        // Left to itself, QMessageBox guesses whether a text is markup, and a message with tags in
        // it would be rendered.
        setTextFormat(Qt::PlainText);
        setText(message.Text);
        setWindowTitle(message.Title);
        setIcon(ToolkitIcon(message.Icon));
        setStandardButtons(ToolkitButtons(message.Buttons));
        if (message.Buttons == BoxButtons::YesNoDefaultNo)
            setDefaultButton(QMessageBox::No);
        // Qt must not count the closing of a box as the closing of the last window, which would
        // end the program.
        setAttribute(Qt::WA_QuitOnClose, false);
    }
};

/// The messages of `TellBox`, of which the first is on screen. It belongs to the application object.
class NoticeQueue : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Finds the queue among the application's direct children by its type, which needs Q_OBJECT on
    // the class, and creates it on first use. As a child of qApp it is deleted along with it.
    static NoticeQueue& OfApplication()
    {
        auto* queue = qApp->findChild<NoticeQueue*>(QString(), Qt::FindDirectChildrenOnly);
        return queue ? *queue : *new NoticeQueue(qApp);
    }

    void Add(QWidget* parent, const Message& message)
    {
        // The flag is kept because a QPointer turns null when its widget dies, and would then look
        // the same as a message that never had a parent.
        Notices.push_back({parent, parent != nullptr, message});
        // A size of 1 means that nothing is on screen. The entry of a closed box stays in front
        // until ShowNext runs, so a message added in between makes the size 2 and waits.
        if (Notices.size() == 1)
            ShowFirst();
    }

    bool Holds(const QString& text) const
    {
        return std::ranges::any_of(Notices, [&](const Notice& notice) { return notice.Content.Text == text; });
    }

private:
    struct Notice {
        QPointer<QWidget> Parent;
        bool HadParent;
        Message Content;
    };

    void ShowFirst()
    {
        auto* box = new MessageBox(Notices.front().Parent, Notices.front().Content);
        // Not `finished`: the box also goes when its parent is destroyed.
        connect(box, &QObject::destroyed, this, &NoticeQueue::ShowNext, Qt::QueuedConnection);
        // Closing a dialog only hides it. This deletion is what leads to the destroyed signal, and
        // without it the queue would stop after the first box.
        connect(box, &QDialog::finished, box, &QObject::deleteLater);
        box->show();
    }

    void ShowNext()
    {
        // The front entry belongs to the box that has just gone. With A shown and B and C waiting,
        // if B's parent has died, A is popped, B is erased and C is shown.
        Notices.pop_front();
        std::erase_if(Notices, [](const Notice& notice) { return notice.HadParent && !notice.Parent; });
        if (!Notices.empty())
            ShowFirst();
    }

    std::deque<Notice> Notices;
};

} // namespace

bool AskBox(QWidget* parent, const QString& text, const QString& title, BoxIcon icon, BoxButtons buttons)
{
    // Escape picks No or Cancel where there is such a button, which gives false. A lone OK button
    // also answers to Escape, so that box gives true however it is closed.
    const int answer = MessageBox(parent, {text, title, icon, buttons}).exec();
    return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
}

void TellBox(QWidget* parent, const QString& text, const QString& title, BoxIcon icon, BoxButtons buttons)
{
    NoticeQueue::OfApplication().Add(parent, {text, title, icon, buttons});
}

bool IsBeingTold(const QString& text)
{
    return NoticeQueue::OfApplication().Holds(text);
}

std::string InputBox(QWidget* parent, const QString& caption, const QString& prompt, const std::string& defaultBytes)
{
    QDialog dialog(parent);
    dialog.setObjectName("InputBox");
    dialog.setWindowTitle(caption);

    auto* label = new QLabel(prompt);
    label->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(ToDisplay(defaultBytes));
    edit->setAccessibleName(prompt);
    // WidthForTitle reads the window title, so the caption has to be set before this.
    edit->setMinimumWidth(std::max(MinimumInputWidth, WidthForTitle(dialog)));
    edit->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addStretch();
    layout->addWidget(buttons);

    // A caller can't tell Cancel from an unchanged answer, as both give the default.
    if (dialog.exec() != QDialog::Accepted)
        return defaultBytes;
    std::string answer = EditedBytes(edit->text(), defaultBytes);
    // The comparison spares a default that itself holds line breaks. An edited "a\r\nb" becomes
    // "ab".
    if (answer != defaultBytes) // pasting can bring line breaks into the field
        std::erase_if(answer, [](char c) { return c == '\r' || c == '\n'; });
    return answer;
}

// Measures the title in bold, so that a title bar with a bold font has room too. A title of 300
// pixels gives 460, unless the screen's usable width is less.
int WidthForTitle(const QWidget& window)
{
    QFont font = window.font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(window.windowTitle()) + TitleBarButtonsWidth;
    return std::min(width, window.screen()->availableGeometry().width());
}

#include "Boxes.moc"
