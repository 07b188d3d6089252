#include "dialogs/password/Unit8.h"

#include "platform/Bytes.h"
#include "platform/gui/Help.h"

#include "ui_Unit8.h"

TForm8::TForm8(const Language& language, HelpViewer& help, QWidget* parent)
    : Dialog(language, parent), Ui(std::make_unique<Ui::Form8>())
{
    Ui->setupUi(this);
    MaskWithAsterisks(Ui->Edit1);
    SetUpButton(Ui->BitBtn1, Icon::Ok, [this] { accept(); });
    SetUpButton(Ui->BitBtn2, Icon::Cancel, [this] { reject(); });
    SetUpButton(Ui->SpeedButton1, Icon::Help, [this, &help] { help.HelpJump(HelpTopic::Verbindungen, this); });
    Keys = {.Enter = Ui->BitBtn1, .F1 = Ui->SpeedButton1};
}

TForm8::~TForm8() = default;

void TForm8::FormShow()
{
    Cancelled = false;
    Ui->Edit1->setFocus();
    ShowPicture(Ui->Image1, Icon::Password);
    SetCaptions({
        {this, {"Passwort eingeben", "Enter Password"}},
        {Ui->BitBtn1, OkCaption},
        {Ui->BitBtn2, CancelCaption},
        {Ui->SpeedButton1, HelpCaption},
        {Ui->Label1,
         {"Für diese Verbindung wurde kein Passwort festgelegt.", "There was no password setup for this Connection."}},
        {Ui->Label2, {"Bitte geben Sie jetzt ein gültiges Passwort ein.", "Please now enter the Password."}},
        {Ui->Label3, {"Passwort : ", "Password : "}},
    });
}

void TForm8::done(int result)
{
    Cancelled = result != Accepted;
    if (!Cancelled)
        Password = ToBytes(Ui->Edit1->text());
    Ui->Edit1->setText({}); // unlike clear(), this cannot be undone
    Dialog::done(result);
}
