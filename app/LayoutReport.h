#pragma once

class QWidget;

// Tells where a shown window's controls are, for tests that drive the
// window from outside (a click has to land on a button whatever the font).
// When LOCATOR_WRITER_LAYOUT_REPORT names a file, that file is written
// after the window is shown, and again after it is moved, resized or
// retitled (as a language switch does): one line a visible named widget,
// the window first,
//   <objectName> <x> <y> <width> <height>
// in screen coordinates. The file is replaced whole, never seen half
// written. Without the variable nothing is done; returns whether it is set.
bool reportLayoutWhenAsked(QWidget &window);
