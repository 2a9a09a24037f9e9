#pragma once

#include "ConfigRecord.h"

#include <QJsonObject>
#include <QString>

// The key of the interval in seconds beside the record's own fields.
inline const QString kIntervalSecondsKey = QStringLiteral("intervalSeconds");

// One JSON object with every field under its key, plus intervalSeconds
// (txTimer x 30): what scripts read and what the ledger keeps of a unit.
QJsonObject recordToJson(const ConfigRecord &record);
