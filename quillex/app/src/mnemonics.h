#pragma once

// Mnemonics for menu items whose captions come from elsewhere (plug-ins): a caption without
// one gets the first letter no other item of its menu uses, word initials first.

#include <QMenu>
#include <QString>

namespace quillex::app {

QString withMnemonic(const QString& caption, const QMenu& menu);

}  // namespace quillex::app
