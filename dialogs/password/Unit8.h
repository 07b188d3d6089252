#pragma once

#include "dialogs/Dialog.h"

#include <memory>
#include <string>

class HelpViewer;

namespace Ui {
class Form8;
}

/// Asks for the password of a connection that stores none.
class TForm8 : public Dialog
{
    Q_OBJECT

public:
    TForm8(const Language& language, HelpViewer& help, QWidget* parent = nullptr);
    ~TForm8() override;

    /// What was typed at the last OK.
    std::string Password;

    /// Once the window has closed: false exactly when OK closed it.
    bool Cancelled = false;

    void done(int result) override;

private:
    void FormShow() override;

    std::unique_ptr<Ui::Form8> Ui;
};
