/*
 * Switches Qt's own texts by adding or removing its German translator.
 */
#include "platform/gui/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>

void ToolkitLanguage::SetGerman(bool german)
{
    // A repeated call would otherwise install the translator again.
    if (german == Installed)
        return;
    if (!german)
        QCoreApplication::removeTranslator(&German);
    else if (German.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&German);
    Installed = german;
}
