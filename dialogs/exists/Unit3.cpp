#include "dialogs/exists/Unit3.h"

#include "core/Options.h"
#include "core/Product.h"
#include "platform/Bytes.h"
#include "platform/gui/Help.h"

#include "ui_Unit3.h"

#include <QKeyEvent>

namespace {

constexpr std::chrono::milliseconds GraceTime(500);
constexpr std::chrono::seconds CountDownStep(1);

QString SizeText(std::int64_t bytes)
{
    return TForm3::FormatThousands(QString::number(bytes)) + " Bytes ";
}

/// An action that has no button leaves the choice as it is.
template <class Action>
void Choose(const QButtonGroup& choice, Action action)
{
    if (QAbstractButton* button = choice.button(static_cast<int>(action)))
        button->setChecked(true);
}

bool IsSignOfUser(const QEvent& event)
{
    if (event.type() == QEvent::KeyPress)
        return !static_cast<const QKeyEvent&>(event).text().isEmpty();
    return event.type() == QEvent::MouseMove || event.type() == QEvent::MouseButtonPress;
}

} // namespace

TForm3::TForm3(const Language& language, const Options& options, HelpViewer& help, QWidget* parent)
    : Dialog(language, parent), Ui(std::make_unique<Ui::Form3>()), Settings(options)
{
    Ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    FileChoice.addButton(Ui->RadioButton1, static_cast<int>(FileAction::Skip));
    FileChoice.addButton(Ui->RadioButton2, static_cast<int>(FileAction::Overwrite));
    FileChoice.addButton(Ui->RadioButton3, static_cast<int>(FileAction::Append));
    FileChoice.addButton(Ui->RadioButton4, static_cast<int>(FileAction::OverwriteIfSizeDiffers));
    FolderChoice.addButton(Ui->RadioButton5, static_cast<int>(DirAction::Use));
    FolderChoice.addButton(Ui->RadioButton6, static_cast<int>(DirAction::Skip));

    SetUpButton(Ui->Button1, Icon::Ok, [this] { accept(); });
    SetUpButton(Ui->Button2, Icon::Cancel, [this] { reject(); });
    SetUpButton(Ui->SpeedButton1, Icon::Help,
                [this, &help] { help.HelpJump(IsUpload ? HelpTopic::Dateiupload : HelpTopic::Dateidownload, this); });
    Keys = {.Enter = Ui->Button1, .Escape = Ui->Button2, .F1 = Ui->SpeedButton1};

    MakeStopEnabledTimer.setSingleShot(true);
    CountDownTimer.callOnTimeout(this, &TForm3::CountDown);
    QList<QWidget*> controls = findChildren<QWidget*>();
    controls.append(this);
    for (QWidget* control : controls) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
        // Arrow keys, access keys and F1 type no character, but they do click.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::clicked, this, &TForm3::StopCountdown);
    }
}

TForm3::~TForm3() = default;

bool TForm3::Ask(const ExistsQuestion& question, ExistsRules& rules)
{
    ShowQuestion(question);
    Preselect(rules);
    StartCountdown();
    const bool answered = exec() == Accepted;
    MakeStopEnabledTimer.stop();
    CountDownTimer.stop();
    if (!answered)
        return false;

    if (question.IsFolder) {
        rules.DirExistsAction = static_cast<DirAction>(FolderChoice.checkedId());
        rules.DirActionForAll = Ui->CheckBox1->isChecked();
    } else {
        rules.FileExistsAction = static_cast<FileAction>(FileChoice.checkedId());
        rules.FileActionForAll = Ui->CheckBox1->isChecked();
    }
    return true;
}

QString TForm3::FormatThousands(QString digits)
{
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, '.');
    return digits;
}

