#pragma once

#include <QString>

/// The path under which Qt opens a compiled-in file of the `resources` folder.
QString ResourcePath(const QString& name);
