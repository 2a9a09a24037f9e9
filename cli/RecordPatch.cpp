/*
 * Collects field values, each with the origin text of the option or file that gave it. appliedTo
 * lays them over a ConfigRecord, and appliedToBytes lays them over the locator's raw bytes.
 * describe turns checkRecord()'s problems into messages, naming the origin for the patch's own
 * values and the option to use for the base's values.
 */
#include "RecordPatch.h"

#include "Console.h"
#include "FieldRules.h"
#include "RecordBits.h"
#include "RecordCheck.h"

void RecordPatch::set(RecordField field, const QVariant &value, const QString &origin)
{
    // insert replaces an earlier value for the same field, so the last one given wins.
    m_values.insert(field, {value, origin});
}

ConfigRecord RecordPatch::appliedTo(ConfigRecord base) const
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        setFieldValue(base, it.key(), it.value().value);
    return base;
}

QByteArray RecordPatch::appliedToBytes(const QByteArray &locatorBytes) const
{
    // The default record only carries this patch's values; patchRecordBytes takes from it just the
    // bits of fields(), and everything else from locatorBytes.
    return patchRecordBytes(locatorBytes, appliedTo(ConfigRecord()), fields());
}

QStringList RecordPatch::refusals(const ConfigRecord &base) const { return describe(appliedTo(base), false); }

QStringList RecordPatch::refusalsOfOwnValues() const { return describe(appliedTo(formDefaults()), true); }

QStringList RecordPatch::describe(const ConfigRecord &record, bool ownOnly) const
{
    QStringList messages;
    for (const FieldProblem &problem : checkRecord(record)) {
        // A problem in a field the patch does not set comes from the base record, such as the
        // locator's own value.
        const bool own = m_values.contains(problem.field);
        if (ownOnly && !own)
            continue;
        // Text fields are refused for their characters, numeric ones for their range.
        const QString rule = problem.badCharacters
            ? textRule(problem.field)
            : QStringLiteral("give a whole number from %1 to %2").arg(problem.minimum).arg(problem.maximum);
        if (own) {
            messages << QStringLiteral("%1: %2").arg(m_values.value(problem.field).origin, rule);
        } else {
            messages << QStringLiteral("the locator's %1 %2 cannot be written back (%3): "
                                       "give a valid value with --%4")
                            .arg(fieldKey(problem.field), quoted(fieldValueText(record, problem.field)), rule,
                                 optionName(problem.field));
        }
    }
    return messages;
}