QString TForm3::LangText(Text text) const
{
    switch (text) {
    case Text::FileExists:
        return Lang.Pick({"Datei existiert bereits:", "File allready exists:"});
    case Text::AllFiles:
        return Lang.Pick({"Bei allen Dateien so vorgehen", "Handle all Files this way"});
    case Text::FolderExists:
        return Lang.Pick({"Verzeichnis existiert bereits:", "Folder allready exists:"});
    case Text::AllFolders:
        return Lang.Pick({"Bei allen Verzeichnissen so vorgehen", "Handle all Folders this way"});
    case Text::CountdownStart:
        return Lang.Pick({"Auswahl wird automatisch in ", "Automatic Selection in "});
    case Text::CountdownEnd:
        return Lang.Pick({" Sekunden.", " seconds."});
    }
    return {};
}

void TForm3::FormShow()
{
    SetCaptions({
        {Ui->Label2, {"Wie möchten Sie weiter vorgehen?", "How do you want to proceed?"}},
        {Ui->Button1, OkCaption},
        {Ui->Button2, CancelCaption},
        {Ui->SpeedButton1, HelpCaption},
        {Ui->RadioButton1, {"Datei übergehen", "Skip File"}},
        {Ui->RadioButton2, {"Datei ersetzen", "Replace File"}},
        {Ui->RadioButton3, {"Datei ergänzen", "Append File"}},
        {Ui->RadioButton4, {"Datei bei anderer Größe ersetzen", "Replace File if other size"}},
        {Ui->RadioButton5, {"Dateien dennoch up/downloaden", "Up/download Files anyway"}},
        {Ui->RadioButton6, {"Verzeichnis übergehen", "Skip Folder"}},
        {Ui->Label3, {"Größe der existierenden Datei :", "Size of existing File :"}},
        {Ui->Label4, {"Größe der neuen Datei :", "Size of new File :"}},
    });
    Ui->Edit1->setFocus();
}

void TForm3::FormShown()
{
    Ui->Edit1->end(false); // showing the window has selected the text
}

void TForm3::ShowQuestion(const ExistsQuestion& question)
{
    const bool isFolder = question.IsFolder;
    IsUpload = question.IsUpload;
    Ui->Label1->setText(LangText(isFolder ? Text::FolderExists : Text::FileExists));
    Ui->CheckBox1->setText(LangText(isFolder ? Text::AllFolders : Text::AllFiles));
    Ui->Edit1->setText(ToDisplay(question.ItemName));
    Ui->Label5->setText(SizeText(question.ExistingSize));
    Ui->Label6->setText(SizeText(question.NewSize));
    Ui->Choices->setCurrentWidget(isFolder ? Ui->Panel2 : Ui->Panel1);
    ShowPicture(Ui->Image1, isFolder ? Icon::FolderExists : Icon::FileExists);
    ShowPicture(Ui->Image2, Icon::File);
    ShowPicture(Ui->Image3, Icon::Folder);
    ShowPicture(Ui->Image4, IsUpload ? Icon::Upload : Icon::Download);
}

void TForm3::Preselect(const ExistsRules& rules)
{
    Choose(FileChoice, Settings.PreselectedFileAction().value_or(rules.FileExistsAction));
    Choose(FolderChoice, Settings.PreselectedDirAction().value_or(rules.DirExistsAction));
    Ui->CheckBox1->setChecked(false);
}

void TForm3::StartCountdown()
{
    MakeStopEnabledTimer.start(GraceTime);
    setWindowTitle(MsgTitle);
    if (const std::optional<int> seconds = Settings.AutoSelectSeconds()) {
        SecondsLeft = *seconds;
        CountDownTimer.start(CountDownStep);
        ShowSecondsLeft();
    }
}

void TForm3::CountDown()
{
    if (SecondsLeft < 1) {
        accept();
        return;
    }
    --SecondsLeft;
    ShowSecondsLeft();
}

void TForm3::ShowSecondsLeft()
{
    setWindowTitle(LangText(Text::CountdownStart) + QString::number(SecondsLeft) + LangText(Text::CountdownEnd));
}

void TForm3::StopCountdown()
{
    if (MakeStopEnabledTimer.isActive())
        return;
    CountDownTimer.stop();
    setWindowTitle(MsgTitle);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (IsSignOfUser(*event))
        StopCountdown();
    return Dialog::eventFilter(watched, event);
}
