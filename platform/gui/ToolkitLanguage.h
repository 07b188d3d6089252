#pragma once

#include <QTranslator>

/// The language of Qt's own texts (standard buttons, file dialogs, the menus of edit fields), whatever the
/// system's locale. English at first, and again when the object goes.
class ToolkitLanguage
{
public:
    void SetGerman(bool german);

private:
    QTranslator German;
    bool Installed = false;
};
