/*
 * Declares one command-line option per record field, minus any excluded, and reads the values
 * given into a RecordPatch. collect applies the --from file first and the options after it, which
 * is how options override the file. Text values are stored as given; numeric text that does not
 * parse is gathered and refused all at once, while ranges and character sets are left to the
 * patch.
 */
#include "FieldOptions.h"

#include "FieldRules.h"
#include "RecordJson.h"
#include "RecordPatch.h"

#include <QCommandLineParser>
#include <QStringList>

namespace {
const QString kFromOption = QStringLiteral("from");
}

FieldOptions::FieldOptions(bool withFromFile, QVector<RecordField> excluded)
    : m_withFromFile(withFromFile)
    , m_excluded(std::move(excluded))
{ }

// Every field, plus --from.
FieldOptions FieldOptions::withFromFile() { return FieldOptions(true, {}); }

// Fields but the excluded ones, and never --from.
FieldOptions FieldOptions::without(QVector<RecordField> excluded)
{
    return FieldOptions(false, std::move(excluded));
}

QVector<RecordField> FieldOptions::fields() const
{
    QVector<RecordField> result;
    // Keeps the catalogue's field order, so help lines and refusals follow it.
    for (RecordField field : recordFields()) {
        if (!m_excluded.contains(field))
            result << field;
    }
    return result;
}

void FieldOptions::addTo(QCommandLineParser &parser) const
{
    for (RecordField field : fields())
        parser.addOption({optionName(field), fieldHelp(field), fieldValueName(field)});
    if (m_withFromFile) {
        parser.addOption({kFromOption,
                          QStringLiteral("Take field values from a JSON object with the keys of "
                                         "'read --json' (- reads it from standard input); field "
                                         "options override it."),
                          QStringLiteral("FILE.json")});
    }
}

Outcome FieldOptions::collect(const QCommandLineParser &parser, RecordPatch &patch) const
{
    // The file is read first; if it fails, the run stops before any field option is read.
    if (m_withFromFile && parser.isSet(kFromOption)) {
        const Outcome fromFile = readPatchFile(parser.value(kFromOption), patch);
        if (!fromFile.ok())
            return fromFile;
    }
    QStringList unreadable;
    for (RecordField field : fields()) {
        const QString option = optionName(field);
        if (!parser.isSet(option))
            continue;
        const QString text = parser.value(option);
        // Quotes option and value, such as --mmsi "abc", to say where a value came from.
        const QString origin = QStringLiteral("--%1 \"%2\"").arg(option, text);
        if (isTextField(field)) {
            // Text fields are stored untrimmed; length and characters are judged later by the
            // patch.
            patch.set(field, text, origin);
            continue;
        }
        bool ok = false;
        // Trimmed and read in base 10: " 42 " gives 42, while "0x2A" and "4.5" are refused.
        const qint64 number = text.trimmed().toLongLong(&ok, 10);
        if (!ok) {
            QString help = fieldHelp(field);
            // Removing the help line's final full stop lets it sit inside the parentheses of the
            // message.
            help.chop(1); // its full stop
            unreadable << origin + QStringLiteral(": not a number this field can take (%1)").arg(help);
            continue;
        }
        patch.set(field, number, origin);
    }
    // Every unreadable number is listed in one message, joined with "; ".
    if (!unreadable.isEmpty())
        return Outcome::failure(ExitBadArguments, unreadable.join(QStringLiteral("; ")));
    return Outcome::success();
}
