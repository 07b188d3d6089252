/*
 * Finds the icon for a file name through two caches: the lower-cased extension leads to a MIME
 * type, and the type's name to an icon. Extensions that share a type thus share one icon. Only a
 * miss in both caches reaches FindIcon, which asks the icon theme before it takes a built-in icon.
 */
#include "platform/gui/ShellExt.h"

#include "platform/Bytes.h"
#include "platform/gui/Icons.h"

#include <QMimeDatabase>

namespace {

std::string_view ExtensionOf(std::string_view name)
{
    // A slash found last means that a dot belongs to a folder: "a.d/file" gives "", while
    // "a.tar.gz" gives ".gz".
    const std::size_t dot = name.find_last_of("./");
    return dot != name.npos && name[dot] == '.' ? name.substr(dot) : std::string_view();
}

Icon FamilyOf(const QMimeType& type)
{
    const QString generic = type.genericIconName();
    if (generic == "text-html" || type.inherits("text/html"))
        return Icon::HtmlFile;
    if (type.name().startsWith("image/"))
        return Icon::ImageFile;
    if (type.name().startsWith("audio/") || type.name().startsWith("video/"))
        return Icon::MediaFile;
    if (generic == "package-x-generic")
        return Icon::ArchiveFile;
    return type.inherits("text/plain") ? Icon::TextFile : Icon::File;
}

QIcon FindIcon(const QMimeType& type)
{
    // An unknown type goes straight to the built-in icon.
    if (!type.isDefault()) {
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            if (QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
        }
    }
    return LoadIcon(FamilyOf(type));
}

} // namespace

QIcon TShellExt::GetFileIcon(std::string_view name)
{
    // A new entry holds a null icon until the block below fills it.
    const auto [entry, isNew] = ByExtension.try_emplace(LowerCase(ExtensionOf(name)));
    if (isNew) {
        const QString sample = "file" + ToDisplay(entry->first);
        entry->second = TypeIcon(QMimeDatabase().mimeTypeForFile(sample, QMimeDatabase::MatchExtension));
    }
    return entry->second;
}

QIcon TShellExt::TypeIcon(const QMimeType& type)
{
    const auto known = ByType.constFind(type.name());
    return known != ByType.cend() ? *known : *ByType.insert(type.name(), FindIcon(type));
}
