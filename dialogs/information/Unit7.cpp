/*
 * Runs a count of files and folders behind a dialog and shows its running totals beside a small
 * animation. Showing the window starts two timers: one turns the picture, the other fires once and
 * calls `CountSelection`, whose progress arrives through `ShowFigures`. `Counting` marks that call
 * as in progress; a result that arrives meanwhile waits in `PendingResult` until the call has
 * returned. OK is disabled at each show and enabled by figures marked as done.
 */
#include "dialogs/information/Unit7.h"

#include "core/Formats.h"
#include "platform/Bytes.h"

#include "ui_Unit7.h"

#include <array>
#include <utility>

namespace {

constexpr std::chrono::milliseconds StartDelay(500);
constexpr std::chrono::milliseconds FrameTime(300);
constexpr std::array Frames = {Icon::Counting0, Icon::Counting1, Icon::Counting2, Icon::Counting3};

/// A long path loses its middle, so that the window keeps its size.
void ShowPath(QLabel* label, const std::string& path)
{
    // The width of two letters x is kept free as slack, on top of the margin on both sides.
    const int room = label->contentsRect().width() - 2 * label->margin() - label->fontMetrics().horizontalAdvance("xx");
    label->setText(label->fontMetrics().elidedText(ToDisplay(path), Qt::ElideMiddle, room));
}

} // namespace

TForm7::TForm7(const Language& language, QWidget* parent) : Dialog(language, parent), Ui(std::make_unique<Ui::Form7>())
{
    Ui->setupUi(this);
    SetUpButton(Ui->SpeedButton1, Icon::Ok, [this] { accept(); });
    SetUpButton(Ui->SpeedButton2, Icon::Cancel, [this] { Cancel(); });
    Keys = {.Escape = Ui->SpeedButton2};
    Timer1.setSingleShot(true);
    Timer1.callOnTimeout(this, &TForm7::RunCount);
    Animation.callOnTimeout(this, &TForm7::Animate);
}

TForm7::~TForm7() = default;

void TForm7::FormShow()
{
    SetCaptions({
        {this, {"Ordner/Datei-Informationen", "Folder/File Information"}},
        {Ui->SpeedButton1, OkCaption},
        {Ui->SpeedButton2, {"&Abbrechen", "&Cancel"}},
        {Ui->Label4, {"Status :", "Status :"}},
        {Ui->Label6, {"", ""}},
        {Ui->Label5, {"Ort :", "Location :"}},
        {Ui->Label8, {"/", "/"}},
        {Ui->Label1, {"Anzahl der Dateien :", "Number of Files :"}},
        {Ui->Label7, {"0", "0"}},
        {Ui->Label2, {"Anzahl der Ordner :", "Number of Folders :"}},
        {Ui->Label9, {"0", "0"}},
        {Ui->Label3, {"Größe :", "Size :"}},
        {Ui->Label10, {"0 Bytes", ""}},
    });
    Ui->SpeedButton1->setEnabled(false);
    ShowPicture(Ui->Image1, Frames[AnimationFrame]);
    Animation.start(FrameTime);
    Timer1.start(StartDelay);
}

void TForm7::ShowFigures(const CountFigures& figures)
{
    ShowPath(Ui->Label8, figures.StartFolder);
    ShowPath(Ui->Label6, figures.Done ? "Done" : figures.CurrentFolder);
    Ui->Label7->setText(QString::number(figures.CountFiles));
    Ui->Label9->setText(QString::number(figures.CountFolders));
    Ui->Label10->setText(ToDisplay(FormatSize(figures.CountBytes)));
    if (figures.Done) {
        Animation.stop();
        ShowPicture(Ui->Image1, Icon::CountingDone);
        Ui->SpeedButton1->setEnabled(true);
        Ui->SpeedButton1->setFocus();
    }
}

void TForm7::done(int result)
{
    // The count is still on the call stack here, so the result is only noted. A second request
    // replaces the first.
    if (Counting) {
        PendingResult = result;
        return;
    }
    Timer1.stop();
    Animation.stop();
    Dialog::done(result);
}

void TForm7::RunCount()
{
    Counting = true;
    Guarded(CountSelection);
    Counting = false;
    Animation.stop();
    // Emptied before `done` runs, so that the next show does not find an old result. `Counting` is
    // already false, so this time `done` goes through.
    if (const std::optional<int> result = std::exchange(PendingResult, std::nullopt))
        done(*result);
}

void TForm7::Cancel()
{
    // The request goes out first; `reject` then leads to `done`, which during a count only notes
    // the result.
    if (Counting)
        emit CancelRequested();
    reject();
}

void TForm7::Animate()
{
    // After frame 3 comes frame 0 again.
    AnimationFrame = (AnimationFrame + 1) % Frames.size();
    ShowPicture(Ui->Image1, Frames[AnimationFrame]);
}
