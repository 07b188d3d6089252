#pragma once

#include <string>
#include <string_view>

/// What a browser makes of an HTML page. All texts are UTF-8.
struct THtmlDocument {
    std::string Title;

    /// The text as it would be shown: no scripts, runs of white space as one blank, a line for each block.
    std::string BodyText;

    /// The markup inside the body, with tag names in capitals and every attribute in double quotes. A link's href and
    /// an image's src come right after the tag name.
    std::string BodyHtml;

    /// The page is taken as UTF-8, or as Latin-1 when it is not valid UTF-8. Any input gives a document.
    static THtmlDocument Parse(std::string_view page);
};
