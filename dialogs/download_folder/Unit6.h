#pragma once

#include "dialogs/Dialog.h"

#include <memory>
#include <string>

class HelpViewer;

namespace Ui {
class Form6;
}

/// Asks for the local folder that receives a download.
class TForm6 : public Dialog
{
    Q_OBJECT

public:
    TForm6(const Language& language, HelpViewer& help, QWidget* parent = nullptr);
    ~TForm6() override;

    /// The folder to offer. OK, and only OK, replaces it with the chosen one, which then exists.
    std::string TargetFolder;

    /// Once the window has closed: false exactly when OK closed it.
    bool Cancelled = false;

    void done(int result) override;

private:
    enum class Text { FolderUnusable = 1, BrowseTitle, NewFolderCaption, NewFolderPrompt, NewFolderFailed };

    QString LangText(Text text) const;
    void FormShow() override;
    void FormShown() override;
    void ShowFolder(const std::string& folder);
    void TakeFolder();
    void Browse();
    void CreateFolder();

    std::unique_ptr<Ui::Form6> Ui;
    std::string ShownFolder;
};
