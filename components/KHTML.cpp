#include "components/KHTML.h"

#include "platform/Clock.h"
#include "platform/Shell.h"

#include <QCoreApplication>

namespace {

/// Moves through a text of its own, which a navigation in the middle of the scan therefore cannot take away.
class Cursor
{
public:
    explicit Cursor(std::string text) : Text(std::move(text)) {}

    bool AtEnd() const { return Position >= Text.size(); }

    /// Steps over the marker if it stands here.
    bool Skip(std::string_view marker)
    {
        const bool found = std::string_view(Text).substr(Position).starts_with(marker);
        if (found)
            Position += marker.size();
        return found;
    }

    char Take()
    {
        if (Position % ClockStride == 0 && GetTickCount() - LastYield >= YieldIntervalMs) {
            QCoreApplication::processEvents();
            LastYield = GetTickCount();
        }
        return Text[Position++];
    }

private:
    static constexpr std::size_t ClockStride = 1024;
    static constexpr int YieldIntervalMs = 20;

    std::string Text;
    std::size_t Position = 0;
    std::int64_t LastYield = GetTickCount();
};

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

bool TKHTML::GetAllLinks(StringList& list) const
{
    bool inAddress = false;
    std::string address;
    for (Cursor html(GetBodyHtml()); !html.AtEnd();) {
        if (html.Skip("<A href=\"")) {
            inAddress = true;
            address.clear();
        } else if (inAddress && html.Skip("\"")) {
            inAddress = false;
            list.push_back(address);
        } else if (const char c = html.Take(); inAddress) {
            address += c;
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
    enum class State { Outside, Started, InValue };
    State state = State::Outside;
    bool found = false;
    std::string value;
    for (Cursor html(GetBodyHtml()); !html.AtEnd();) {
        if (html.Skip(startMarker)) {
            state = State::Started;
        } else if (state != State::Outside && html.Skip(valueMarker)) {
            state = State::InValue;
            found = true;
            value.clear();
        } else if (state == State::InValue && html.Skip(endMarker)) {
            state = State::Outside;
            list.push_back(value);
        } else if (const char c = html.Take(); state == State::InValue) {
            value += c;
        }
    }
    return found;
}

std::string TKHTML::DocumentText(std::string THtmlDocument::*part) const
{
    return Browser && Browser->Document() ? (*Browser->Document()).*part : std::string();
}
