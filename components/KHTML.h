#pragma once

#include "platform/Bytes.h"
#include "platform/WebBrowser.h"

#include <QPointer>

#include <string>
#include <vector>

/// Opens addresses on the desktop, and reads the page that a browser holds. Without a browser or a document every
/// result is empty.
///
/// The scanners append to a string list, or to a list box (anything with addItem). They search the body HTML with exact
/// letter case and leave entities as they stand. A marker counts only where the text from it on is at least two
/// characters longer than the link marker, or than the start and value markers together. Events are processed during a
/// long scan.
class TKHTML : public TComponent
{
public:
    using TComponent::TComponent;
    using StringList = std::vector<std::string>;

    /// Not owned.
    QPointer<TCppWebBrowser> Browser;

    /// Has the user's default program open the address. Returns at once and reports nothing.
    static void CallExternUrl(const std::string& address);

    /// Does not wait for the page.
    void BrowseTo(const std::string& address) const;

    std::string GetTitel() const;
    std::string GetBodyText() const;
    std::string GetBodyHtml() const;

    /// Always empty.
    std::string GetActiveImage(int /*x*/, int /*y*/) const { return {}; }

    /// The result does not say whether links were found: it is true when the page ends inside a link's address.
    bool GetAllLinks(StringList& list) const;

    /// True when at least one address began.
    bool GetAllImages(StringList& list) const;

    /// After each start marker, the text between the next value marker and the end marker; the value marker may begin
    /// where the start marker does. True when at least one value began. An empty start or value marker finds nothing.
    bool GetAllVar(StringList& list, std::string_view startMarker, std::string_view valueMarker,
                   std::string_view endMarker) const;

    template <class ListBox>
    bool GetAllLinks(ListBox* box) const
    {
        return Fill(box, [&](StringList& list) { return GetAllLinks(list); });
    }

    template <class ListBox>
    bool GetAllImages(ListBox* box) const
    {
        return Fill(box, [&](StringList& list) { return GetAllImages(list); });
    }

    template <class ListBox>
    bool GetAllVar(ListBox* box, std::string_view startMarker, std::string_view valueMarker,
                   std::string_view endMarker) const
    {
        return Fill(box, [&](StringList& list) { return GetAllVar(list, startMarker, valueMarker, endMarker); });
    }

private:
    template <class ListBox, class Scan>
    static bool Fill(ListBox* box, Scan scan)
    {
        StringList found;
        const bool result = scan(found);
        for (const std::string& entry : found)
            box->addItem(ToDisplay(entry));
        return result;
    }

    std::string DocumentText(std::string THtmlDocument::*part) const;
};
