#pragma once

#include <QString>

class TKReg;

/// One text in both languages, as UTF-8.
struct Bilingual {
    const char* German;
    const char* English;
};

enum class Text;

/// The language of the moment. Windows keep a reference and ask it whenever they need a word.
class Language
{
public:
    /// Starts in the stored language.
    explicit Language(TKReg& settings);

    bool IsGerman() const { return LangFlag_ == 1; }
    int LangFlag() const { return LangFlag_; }

    /// Switches, and stores the choice for the next start.
    void SetGerman(bool german);

    QString Pick(const Bilingual& text) const { return QString::fromUtf8(IsGerman() ? text.German : text.English); }

    /// A message text of the main window and its commands (core/Texts.h).
    QString LangText(Text text) const;

private:
    TKReg& Settings;
    int LangFlag_;
};
