/*
 * Loads Qt's catalog and the program's own for a given language and installs those that load. The
 * translators live in a function-local static, so a later call replaces the earlier pair instead
 * of stacking on it.
 */
#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <memory>

namespace platform {

void installTranslations(const QLocale& language) {
    // Qt's texts first, so ours win where a context is shared.
    static std::array<std::unique_ptr<QTranslator>, 2> installed;
    const std::array<std::pair<QString, QString>, 2> catalogs{{
        {QStringLiteral("qt"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("quillex"), QStringLiteral(":/i18n")},
    }};
    for (std::size_t i = 0; i < catalogs.size(); ++i) {
        // A catalog that failed to load left its slot null, so there is nothing to remove.
        if (installed[i]) QCoreApplication::removeTranslator(installed[i].get());
        installed[i] = std::make_unique<QTranslator>();
        if (installed[i]->load(language, catalogs[i].first, QStringLiteral("_"),
                               catalogs[i].second))
            QCoreApplication::installTranslator(installed[i].get());
        else
            installed[i].reset();
    }
}

}  // namespace platform
