#pragma once

// Failures to open or save a drawing in plain words: what the file is not, or what stands in
// the way, with the reader's own account after it for whoever needs the detail.

#include <QString>

namespace quillex::app {

// `detail`: the failure's description as the objects raised it.
QString openErrorText(const QString& path, const QString& detail);
QString saveErrorText(const QString& path, const QString& detail);

}  // namespace quillex::app
