// How the controls of the options dialog are loaded and stored.

#include "dialogs/options/Unit4.h"

#include "components/KKeey.h"
#include "components/KReg.h"
#include "core/Formats.h"
#include "platform/Bytes.h"

#include "ui_Unit4.h"

#include <vector>

namespace {

constexpr char PasswordSetting[] = "pwd";
// Holds only the mode, as one of the two words below. The number of attempts has its own entry,
// "reconnectxtimes", and so is kept while the mode is "loop".
constexpr char ReconnectSetting[] = "reconnect";
constexpr char ReconnectForEver[] = "loop";
constexpr char ReconnectCounted[] = "xtimes";

/// What becomes of a box whose stored text is neither "1" nor "0".
enum class Otherwise { Off, On, Unchanged };

// Only the exact texts "1" and "0" decide; "true" or an empty text goes by `otherwise`.
void LoadBox(QCheckBox* box, const std::string& stored, Otherwise otherwise)
{
    if (stored == "1" || stored == "0")
        box->setChecked(stored == "1");
    else if (otherwise != Otherwise::Unchanged)
        box->setChecked(otherwise == Otherwise::On);
}

// The stored text is one digit, the id of a button: "2" checks button 2. An empty text, a longer
// one or an id without a button checks button 0, so each group needs a button with that id.
void LoadChoice(const QButtonGroup& choice, const std::string& stored)
{
    QAbstractButton* button = stored.size() == 1 ? choice.button(stored.front() - '0') : nullptr;
    (button ? button : choice.button(0))->setChecked(true);
}

} // namespace

/// The name under which each control is stored.
struct TForm4::Bindings {
    struct Box {
        const char* Name;
        QCheckBox* Control;
        // Used only for loading; storing writes "1" or "0" whatever stands here.
        Otherwise Fallback = Otherwise::Off;
    };
    struct Number {
        const char* Name;
        QLineEdit* Control;
        int Default;
    };

    std::vector<Box> Boxes;
    std::vector<Number> Numbers;
    std::map<std::string, QLineEdit*> Texts;
    std::map<std::string, QButtonGroup*> Choices;
};

// Loading and storing both walk these tables, so a control entered here is read and written under
// the same name. The password and the reconnect mode are handled apart, as they need a conversion.
TForm4::Bindings TForm4::Bind()
{
    return {
        .Boxes = {{"proxy", Ui->CheckBox5, Otherwise::Unchanged},
                  {"socks", Ui->CheckBox2, Otherwise::Unchanged},
                  {"keepalive", Ui->CheckBox1},
                  {"autoselect", Ui->CheckBox3},
                  {"smartdwl", Ui->CheckBox4, Otherwise::On},
                  {"dialogonstart", Ui->CheckBox6},
                  {"cononstart", Ui->CheckBox7}, // loaded later, so it wins when both are stored
                  {"queueonstart", Ui->CheckBox8},
                  {"editall", Ui->CheckBox10},
                  {"ForceUpl", Ui->CheckBox15},
                  {"ForceDwl", Ui->CheckBox16}},
        .Numbers = {{"timeout", Ui->Edit1, DefaultTimeout},
                    {"reconnectxtimes", Ui->Edit7, DefaultReconnects},
                    {"autoselecttime", Ui->Edit6, DefaultAutoSelect}},
        .Texts = {{"proxyserver", Ui->Edit8},
                  {"server", Ui->Edit2},
                  {"port", Ui->Edit3},
                  {"username", Ui->Edit4},
                  {"editor", Ui->Edit10},
                  {"htmleditor", Ui->Edit11}},
        .Choices = {{"onfileexists", &ForcedFileChoice},
                    {"ondirexists", &ForcedFolderChoice},
                    {"autoonfileexists", &AutoFileChoice},
                    {"autoondirexists", &AutoFolderChoice}},
    };
}

void TForm4::LoadSettings()
{
    // One reading of the file, and everything that can fail ahead of the first change.
    TRegistry::Values stored = TRegistry(Settings.KeyPath()).ReadAll();
    const std::string password = Scrambler.Decode(stored[PasswordSetting]);

    // These boxes are set from the links found in the folders, not from the stored values.
    LoadShortcuts();
    const Bindings bindings = Bind();
    for (const auto& [name, box, fallback] : bindings.Boxes)
        LoadBox(box, stored[name], fallback);
    for (const auto& [name, edit, fallback] : bindings.Numbers) {
        const std::string& text = stored[name];
        // Only the first character is checked: "30" and "30x" are shown as stored, while "", "x30"
        // and "0" give way to the default.
        SetBytes(edit, StartsWithDigit(text) && text != "0" ? text : std::to_string(fallback));
    }
    for (const auto& [name, edit] : bindings.Texts)
        SetBytes(edit, stored[name]);
    for (const auto& [name, choice] : bindings.Choices)
        LoadChoice(*choice, stored[name]);
    // The decoded bytes are remembered too, as for the other text fields.
    SetBytes(Ui->Edit5, password);
    (stored[ReconnectSetting] == ReconnectForEver ? Ui->RadioButton8 : Ui->RadioButton9)->setChecked(true);
}

void TForm4::StoreSettings()
{
    TRegistry::Values values;
    const Bindings bindings = Bind();
    for (const Bindings::Box& box : bindings.Boxes)
        values[box.Name] = box.Control->isChecked() ? "1" : "0";
    for (const Bindings::Number& number : bindings.Numbers) {
        // A field that does not begin with a digit is left out of the values handed over.
        if (const std::string text = Bytes(number.Control); StartsWithDigit(text))
            values[number.Name] = text;
    }
    for (const auto& [name, edit] : bindings.Texts)
        values[name] = Bytes(edit);
    // `LoadChoice` accepts a single character, so the ids have to stay within 0 to 9.
    for (const auto& [name, choice] : bindings.Choices)
        values[name] = std::to_string(choice->checkedId());
    values[PasswordSetting] = Scrambler.Encode(Bytes(Ui->Edit5));
    values[ReconnectSetting] = Ui->RadioButton8->isChecked() ? ReconnectForEver : ReconnectCounted;
    // Everything is gathered first and handed over in one call.
    Settings.PushAll(values);
}

// Keeps the stored bytes beside the text shown for them, because the text alone may not lead back
// to the same bytes. Fields filled without this method have no such original.
void TForm4::SetBytes(QLineEdit* edit, const std::string& bytes)
{
    OriginalBytes[edit] = bytes;
    edit->setText(ToDisplay(bytes));
}

std::string TForm4::Bytes(const QLineEdit* edit) const
{
    const auto original = OriginalBytes.find(edit);
    // With an original, `EditedBytes` gets both it and the present text to work out the result;
    // without one, the text is simply converted.
    return original == OriginalBytes.end() ? ToBytes(edit->text()) : EditedBytes(edit->text(), original->second);
}
