// The editor panel of the connections manager, which works on the selected row.

#include "dialogs/connections/Unit2.h"

#include "components/KKeey.h"
#include "platform/Bytes.h"

#include "ui_Unit2.h"

#include <array>

namespace {

// The password field shows a placeholder, whatever is stored. Masked, it reads as asterisks, but it is made of a
// character that no keyboard gives, so that what the user types or pastes into it can always be told apart.
constexpr QChar PlaceholderCharacter(0xE000);
constexpr int PlaceholderLength = 26;

struct PlainField {
    QLineEdit* Edit;
    ConnectionModel::Field Field;
};

std::array<PlainField, 5> PlainFields(const Ui::Form2& ui)
{
    return {{{ui.Edit1, &StoredConnection::Name},
             {ui.Edit2, &StoredConnection::Address},
             {ui.Edit5, &StoredConnection::Folder},
             {ui.Edit3, &StoredConnection::User},
             {ui.Edit6, &StoredConnection::Port}}};
}

} // namespace

void TForm2::SetUpEditor()
{
    for (const PlainField& field : PlainFields(*Ui)) {
        connect(field.Edit, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { EditField(field.Field, ToBytes(text)); });
    }
    MaskWithAsterisks(Ui->Edit4);
    connect(Ui->Edit4, &QLineEdit::textEdited, this, &TForm2::EditPassword);

    SetUpButton(Ui->Button3, Icon::Edit, [this] { ToggleEditor(); });
    SetUpButton(Ui->Button4, Icon::New, [this] { AddConnection(); });
    SetUpButton(Ui->Button5, Icon::Delete, [this] { DeleteConnection(); });
    SetUpButton(Ui->Button6, Icon::Up, [this] { Rauf(); });
    SetUpButton(Ui->Button7, Icon::Down, [this] { Runter(); });
}

void TForm2::ShowEditor(bool shown)
{
    Ui->Panel2->setVisible(shown);
    Ui->Button3->setText(LangText(shown ? Text::HideEditor : Text::ShowEditor));
}

void TForm2::ToggleEditor()
{
    ShowEditor(Ui->Panel2->isHidden());
    HotTracking = Ui->Panel2->isHidden();
    ConnectionsModified = true;
}

void TForm2::ShowSelectedRow()
{
    const std::optional<int> row = SelectedRow();
    for (const auto& [edit, field] : PlainFields(*Ui))
        edit->setText(row ? ToDisplay(Model.Rows()[*row].*field) : QString());
    Ui->Edit4->setText(QString(row ? PlaceholderLength : 0, PlaceholderCharacter));
    EnableCommands();
}

void TForm2::EnableCommands()
{
    const std::optional<int> row = SelectedRow();
    Ui->EditorFrame->setEnabled(row.has_value());
    Ui->Button1->setEnabled(row || EditMode);
    Ui->Button5->setEnabled(row.has_value());
    Ui->Button6->setEnabled(row && *row > 0);
    Ui->Button7->setEnabled(row && *row < Model.rowCount() - 1);
}

void TForm2::EditField(ConnectionModel::Field field, const std::string& value)
{
    if (const std::optional<int> row = SelectedRow())
        Model.SetField(*row, field, value);
}

void TForm2::EditPassword(QString text)
{
    if (text.contains(PlaceholderCharacter))
        Ui->Edit4->setText(text.remove(PlaceholderCharacter));
    EditField(&StoredConnection::ScrambledPassword, Scrambler.Encode(ToBytes(text)));
}

void TForm2::AddConnection()
{
    Model.Append({StoredConnection()});
    SelectRow(Model.rowCount() - 1);
    Ui->Edit1->setFocus();
}

void TForm2::DeleteConnection()
{
    if (const std::optional<int> row = SelectedRow()) {
        // The selection must not pass to a neighbour, which a double click on the button would delete too.
        Selection.clear();
        Model.Remove(*row);
    }
}

void TForm2::MoveConnection(int rows)
{
    const std::optional<int> row = SelectedRow();
    if (row && Model.hasIndex(*row + rows, 0)) {
        Model.Exchange(*row, *row + rows);
        SelectRow(*row + rows);
    }
}
