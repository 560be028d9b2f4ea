#include "config.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/profile.h"
#include "platform/settings.h"

namespace quillex::app {

namespace {

const QString kApp = QStringLiteral("Quillex");
const QString kSection = QStringLiteral("Plugins");
const QString kRegen = QStringLiteral("RegenMethods");
const QString kTools = QStringLiteral("Tools");
// Stored in place of an empty list, which would read back as "nothing stored".
const QString kNone = QStringLiteral("-");
constexpr int kLongest = 1 << 20;

// The file is read line by line rather than through QSettings, which takes an unquoted ';'
// for the start of a comment: a hand-written "Tools=A;B;C" keeps all three names. Lists are
// written "A, B, C" (what QSettings itself reads as a list); ';', blanks and the quoted form
// of earlier versions read as separators too.
QStringList read(const QString& key, const char* fallback) {
    const QString text = platform::getProfileString(kSection, key, QString::fromLatin1(fallback),
                                                    kLongest, platform::settingsFile(kApp))
                             .trimmed();
    if (text == kNone) return {};
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList names = text.split(separators, Qt::SkipEmptyParts);
    names.removeDuplicates();
    return names;
}

bool write(const QString& key, const QStringList& names) {
    const QString file = platform::settingsFile(kApp);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return platform::writeProfileString(
        kSection, key, names.isEmpty() ? kNone : names.join(QStringLiteral(", ")), file);
}

}  // namespace

QString nameProblem(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("the name is empty");
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("the name has a blank or control character in it");
        if (c == u';' || c == u',') return QStringLiteral("the name has a list separator in it");
        if (c == u'"' || c == u'\'') return QStringLiteral("the name has a quotation mark in it");
    }
    if (name == kNone) return QStringLiteral("\"-\" stands for an empty list");
    return {};
}

PluginConfig PluginConfig::load() {
    return {read(kRegen, kDefaultRegenMethod), read(kTools, kDefaultTool)};
}

bool PluginConfig::save() const {
    return write(kRegen, regenMethods) && write(kTools, tools);
}

}  // namespace quillex::app
