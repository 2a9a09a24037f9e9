#pragma once

#include "RecordPatch.h"

#include <QStringList>

// One message per value of the patched record that cannot be sent, naming
// the option or file it came from and what would be valid. Empty when the
// record can be sent.
QStringList patchRefusals(const RecordPatch &patch, const ConfigRecord &base);

// The same, limited to the values the patch sets: they can be judged before
// the locator is asked for anything.
QStringList ownValueRefusals(const RecordPatch &patch);
