#pragma once

#include <QStringList>

#include <optional>

// --version and --help of the window program, answered before any display is
// opened, so they work on a machine without one (packaging, man pages).
// Returns the exit status when one of them was given, nothing otherwise.
std::optional<int> answerInfoOption(int argc, char *argv[]);

// The value of "--name VALUE" or "--name=VALUE" among the program's
// arguments; empty when it is not given.
QString optionValue(const QStringList &arguments, const QString &name);
