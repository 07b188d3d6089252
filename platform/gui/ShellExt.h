#pragma once

#include "platform/Component.h"

#include <QHash>
#include <QIcon>

#include <string>
#include <string_view>
#include <unordered_map>

class QMimeType;

/// The icons of file types: the icon theme's where it has one, otherwise our own.
class TShellExt : public TComponent
{
public:
    using TComponent::TComponent;

    /// Judges by the extension alone, in any letter case, so the name may be a path or that of a remote file.
    /// Never null, and cheap enough to call for every row that is painted.
    QIcon GetFileIcon(std::string_view name);

private:
    QIcon TypeIcon(const QMimeType& type);

    std::unordered_map<std::string, QIcon> ByExtension;
    QHash<QString, QIcon> ByType;
};
