/*
 * Turns a page's bytes into a Gumbo tree and reads three texts off it. Parse builds the tree,
 * Child picks the title and the body out of it, and Write walks what lies below one of them,
 * calling Open, Close and Leaf on a writer. HtmlWriter puts the markup down again in a uniform
 * form, while TextWriter keeps the words and holds white space back until more text follows. The
 * tree depends on an arena and an input text that are local to Parse, so the writers copy what
 * they need into their own Output before it returns.
 */
#include "platform/HtmlDocument.h"

#include "platform/Bytes.h"

#include <gumbo.h>

#include <algorithm>
#include <memory_resource>
#include <span>
#include <vector>

namespace {

constexpr GumboTag VoidTags[] = {GUMBO_TAG_AREA,  GUMBO_TAG_BASE,   GUMBO_TAG_BR,    GUMBO_TAG_COL,  GUMBO_TAG_EMBED,
                                 GUMBO_TAG_HR,    GUMBO_TAG_IMG,    GUMBO_TAG_INPUT, GUMBO_TAG_LINK, GUMBO_TAG_META,
                                 GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR};

// TextWriter starts a new line at both ends of these. Lists and tables are absent because their
// items and rows are here; TD and TH are absent because the cells of a row are parted by a blank
// instead.
constexpr GumboTag BlockTags[] = {
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CAPTION, GUMBO_TAG_CENTER,
    GUMBO_TAG_DD,      GUMBO_TAG_DIV,     GUMBO_TAG_DT,    GUMBO_TAG_FIGURE,     GUMBO_TAG_FOOTER,  GUMBO_TAG_FORM,
    GUMBO_TAG_H1,      GUMBO_TAG_H2,      GUMBO_TAG_H3,    GUMBO_TAG_H4,         GUMBO_TAG_H5,      GUMBO_TAG_H6,
    GUMBO_TAG_HEADER,  GUMBO_TAG_HR,      GUMBO_TAG_LI,    GUMBO_TAG_MAIN,       GUMBO_TAG_NAV,     GUMBO_TAG_P,
    GUMBO_TAG_PRE,     GUMBO_TAG_SECTION, GUMBO_TAG_TR};

/// Their content is neither markup nor shown.
constexpr GumboTag CodeTags[] = {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE};

bool IsElement(const GumboNode& node)
{
    // Gumbo gives a template a node type of its own but keeps its data in v.element too. Without
    // the second test, Write would hand it to Leaf, which reads v.text.
    return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
}

bool Is(const GumboNode& node, GumboTag tag)
{
    // The type is tested first because v is a union: a text node has no tag to read.
    return IsElement(node) && node.v.element.tag == tag;
}

bool IsOneOf(const GumboNode& node, std::span<const GumboTag> tags)
{
    return std::any_of(tags.begin(), tags.end(), [&](GumboTag tag) { return Is(node, tag); });
}

template <class Item>
std::span<Item*> Items(const GumboVector& vector)
{
    // The vector holds untyped pointers, so the caller must name what it really contains:
    // GumboNode for children, GumboAttribute for attributes.
    return {reinterpret_cast<Item**>(vector.data), vector.length};
}

const GumboNode* Child(const GumboNode* parent, GumboTag tag)
{
    // Passing null on lets calls be nested: without a head there is no title either, and Write
    // makes an empty text of that.
    if (!parent)
        return nullptr;
    const auto children = Items<GumboNode>(parent->v.element.children);
    const auto found = std::find_if(children.begin(), children.end(), [&](auto* child) { return Is(*child, tag); });
    return found == children.end() ? nullptr : *found;
}

/// Shows a writer everything below the root in document order. It does not recurse: a page decides how deep it nests.
template <class Writer>
std::string Write(const GumboNode* root)
{
    if (!root)
        return {};
    Writer writer;
    // Each entry is an element still open and the index of its next child. The root is neither
    // opened nor closed, so only its content is written.
    std::vector<std::pair<const GumboNode*, std::size_t>> path{{root, 0}};
    while (!path.empty()) {
        // Both names refer into the vector, whose entries emplace_back may move. So next is
        // advanced before the child is pushed, and neither is used afterwards.
        auto& [parent, next] = path.back();
        const auto children = Items<GumboNode>(parent->v.element.children);
        if (next == children.size()) {
            if (parent != root)
                writer.Close(*parent);
            path.pop_back();
        } else if (const GumboNode* child = children[next++]; IsElement(*child)) {
            writer.Open(*child);
            path.emplace_back(child, 0);
        } else {
            writer.Leaf(*child);
        }
    }
    return std::move(writer.Output);
}

class HtmlWriter
{
public:
    std::string Output;

