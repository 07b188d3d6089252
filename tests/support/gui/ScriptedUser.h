#pragma once

#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

/// Answers modal windows from a timer, also while the code under test is blocked in exec(). Steps are queued
/// beforehand and used in order, and a step may bring up the window of the next.
///
/// A message, input or file box that the next step does not expect fails the test and is closed. Any other modal
/// dialog may stand for half a minute before the same happens to it. Steps left over at the end fail the test too.
class ScriptedUser : public QObject
{
public:
    ScriptedUser();
    ~ScriptedUser() override;

    /// A message box whose text contains `text`. `first` runs while the box stands, before the button is pressed.
    ScriptedUser& Answers(const QString& text, QMessageBox::StandardButton button = QMessageBox::Ok,
                          std::function<void()> first = {});

    /// An input box: replaces its text and presses OK.
    ScriptedUser& Enters(const QString& text);
    ScriptedUser& CancelsInput();

    /// An open, save or folder dialog. Several paths must lie in one folder. Filters count from 0.
    ScriptedUser& Chooses(const std::string& path, int filterIndex = 0);
    ScriptedUser& ChoosesFiles(const std::vector<std::string>& paths);
    ScriptedUser& CancelsFileBox();

    /// The modal dialog of that object name; the boxes are "InputBox" and "QFileDialog". If `work` leaves the dialog
    /// open, a following step can go on with it.
    ScriptedUser& Works(const QString& dialogName, std::function<void(QWidget&)> work);

    /// Runs the event loop until every step has been carried out. False when that doesn't happen.
    [[nodiscard]] bool WaitUntilDone();

    struct Sight {
        QString Title;
        /// A message box's text, an input box's prompt, or the folder that a file box showed.
        QString Text;
    };
    /// The windows that steps were used on, in order.
    std::vector<Sight> Seen;

private:
    struct Step {
        QString Description;
        std::function<bool(const QWidget&)> Expects;
        std::function<void(QWidget&)> Work;
    };

    void Look();
    void Perform(const Step& step, QWidget& window);

    std::deque<Step> Steps;
    QSet<const QWidget*> InHand;
    QPointer<QWidget> Standing;
    QDeadlineTimer Patience;
    QTimer Timer;
};
