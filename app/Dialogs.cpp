#include "app/Dialogs.h"

#include "platform/gui/Boxes.h"

Dialogs::Dialogs(const Language& language, TKReg& settings, TKKeey& scrambler)
    : Help([&language] { return language.IsGerman(); }),
      Form4(language, settings, scrambler, Help),
      Form2(language, settings, scrambler, Form4, Help),
      Form3(language, Form4, Help),
      Form5(language, KHTML1, Help),
      Form6(language, Help),
      Form8(language, Help),
      Form7(language)
{}

void Dialogs::SetMainWindow(QWidget* window)
{
    MainWindow = window;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&Form2, &Form3, &Form4, &Form5, &Form6, &Form7, &Form8})
        dialog->setParent(window, dialog->windowFlags());
}

void Dialogs::Tell(const Message& message)
{
    TellBox(MainWindow, message.Text, message.Title, message.Icon, message.Buttons);
}

bool Dialogs::Confirm(const Message& question)
{
    return AskBox(MainWindow, question.Text, question.Title, question.Icon, question.Buttons);
}

std::string Dialogs::AskText(const QString& caption, const QString& prompt, const std::string& preset)
{
    return InputBox(MainWindow, caption, prompt, preset);
}

bool Dialogs::AskExists(const ExistsQuestion& question, ExistsRules& rules)
{
    return Form3.Ask(question, rules);
}

std::optional<std::string> Dialogs::AskDownloadFolder(const std::string& preset)
{
    Form6.TargetFolder = preset;
    if (Form6.exec() != QDialog::Accepted || Form6.Cancelled)
        return std::nullopt;
    return Form6.TargetFolder;
}

std::optional<std::string> Dialogs::AskPassword()
{
    if (Form8.exec() != QDialog::Accepted || Form8.Cancelled)
        return std::nullopt;
    return Form8.Password;
}
