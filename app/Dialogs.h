#pragma once

#include "components/KHTML.h"
#include "core/UserQuestions.h"
#include "dialogs/about/Unit5.h"
#include "dialogs/connections/Unit2.h"
#include "dialogs/download_folder/Unit6.h"
#include "dialogs/exists/Unit3.h"
#include "dialogs/information/Unit7.h"
#include "dialogs/options/Unit4.h"
#include "dialogs/password/Unit8.h"
#include "platform/gui/Help.h"

/// The seven dialogs and the help, and through them the program's questions to its user.
class Dialogs : public UserQuestions
{
public:
    Dialogs(const Language& language, TKReg& settings, TKKeey& scrambler);

    /// The window on top of which everything appears. It must be withdrawn, with null, before it is destroyed.
    void SetMainWindow(QWidget* window);

    void Tell(const Message& message) override;
    bool Confirm(const Message& question) override;
    std::string AskText(const QString& caption, const QString& prompt, const std::string& preset) override;
    bool AskExists(const ExistsQuestion& question, ExistsRules& rules) override;
    std::optional<std::string> AskDownloadFolder(const std::string& preset) override;
    std::optional<std::string> AskPassword() override;

    HelpViewer Help;
    TKHTML KHTML1;
    TForm4 Form4;
    TForm2 Form2;
    TForm3 Form3;
    TForm5 Form5;
    TForm6 Form6;
    TForm8 Form8;
    TForm7 Form7;

private:
    QWidget* MainWindow = nullptr;
};
