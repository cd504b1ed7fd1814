#pragma once

// Questions whose buttons name what they do ("Save", "Discard", "Stop and quit"), so
// that the answer is clear without reading the text twice.

#include <QString>
#include <QWidget>
#include <vector>

namespace velmora {

// Shows `text` with one button per caption, the first one the default and Escape the
// last one; the index of the button pressed (the last one when the box is closed).
int AskWithActions(QWidget* parent, const QString& title, const QString& text, const std::vector<QString>& captions);

}  // namespace velmora
