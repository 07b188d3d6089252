// The options as the rest of the program sees them, read straight from the controls.

#include "dialogs/options/Unit4.h"

#include "platform/Bytes.h"

#include "ui_Unit4.h"

#include <algorithm>
#include <limits>

namespace {

/// Still fits an int as milliseconds.
constexpr std::int64_t LargestNumber = std::numeric_limits<int>::max() / 1000;

// Reads a number that the user may have left in any state. Text that is no number, or a number
// below `smallest`, gives `fallback`; one that is too large is cut to 2147483, so that a thousand
// times it still fits an int. With `smallest` 1, "0" gives the fallback and "5000000" gives
// 2147483.
int NumberIn(const QLineEdit* edit, int smallest, int fallback)
{
    const std::optional<std::int64_t> number = ParseNumber(ToBytes(edit->text()));
    // The limit is applied in 64 bits, ahead of the cast, so the cast cannot overflow.
    return number && *number >= smallest ? static_cast<int>(std::min(*number, LargestNumber)) : fallback;
}

// The button ids of the group have to equal the values of `Action`, as the checked id is cast
// directly. `NeverChosen` becomes an empty result.
template <class Action>
std::optional<Action> FixedAction(const QButtonGroup& choice)
{
    const auto action = static_cast<Action>(choice.checkedId());
    return action == Action::NeverChosen ? std::nullopt : std::optional(action);
}

} // namespace

bool TForm4::ShowConnectionsOnStart() const
{
    return Ui->CheckBox6->isChecked();
}

bool TForm4::ConnectOnStart() const
{
    return Ui->CheckBox7->isChecked();
}

bool TForm4::LoadQueueOnStart() const
{
    return Ui->CheckBox8->isChecked();
}

int TForm4::TimeoutSeconds() const
{
    return NumberIn(Ui->Edit1, 1, DefaultTimeout);
}

int TForm4::KeepAliveSeconds() const
{
    return NumberIn(Ui->Edit9, 1, DefaultKeepAlive);
}

bool TForm4::KeepAlive() const
{
    return Ui->CheckBox1->isChecked();
}

int TForm4::ReconnectAttempts() const
{
    // Zero attempts is a valid entry here, unlike a timeout of zero.
    return Ui->RadioButton8->isChecked() ? UnlimitedReconnects : NumberIn(Ui->Edit7, 0, DefaultReconnects);
}

bool TForm4::ResumeAfterReconnect() const
{
    return Ui->CheckBox4->isChecked();
}

std::optional<std::string> TForm4::ProxyServer() const
{
    if (!Ui->CheckBox5->isChecked())
        return std::nullopt;
    // A ticked box with an empty field gives an empty string, not `nullopt`.
    return Bytes(Ui->Edit8);
}

std::optional<SocksOptions> TForm4::Socks() const
{
    if (!Ui->CheckBox2->isChecked())
        return std::nullopt;
    // The order is server, port, user name, password. The port is passed on as text, unchecked.
    return SocksOptions{Bytes(Ui->Edit2), Bytes(Ui->Edit3), Bytes(Ui->Edit4), Bytes(Ui->Edit5)};
}

std::optional<FileAction> TForm4::ForcedFileAction() const
{
    return FixedAction<FileAction>(ForcedFileChoice);
}

std::optional<DirAction> TForm4::ForcedDirAction() const
{
    return FixedAction<DirAction>(ForcedFolderChoice);
}

std::optional<FileAction> TForm4::PreselectedFileAction() const
{
    return FixedAction<FileAction>(AutoFileChoice);
}

std::optional<DirAction> TForm4::PreselectedDirAction() const
{
    return FixedAction<DirAction>(AutoFolderChoice);
}

std::optional<int> TForm4::AutoSelectSeconds() const
{
    if (!Ui->CheckBox3->isChecked())
        return std::nullopt;
    // Zero is accepted and differs from `nullopt`, which means that the box is not ticked.
    return NumberIn(Ui->Edit6, 0, DefaultAutoSelect);
}

bool TForm4::LowerCaseOnUpload() const
{
    return Ui->CheckBox15->isChecked();
}

bool TForm4::LowerCaseOnDownload() const
{
    return Ui->CheckBox16->isChecked();
}

std::string TForm4::TextEditor() const
{
    return Bytes(Ui->Edit10);
}

std::string TForm4::HtmlEditor() const
{
    return Bytes(Ui->Edit11);
}

bool TForm4::TextEditorForAllTypes() const
{
    return Ui->CheckBox10->isChecked();
}
