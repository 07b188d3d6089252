#pragma once

#include <functional>
#include <memory>

class HelpWindow;
class QWidget;

enum class HelpTopic { Indice, Lizenzvertrag, Verbindungen, Dateiupload, Dateidownload, DieProgrammoptionen };

/// The program's help. Its one window stays usable beside modal dialogs and does not keep the program alive.
class HelpViewer
{
public:
    explicit HelpViewer(std::function<bool()> isGerman);
    ~HelpViewer();

    /// Shows the topic in the language of the moment, on the screen of `from` (which may be null). Returns at once.
    void HelpJump(HelpTopic topic, QWidget* from);

private:
    std::function<bool()> IsGerman;
    std::unique_ptr<HelpWindow> Window;
};
