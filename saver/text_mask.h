// Text for the animations, which draw on their own thread: the glyphs of a
// font are drawn once on the GUI thread, and a line is put together from
// them without Qt.
#pragma once

#include <functional>
#include <string>

#include <QFont>

#include "saver/canvas.h"

namespace quillo {

// Draws the printable ASCII characters of `font` now; the function returned
// makes the mask of a line from them, on any thread.
std::function<TextMask(const std::string&)> makeTextMasker(const QFont& font);

}  // namespace quillo
