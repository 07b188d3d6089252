/*
 * Holds the language flag, read once from the settings; SetGerman() updates both.
 */
#include "core/Language.h"

#include "components/KReg.h"
#include "core/Formats.h"
#include "core/Texts.h"

// A missing or unreadable setting gives 0, hence English.
Language::Language(TKReg& settings) : Settings(settings), LangFlag_(ParseInt(settings.Pop("Language")).value_or(0)) {}

void Language::SetGerman(bool german)
{
    Settings.Push("Language", german ? "1" : "0");
    LangFlag_ = german ? 1 : 0;
}

QString Language::LangText(Text text) const
{
    return Pick(BothLanguages(text));
}
