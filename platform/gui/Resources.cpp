#include "platform/gui/Resources.h"

QString ResourcePath(const QString& name)
{
    // Without this reference the linker would leave the resources behind in the static library.
    Q_INIT_RESOURCE(resources);
    return ":/" + name;
}
