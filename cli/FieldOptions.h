#pragma once

#include "ExitCode.h"
#include "RecordCheck.h"

#include <QVector>

class QCommandLineParser;
class RecordPatch;

// The field options --tx-timer ... --dim-d (named after the JSON keys) and,
// where a command takes it, --from FILE.json. Values from the options
// override those from the file.
class FieldOptions
{
public:
    // Every field option, and --from FILE.json.
    static FieldOptions withFromFile();
    // The field options but the excluded ones, and no --from.
    static FieldOptions without(QVector<RecordField> excluded);

    void addTo(QCommandLineParser &parser) const;

    // Reads what was given into patch. Numbers that do not parse are refused
    // here; ranges and character sets are judged later by the patch.
    Outcome collect(const QCommandLineParser &parser, RecordPatch &patch) const;

private:
    FieldOptions(bool withFromFile, QVector<RecordField> excluded);
    QVector<RecordField> fields() const;

    bool m_withFromFile;
    QVector<RecordField> m_excluded;
};
