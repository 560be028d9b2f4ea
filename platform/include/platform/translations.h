#pragma once

#include <QLocale>

namespace platform {

// Installs the translations of Qt's own texts (from Qt's installed translations) and of the
// programs' texts (built in) for the user's language, replacing those installed before. A
// language without translations, English included, leaves every text as written.
void installTranslations(const QLocale& language = QLocale::system());

}  // namespace platform
