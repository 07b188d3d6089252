#pragma once

#include "dialogs/Dialog.h"

#include <memory>

class HelpViewer;
class TKHTML;

namespace Ui {
class Form5;
}

/// The about box.
class TForm5 : public Dialog
{
    Q_OBJECT

public:
    TForm5(const Language& language, TKHTML& html, HelpViewer& help, QWidget* parent = nullptr);
    ~TForm5() override;

    void SetVersionText(const QString& text);

private:
    void FormShow() override;

    std::unique_ptr<Ui::Form5> Ui;
};
