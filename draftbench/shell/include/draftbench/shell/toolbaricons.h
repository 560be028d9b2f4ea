#pragma once

#include <QIcon>
#include <QMap>
#include <QString>

namespace draftbench {

// The toolbar's pictures, keyed "New", "Open", "Save", "Undo", "Camera", "Line", "Properties".
QMap<QString, QIcon> ToolbarIcons();

}  // namespace draftbench
