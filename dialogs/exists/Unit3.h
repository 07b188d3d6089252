#pragma once

#include "core/ExistsRules.h"
#include "dialogs/Dialog.h"

#include <QButtonGroup>
#include <QTimer>

#include <memory>

class HelpViewer;
class Options;

namespace Ui {
class Form3;
}

/// Asks what to do with a file or folder that exists at its target. With the automatic choice switched on, it takes
/// the preselected answer after a count-down that any sign of the user stops.
class TForm3 : public Dialog
{
    Q_OBJECT

public:
    TForm3(const Language& language, const Options& options, HelpViewer& help, QWidget* parent = nullptr);
    ~TForm3() override;

    /// Waits for the answer and writes it into the rules for files or those for folders. False, with the rules
    /// untouched, when the user cancels or closes the window.
    bool Ask(const ExistsQuestion& question, ExistsRules& rules);

    /// "1234567" gives "1.234.567".
    static QString FormatThousands(QString digits);

private:
    enum class Text { FileExists = 1, AllFiles, FolderExists, AllFolders, CountdownStart, CountdownEnd };

    QString LangText(Text text) const;
    void FormShow() override;
    void FormShown() override;
    void ShowQuestion(const ExistsQuestion& question);
    void Preselect(const ExistsRules& rules);

    void StartCountdown();
    void CountDown();
    void ShowSecondsLeft();
    void StopCountdown();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<Ui::Form3> Ui;
    const Options& Settings;
    bool IsUpload = false;

    /// A button's id is its FileAction or DirAction.
    QButtonGroup FileChoice;
    QButtonGroup FolderChoice;

    int SecondsLeft = 0;
    QTimer CountDownTimer;

    /// Runs while the pointer may merely happen to be where the window came up.
    QTimer MakeStopEnabledTimer;
};
