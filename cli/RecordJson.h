#pragma once

#include "ConfigRecord.h"
#include "ExitCode.h"
#include "RecordToJson.h"

#include <QJsonObject>
#include <QString>

class RecordPatch;

QString recordJsonText(const ConfigRecord &record);

// Every field on a line of its own, "key: value", with the interval in
// seconds and the battery level spelt out.
QString recordText(const ConfigRecord &record);

// Reads a JSON object with the keys of recordToJson() from a file, or from
// standard input for "-", into patch.
// intervalSeconds is ignored (txTimer says the same); any other unknown key,
// a value of the wrong JSON type or a number with a fraction is refused.
Outcome readPatchFile(const QString &path, RecordPatch &patch);
