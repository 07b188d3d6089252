#include "dialogs/options/Unit4.h"

#include "core/LocalFiles.h"
#include "platform/gui/FileBoxes.h"
#include "platform/gui/Help.h"

#include "ui_Unit4.h"

#include <QKeyEvent>

namespace {

void NumberButtons(QButtonGroup& group, std::initializer_list<QAbstractButton*> buttons)
{
    for (int id = 0; QAbstractButton * button : buttons)
        group.addButton(button, id++);
}

void EditableWhile(const QAbstractButton* button, std::initializer_list<QLineEdit*> edits)
{
    for (QLineEdit* edit : edits) {
        edit->setReadOnly(!button->isChecked());
        SetGreyed(edit, !button->isChecked());
    }
}

void UncheckWhenChecked(QCheckBox* box, QCheckBox* rival)
{
    QObject::connect(box, &QCheckBox::toggled, rival, [rival](bool checked) {
        if (checked)
            rival->setChecked(false);
    });
}

} // namespace

TForm4::TForm4(const Language& language, TKReg& settings, TKKeey& scrambler, HelpViewer& help, QWidget* parent)
    : Dialog(language, parent), Ui(std::make_unique<Ui::Form4>()), Settings(settings), Scrambler(scrambler)
{
    Ui->setupUi(this);
    MaskWithAsterisks(Ui->Edit5);
    SetUpPages();
    SetUpSwitches();
    SetUpShortcuts();
    SetUpButton(Ui->SpeedButton1, Icon::Ok, [this] { SpeedButton1Click(); });
    SetUpButton(Ui->SpeedButton2, Icon::Cancel, [this] { reject(); });
    SetUpButton(Ui->SpeedButton3, Icon::Browse, [this] { BrowseForEditor(Ui->Edit10, Text::TextEditorTitle); });
    SetUpButton(Ui->SpeedButton4, Icon::Browse, [this] { BrowseForEditor(Ui->Edit11, Text::HtmlEditorTitle); });
    SetUpButton(Ui->SpeedButton5, Icon::Help, [this, &help] { help.HelpJump(HelpTopic::DieProgrammoptionen, this); });
    Keys = {.F1 = Ui->SpeedButton5};
}

TForm4::~TForm4() = default;

void TForm4::FormShow()
{
    LoadSettings();
    ApplyLanguage();
    BuildTree();
    ReserveRoomForDescriptions();
    ShowSelectedPage();
    EnableDependentControls();
    SetGreyed(Ui->Edit10, true);
    SetGreyed(Ui->Edit11, true);
    Ui->TreeView1->setFocus();
}

void TForm4::SetUpSwitches()
{
    NumberButtons(ForcedFileChoice,
                  {Ui->RadioButton1, Ui->RadioButton17, Ui->RadioButton2, Ui->RadioButton3, Ui->RadioButton4});
    NumberButtons(ForcedFolderChoice, {Ui->RadioButton5, Ui->RadioButton6, Ui->RadioButton7});
    NumberButtons(AutoFileChoice,
                  {Ui->RadioButton10, Ui->RadioButton18, Ui->RadioButton11, Ui->RadioButton12, Ui->RadioButton13});
    NumberButtons(AutoFolderChoice, {Ui->RadioButton14, Ui->RadioButton15, Ui->RadioButton16});

    for (const QCheckBox* box : {Ui->CheckBox1, Ui->CheckBox2, Ui->CheckBox3, Ui->CheckBox5})
        connect(box, &QCheckBox::toggled, this, &TForm4::EnableDependentControls);
    connect(Ui->RadioButton9, &QRadioButton::toggled, this, &TForm4::EnableDependentControls);
    UncheckWhenChecked(Ui->CheckBox6, Ui->CheckBox7);
    UncheckWhenChecked(Ui->CheckBox7, Ui->CheckBox6);
    Ui->ReconnectUnit->installEventFilter(this);
}

void TForm4::EnableDependentControls()
{
    EditableWhile(Ui->CheckBox1, {Ui->Edit9});
    EditableWhile(Ui->CheckBox2, {Ui->Edit2, Ui->Edit3, Ui->Edit4, Ui->Edit5});
    EditableWhile(Ui->CheckBox3, {Ui->Edit6});
    EditableWhile(Ui->CheckBox5, {Ui->Edit8});
    EditableWhile(Ui->RadioButton9, {Ui->Edit7});
    Ui->AutoFileChoice->setEnabled(Ui->CheckBox3->isChecked());
    Ui->AutoFolderChoice->setEnabled(Ui->CheckBox3->isChecked());
}

void TForm4::BrowseForEditor(QLineEdit* edit, Text title)
{
    // Cancelling gives the empty path, which is how an editor is removed.
    SetBytes(edit, OpenFileBox(this, {LangText(title), FolderPart(Bytes(edit)), LangText(Text::ProgramFilter)}));
}

void TForm4::SpeedButton1Click()
{
    StoreSettings();
    if (IsConnected && IsConnected() && Confirm(LangText(Text::DisconnectQuestion)))
        emit DisconnectRequested();
    accept();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    const bool isClick = event->type() == QEvent::MouseButtonRelease;
    if (watched == Ui->ReconnectUnit && isClick) {
        Ui->RadioButton9->click(); // the label is this button's caption, beyond the field
    } else if (watched == Ui->TreeView1->viewport() && isClick) {
        ShowSelectedPage();
    } else if (watched == Ui->TreeView1 && event->type() == QEvent::KeyPress &&
               !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
        watched->event(event); // a letter first moves the selection
        ShowSelectedPage();
        return true;
    }
    return Dialog::eventFilter(watched, event);
}
