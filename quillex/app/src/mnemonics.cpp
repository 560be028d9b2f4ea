#include "mnemonics.h"

#include <QAction>
#include <QSet>

namespace quillex::app {

namespace {

// The mnemonic character of a caption ("Zoom &In": 'i'), or a null QChar.
QChar mnemonicOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return caption[i + 1].toLower();
        ++i;  // "&&" is a plain ampersand
    }
    return {};
}

}  // namespace

QString withMnemonic(const QString& caption, const QMenu& menu) {
    if (!mnemonicOf(caption).isNull()) return caption;
    QSet<QChar> used;
    for (const QAction* a : menu.actions())
        if (const QChar c = mnemonicOf(a->text()); !c.isNull()) used.insert(c);
    QString plain = caption;
    plain.replace(QStringLiteral("&"), QStringLiteral("&&"));
    auto markAt = [&](qsizetype i) { return QString(plain).insert(i, u'&'); };
    // Word initials first, then any letter or digit.
    for (const bool initialsOnly : {true, false}) {
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar c = plain[i];
            if (!c.isLetterOrNumber() || used.contains(c.toLower())) continue;
            if (initialsOnly && i > 0 && plain[i - 1].isLetterOrNumber()) continue;
            return markAt(i);
        }
    }
    return plain;
}

}  // namespace quillex::app
