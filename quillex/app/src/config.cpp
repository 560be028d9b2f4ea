/*
 * Turns two lists of registered names into one line of text each in the settings file, and back
 * again. Loading parses the file's bytes and takes no lock, while saving and editing run inside
 * editFile, which hands them the document under the lock. Both ways go through the small read and
 * write helpers, so whatever one joins the other must be able to split. nameProblem protects that
 * round trip by refusing names the reader would cut apart. applyThreadSetting is separate and
 * hands one number to the engine.
 */
#include "config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/profile.h"
#include "platform/settings.h"
#include "quillex/engine/parts.h"

namespace quillex::app {

namespace {

const QString kApp = QStringLiteral("Quillex");
const QString kSection = QStringLiteral("Plugins");
const QString kRegen = QStringLiteral("RegenMethods");
const QString kTools = QStringLiteral("Tools");
// Stored in place of an empty list, which would read back as "nothing stored".
const QString kNone = QStringLiteral("-");

// The file is read line by line rather than through QSettings, which takes an unquoted ';'
// for the start of a comment: a hand-written "Tools=A;B;C" keeps all three names. Lists are
// written "A, B, C" (what QSettings itself reads as a list); ';', blanks and the quoted form
// of earlier versions read as separators too.
QStringList read(const platform::ProfileDocument& doc, const QString& key, const char* fallback) {
    // The fallback serves only when the key has no value; a stored "-" is a deliberate empty list
    // and must not bring the default back.
    const auto stored = doc.value(kSection.toStdString(), key.toStdString());
    const QString text = stored ? QString::fromStdString(*stored) : QString::fromLatin1(fallback);
    if (text == kNone) return {};
    // A run of separators counts as one, so the text "A; B", C splits into A, B and C; the empty
    // piece before the leading quotation mark is dropped.
    static const QRegularExpression separators(QStringLiteral("[,;\\s\"']+"));
    QStringList names = text.split(separators, Qt::SkipEmptyParts);
    names.removeDuplicates();
    return names;
}

PluginConfig read(const platform::ProfileDocument& doc) {
    return {read(doc, kRegen, kDefaultRegenMethod), read(doc, kTools, kDefaultTool)};
}

bool write(platform::ProfileDocument& doc, const QString& key, const QStringList& names) {
    const QString text = names.isEmpty() ? kNone : names.join(QStringLiteral(", "));
    return doc.setValue(kSection.toStdString(), key.toStdString(), text.toStdString());
}

bool write(platform::ProfileDocument& doc, const PluginConfig& config) {
    return write(doc, kRegen, config.regenMethods) && write(doc, kTools, config.tools);
}

// Edits the settings file under its writers' lock.
bool editFile(const std::function<bool(platform::ProfileDocument&)>& change,
              std::string* failure = nullptr) {
    const QString file = platform::settingsFile(kApp);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return platform::editProfile(QFile::encodeName(file).toStdString(),
                                 platform::ProfileDocument::Names::AnyCase, change, failure);
}

}  // namespace

QString nameProblem(const QString& name) {
    if (name.isEmpty()) return QCoreApplication::translate("CommandLine", "the name is empty");
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QCoreApplication::translate("CommandLine",
                                               "the name has a blank or control character in it");
        if (c == u';' || c == u',')
            return QCoreApplication::translate("CommandLine",
                                               "the name has a list separator in it");
        if (c == u'"' || c == u'\'')
            return QCoreApplication::translate("CommandLine",
                                               "the name has a quotation mark in it");
    }
    // A single name "-" would be written exactly like the empty-list marker and read back as no
    // names.
    if (name == kNone)
        return QCoreApplication::translate("CommandLine", "\"-\" stands for an empty list");
    return {};
}

PluginConfig PluginConfig::load() {
    QFile file(platform::settingsFile(kApp));
    // A file that cannot be opened reads as empty, which gives both default lists.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return read(platform::ProfileDocument::parse(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

bool PluginConfig::save() const {
    return editFile([this](platform::ProfileDocument& doc) { return write(doc, *this); });
}

bool PluginConfig::edit(const std::function<void(PluginConfig&)>& change, PluginConfig& result,
                        QString& failure) {
    std::string why = "the lists cannot be stored";
    const bool stored = editFile(
        [&](platform::ProfileDocument& doc) {
            // Starts from the document handed in under the lock, not from an earlier load, so an
            // edit another program has just stored is kept. The result is filled before editFile
            // returns, so it counts only together with a true return.
            PluginConfig config = read(doc);
            change(config);
            if (!write(doc, config)) return false;
            result = std::move(config);
            return true;
        },
        &why);
    if (!stored) failure = QString::fromStdString(why);
    return stored;
}

void applyThreadSetting() {
    bool number = false;
    const int threads =
        platform::getSetting(kApp, QStringLiteral("Performance"), QStringLiteral("Threads"), {})
            .toInt(&number);
    // A stored 4 caps at four threads; a missing value, 0, -2 or a word passes 0, which sets no
    // cap.
    engine::setUserThreadCap(number && threads >= 1 ? static_cast<std::size_t>(threads) : 0);
}

}  // namespace quillex::app
