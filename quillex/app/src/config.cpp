#include "config.h"

#include "platform/settings.h"

namespace quillex::app {

namespace {

const QString kApp = QStringLiteral("Quillex");
const QString kSection = QStringLiteral("Plugins");
const QString kRegen = QStringLiteral("RegenMethods");
const QString kTools = QStringLiteral("Tools");
// Stored in place of an empty list, which would read back as "nothing stored".
const QString kNone = QStringLiteral("-");

QStringList read(const QString& key, const char* fallback) {
    const QString text = platform::getSetting(kApp, kSection, key, QString::fromLatin1(fallback));
    if (text == kNone) return {};
    QStringList names = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& n : names) n = n.trimmed();
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QString joined(const QStringList& names) {
    return names.isEmpty() ? kNone : names.join(QLatin1Char(';'));
}

}  // namespace

PluginConfig PluginConfig::load() {
    return {read(kRegen, kDefaultRegenMethod), read(kTools, kDefaultTool)};
}

bool PluginConfig::save() const {
    return platform::saveSetting(kApp, kSection, kRegen, joined(regenMethods)) &&
           platform::saveSetting(kApp, kSection, kTools, joined(tools));
}

}  // namespace quillex::app
