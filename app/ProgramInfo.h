#pragma once

#include <optional>

// --version and --help of the window program, answered before any display is
// opened, so they work on a machine without one (packaging, man pages).
// Returns the exit status when one of them was given, nothing otherwise.
std::optional<int> answerInfoOption(int argc, char *argv[]);
