/*
 * Keeps one process-wide list of window pointers, which it doesn't own, and builds the texts
 * "Version 1.0.0" and "Draftbench". The list is created on first use.
 */
#include "draftbench/shell/forms.h"

#include <algorithm>

namespace draftbench {

std::vector<QWidget*>& Forms::loaded() {
    static std::vector<QWidget*> forms;
    return forms;
}

void Forms::add(QWidget* form) {
    loaded().push_back(form);
}

void Forms::remove(QWidget* form) {
    auto& forms = loaded();
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

QString VersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision);
}

QString AppTitle() {
    return QStringLiteral("Draftbench");
}

}  // namespace draftbench
