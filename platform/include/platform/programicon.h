#pragma once

#include <QIcon>
#include <QString>

namespace platform {

// The application icon of `program` ("quillex", "draftbench", "blocksmith") in every size
// built in; a null icon for a name that has none.
QIcon programIcon(const QString& program);

// Makes it the icon of every window of this process (the plug-ins' windows included).
void setProgramIcon(const QString& program);

}  // namespace platform
