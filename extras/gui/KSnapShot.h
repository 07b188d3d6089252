#pragma once

#include "platform/Component.h"

#include <string>

class QWidget;

/// Stores what a form shows in the place of one of its controls as a JPEG file.
class TKSnapShot : public TComponent
{
public:
    using TComponent::TComponent;

    /// The picture has the control's size. The control's position is relative to its parent: where that is not the
    /// form, (dx, dy) is the parent's position on the form. What lies outside the form is white.
    ///
    /// The low 8 bits of `quality` count, from 1 to 100. Throws std::runtime_error when the picture cannot be encoded
    /// or written; an existing file then stays as it is.
    void SaveToJPEGFile(int quality, const std::string& fileName, QWidget& form, const QWidget& control, int dx,
                        int dy) const;
};
