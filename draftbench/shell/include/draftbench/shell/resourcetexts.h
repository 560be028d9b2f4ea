#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace draftbench {

// Where a window keeps a control's text number at design time: the dynamic property "Tag"
// (labels, buttons, frames, the window itself) and, for tabs, the tab's data.
inline constexpr const char* kTagProperty = "Tag";
QString Tag(const QObject& object);
void setTag(QObject& object, const QString& tag);

// Replaces the text numbers of a window's controls with the string table's texts and gives
// every control the window's font; each failing statement is skipped.
void ApplyResourceTexts(QWidget& form);

}  // namespace draftbench