    void Open(const GumboNode& node)
    {
        const auto items = Items<GumboAttribute>(node.v.element.attributes);
        std::vector<const GumboAttribute*> attributes(items.begin(), items.end());
        const std::string_view first = Is(node, GUMBO_TAG_IMG) ? "src" : "href";
        // The other attributes keep their order: an image with alt, src and width comes out with
        // src, alt and width.
        std::stable_partition(attributes.begin(), attributes.end(), [&](auto* item) { return item->name == first; });
        Output += '<' + TagName(node.v.element);
        for (const GumboAttribute* attribute : attributes)
            Output += ' ' + std::string(attribute->name) + "=\"" + Escape(attribute->value, true) + '"';
        Output += '>';
    }

    void Close(const GumboNode& node)
    {
        if (!IsOneOf(node, VoidTags))
            Output += "</" + TagName(node.v.element) + '>';
    }

    void Leaf(const GumboNode& node)
    {
        const std::string text = node.v.text.text;
        // Comments, scripts and styles go out unchanged, as entities are not decoded inside them.
        // Other text was decoded by Gumbo and has to be escaped again.
        if (node.type == GUMBO_NODE_COMMENT)
            Output += "<!--" + text + "-->";
        else
            Output += IsOneOf(*node.parent, CodeTags) ? text : Escape(text, false);
    }

private:
    static std::string TagName(const GumboElement& element)
    {
        QByteArray name = gumbo_normalized_tagname(element.tag);
        // Gumbo's name for an unknown tag is empty, so the name is cut out of the source text. The
        // call narrows the piece in place, hence the copy. An element that the parser added by
        // itself has no source text.
        if (GumboStringPiece written = element.original_tag; name.isEmpty() && written.length > 0) {
            gumbo_tag_from_original_text(&written);
            name = QByteArray(written.data, static_cast<qsizetype>(written.length));
        }
        return name.toUpper().toStdString();
    }

    static std::string Escape(std::string_view text, bool inAttribute)
    {
        QByteArray escaped(text.data(), std::ssize(text));
        // The ampersand goes first; later, it would also hit those that the other replacements
        // bring in.
        escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
        if (inAttribute)
            escaped.replace('"', "&quot;");
        return escaped.toStdString();
    }
};

class TextWriter
{
public:
    std::string Output;

    void Open(const GumboNode& node)
    {
        if (Is(node, GUMBO_TAG_BR)) {
            // A blank before the break would only trail on its line. Breaks add up: two BR in a
            // row leave one empty line.
            if (Gap == " ")
                Gap.clear();
            Gap += '\n';
        }
        Cross(node, +1);
    }

    void Close(const GumboNode& node) { Cross(node, -1); }

    void Leaf(const GumboNode& node)
    {
        if (node.type == GUMBO_NODE_COMMENT || HiddenDepth > 0)
            return;
        for (const char c : std::string_view(node.v.text.text)) {
            // Inside PRE, white space is copied like any other character.
            if (PreDepth == 0 && std::string_view(" \t\n\f\r").find(c) != std::string_view::npos) {
                Separate();
                continue;
            }
            // White space waiting before the very first text is dropped.
            if (!Output.empty())
                Output += Gap;
            Gap.clear();
            Output += c;
        }
    }

private:
    // Open passes +1 and Close -1, so the depths stay right when such elements are nested.
    void Cross(const GumboNode& node, int step)
    {
        if (IsOneOf(node, CodeTags) || Is(node, GUMBO_TAG_TEMPLATE))
            HiddenDepth += step;
        if (Is(node, GUMBO_TAG_PRE))
            PreDepth += step;
        // A break replaces a waiting blank but is not doubled: the end of one P and the start of
        // the next give a single newline.
        if (IsOneOf(node, BlockTags) && !Gap.starts_with('\n'))
            Gap = "\n";
        if (Is(node, GUMBO_TAG_TD) || Is(node, GUMBO_TAG_TH))
            Separate();
    }

    void Separate()
    {
        if (Gap.empty())
            Gap = " ";
    }

    std::string Gap; ///< White space that is written only if more text follows.
    int HiddenDepth = 0;
    int PreDepth = 0;
};

} // namespace

THtmlDocument THtmlDocument::Parse(std::string_view page)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (page.starts_with(ByteOrderMark))
        page.remove_prefix(ByteOrderMark.size());
    // Has to outlive the tree, whose original_tag pieces point into this text.
    const std::string utf8 = ToBytes(ToDisplay(page));

    // The tree lives in an arena because Gumbo frees it recursively, which a deeply nested page turns into a crash.
    using Arena = std::pmr::monotonic_buffer_resource;
    Arena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.userdata = &arena;
    options.allocator = [](void* owner, std::size_t size) { return static_cast<Arena*>(owner)->allocate(size); };
    options.deallocator = [](void*, void*) {};
    options.max_errors = 0;
    const GumboNode* root = gumbo_parse_with_options(&options, utf8.data(), utf8.size())->root;

    const GumboNode* body = Child(root, GUMBO_TAG_BODY);
    const GumboNode* title = Child(Child(root, GUMBO_TAG_HEAD), GUMBO_TAG_TITLE);
    // The values are matched to the fields by position: Title, BodyText, BodyHtml.
    return {Write<TextWriter>(title), Write<TextWriter>(body), Write<HtmlWriter>(body)};
}
