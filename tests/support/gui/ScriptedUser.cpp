/*
 * Plays the user's part while modal windows block the code under test. A timer queues Look every 5
 * ms, which compares the active modal window with the front step and either has Perform carry that
 * step out or fails the test and closes the window. Answers builds its step itself, while the
 * other scripting methods go through Works. A window whose step is still running stays in InHand,
 * so that a nested event loop does not handle it a second time.
 */
#include "tests/support/gui/ScriptedUser.h"

#include "tests/support/Wait.h"
#include "tests/support/gui/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr auto InputBoxName = "InputBox";
constexpr auto FileBoxName = "QFileDialog";

// Look fails at once when one of these is not expected, where other dialogs get time to close by
// themselves.
bool IsBox(const QWidget& window)
{
    return window.inherits("QMessageBox") || window.objectName() == InputBoxName || window.objectName() == FileBoxName;
}

QString TextOf(const QWidget& window)
{
    if (const auto* box = qobject_cast<const QMessageBox*>(&window))
        return box->text();
    if (const auto* box = qobject_cast<const QFileDialog*>(&window))
        return box->directory().path();
    // With a null name, Find takes the first label whatever it is called. Windows of other kinds
    // give an empty text.
    return window.objectName() == InputBoxName ? Find<QLabel>(window, {}).text() : QString();
}

void ClickStandard(QWidget& box, QDialogButtonBox::StandardButton which)
{
    QPushButton* button = Find<QDialogButtonBox>(box, {}).button(which);
    if (!button)
        throw std::runtime_error("the box has no such button");
    Click(*button);
}

void Cancel(QWidget& box)
{
    ClickStandard(box, QDialogButtonBox::Cancel);
}

void EnterFileName(QWidget& box, const QString& text)
{
    Find<QLineEdit>(box, "fileNameEdit").setText(text);
    // QFileDialog makes accept() protected, but it is public in QDialog and virtual, so the file
    // dialog's own version runs.
    static_cast<QDialog&>(box).accept();
}

void Dismiss(QWidget& window)
{
    // A window can refuse to close. Hiding a dialog ends its exec() all the same, so the blocked
    // code gets on.
    if (!window.close())
        window.hide();
}

} // namespace

ScriptedUser::ScriptedUser()
{
    // Queued, because a timer does not fire again while its own handler is blocked in the next modal window.
    connect(&Timer, &QTimer::timeout, this, &ScriptedUser::Look, Qt::QueuedConnection);
    Timer.start(5ms);
}

ScriptedUser::~ScriptedUser()
{
    for (const Step& step : Steps)
        ADD_FAILURE() << "Never appeared: " << step.Description.toStdString();
    const QWidget* window = QApplication::activeModalWidget();
    if (window && IsBox(*window))
        ADD_FAILURE() << "Left unanswered: " << TextOf(*window).toStdString();
}

ScriptedUser& ScriptedUser::Answers(const QString& text, QMessageBox::StandardButton button,
                                    std::function<void()> first)
{
    Steps.push_back(
        {"a message box with \"" + text + '"',
         [text](const QWidget& window) { return window.inherits("QMessageBox") && TextOf(window).contains(text); },
         [button, first = std::move(first)](QWidget& box) {
             if (first)
                 first();
             // QMessageBox and QDialogButtonBox use the same values for their standard buttons, so
             // the cast keeps the meaning.
             ClickStandard(box, QDialogButtonBox::StandardButton(button));
         }});
    return *this;
}

ScriptedUser& ScriptedUser::Enters(const QString& text)
{
    return Works(InputBoxName, [text](QWidget& box) {
        Type(Find<QLineEdit>(box, {}), text);
        ClickStandard(box, QDialogButtonBox::Ok);
    });
}

ScriptedUser& ScriptedUser::CancelsInput()
{
    return Works(InputBoxName, Cancel);
}

ScriptedUser& ScriptedUser::Chooses(const std::string& path, int filterIndex)
{
    return Works(FileBoxName, [path, filterIndex](QWidget& box) {
        auto& filters = Find<QComboBox>(box, "fileTypeCombo");
        if (filterIndex != filters.currentIndex()) {
            filters.setCurrentIndex(filterIndex);
            // Setting the index from code does not emit these signals as a user's choice does, and
            // the dialog changes its filter on them.
            emit filters.activated(filterIndex);
            emit filters.textActivated(filters.currentText());
        }
        EnterFileName(box, QString::fromStdString(path));
    });
}

ScriptedUser& ScriptedUser::ChoosesFiles(const std::vector<std::string>& paths)
{
    return Works(FileBoxName, [paths](QWidget& box) {
        QString names;
        // For /d/a and /d/b the folder becomes /d and the field gets "a" "b", the quotes keeping
        // the names apart. Without a path, at(0) throws, and Perform reports it.
        for (const std::string& path : paths)
            names += '"' + QFileInfo(QString::fromStdString(path)).fileName() + "\" ";
        static_cast<QFileDialog&>(box).setDirectory(QFileInfo(QString::fromStdString(paths.at(0))).path());
        EnterFileName(box, names);
    });
}

ScriptedUser& ScriptedUser::CancelsFileBox()
{
    return Works(FileBoxName, Cancel);
}

ScriptedUser& ScriptedUser::Works(const QString& dialogName, std::function<void(QWidget&)> work)
{
    Steps.push_back({"the dialog " + dialogName,
                     [dialogName](const QWidget& window) { return window.objectName() == dialogName; },
                     std::move(work)});
    return *this;
}

bool ScriptedUser::WaitUntilDone()
{
    // Steps alone would not do, because a step leaves the queue before its work begins.
    return WaitUntil([this] { return Steps.empty() && InHand.isEmpty(); });
}

void ScriptedUser::Look()
{
    QWidget* window = QApplication::activeModalWidget();
    // The half minute counts for one window and starts again when another comes to the front.
    if (window != Standing) {
        Standing = window;
        Patience.setRemainingTime(30s);
    }
    if (!window || InHand.contains(window))
        return;

    if (!Steps.empty() && Steps.front().Expects(*window)) {
        // Taken out of the queue before it is carried out: its work may open another modal window,
        // and Look then runs again inside it and must find the next step in front.
        const Step step = std::move(Steps.front());
        Steps.pop_front();
        Perform(step, *window);
    } else if (IsBox(*window) || Patience.hasExpired()) {
        ADD_FAILURE() << QString("Unexpected window %1 \"%2\": \"%3\"; waiting for %4")
                             .arg(window->objectName(), window->windowTitle(), TextOf(*window),
                                  Steps.empty() ? "nothing" : Steps.front().Description)
                             .toStdString();
        Dismiss(*window);
    }
}

void ScriptedUser::Perform(const Step& step, QWidget& window)
{
    // The work may destroy the window, and then it must not be dismissed.
    const QPointer<QWidget> alive = &window;
    // Noted before the work, which can change the texts or close the window.
    Seen.push_back({window.windowTitle(), TextOf(window)});
    InHand.insert(&window);
    // An exception must not pass through Qt's event loop, which called this, so it becomes a test
    // failure here.
    try {
        step.Work(window);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "In " << step.Description.toStdString() << ": " << error.what();
        if (alive)
            Dismiss(window);
    }
    // Uses only the address, so it works for a destroyed window too.
    InHand.remove(&window);
    // Makes Look treat a window that the step left open as new, with its full half minute for the
    // next step.
    Standing = nullptr;
}
