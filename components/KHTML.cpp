#include "components/KHTML.h"

#include "platform/Clock.h"
#include "platform/Shell.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

/// Keeps the window alive during a long scan, by elapsed time rather than for every character.
class Yielder
{
public:
    void Pass()
    {
        if (++Passes % ClockStride == 0 && GetTickCount() - LastYield >= YieldIntervalMs) {
            QCoreApplication::processEvents();
            LastYield = GetTickCount();
        }
    }

private:
    static constexpr std::size_t ClockStride = 1024;
    static constexpr int YieldIntervalMs = 20;

    std::size_t Passes = 0;
    std::int64_t LastYield = GetTickCount();
};

bool MarkerAt(std::string_view text, std::size_t position, std::string_view marker)
{
    return text.substr(position).starts_with(marker);
}

} // namespace

void TKHTML::CallExternUrl(const std::string& address)
{
    OpenAddress(address);
}

void TKHTML::BrowseTo(const std::string& address) const
{
    if (Browser)
        Browser->Navigate(address);
}

std::string TKHTML::GetTitel() const
{
    return DocumentText(&THtmlDocument::Title);
}

std::string TKHTML::GetBodyText() const
{
    return DocumentText(&THtmlDocument::BodyText);
}

std::string TKHTML::GetBodyHtml() const
{
    return DocumentText(&THtmlDocument::BodyHtml);
}

// The scanners look for a marker only where the text goes on for some way past it, so a marker at the very end of the
// text is not taken. Each works on a text of its own, which a navigation in the middle of the scan cannot take away.

bool TKHTML::GetAllLinks(StringList& list) const
{
    constexpr std::string_view Marker = "<A href=\"";
    const std::string html = GetBodyHtml();
    bool inAddress = false;
    std::string address;
    Yielder yielder;
    for (std::size_t i = 0; i < html.size(); ++i) {
        yielder.Pass();
        if (html.size() > i + 1 + Marker.size() && MarkerAt(html, i, Marker)) {
            i += Marker.size();
            inAddress = true;
            address.clear();
        }
        if (!inAddress)
            continue;
        if (html[i] == '"') {
            list.push_back(std::exchange(address, {}));
            inAddress = false;
        } else {
            address += html[i];
        }
    }
    return inAddress;
}

bool TKHTML::GetAllImages(StringList& list) const
{
    return GetAllVar(list, "<IMG ", "src=\"", "\"");
}

bool TKHTML::GetAllVar(StringList& list, std::string_view startMarker, std::string_view valueMarker,
                       std::string_view endMarker) const
{
    if (startMarker.empty() || valueMarker.empty())
        return false;
    const std::string html = GetBodyHtml();
    bool started = false;
    bool inValue = false;
    bool found = false;
    std::string value;
    Yielder yielder;
    for (std::size_t i = 0; i < html.size();) {
        yielder.Pass();
        // Both markers are looked for where the pass begins, so a value marker may begin with the start marker.
        if (html.size() > i + 1 + startMarker.size() + valueMarker.size()) {
            const std::size_t pass = i;
            const bool isStart = MarkerAt(html, pass, startMarker);
            if (isStart) {
                i = pass + startMarker.size() - 1;
                started = true;
                inValue = false;
            }
            if (started && MarkerAt(html, pass, valueMarker)) {
                // The value begins after both markers that stand here, whichever is the longer.
                i = pass + std::max(valueMarker.size(), isStart ? startMarker.size() : 0);
                inValue = true;
                value.clear();
            }
        }
        std::size_t next = i + 1;
        if (inValue) {
            found = true;
            if (MarkerAt(html, i, endMarker)) {
                list.push_back(std::exchange(value, {}));
                next = i + endMarker.size(); // the text right after the end marker may start the next value
                started = false;
                inValue = false;
            } else {
                value += html[i];
            }
        }
        i = next;
    }
    return found;
}

std::string TKHTML::DocumentText(std::string THtmlDocument::*part) const
{
    return Browser && Browser->Document() ? (*Browser->Document()).*part : std::string();
}
