/*
 * Lays field values over a base record and checks the result. Each field holds one value and its
 * origin. appliedTo() writes these into a copy of the base record. appliedToBytes() passes the
 * values and the list of set fields to patchRecordBytes. problems() judges the whole patched
 * record and marks each problem as own or not, with the origin of the value.
 */
#include "RecordPatch.h"

#include "RecordBits.h"
#include "RecordCheck.h"

void RecordPatch::set(RecordField field, const QVariant &value, const QString &origin)
{
    // QMap::insert replaces an existing entry, so setting a field twice keeps only the last value
    // and its origin.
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
    // The default record only carries the values; fields() names which of them patchRecordBytes
    // takes into the locator's bytes.
    return patchRecordBytes(locatorBytes, appliedTo(ConfigRecord()), fields());
}

QVector<PatchProblem> RecordPatch::problems(const ConfigRecord &base, bool ownOnly) const
{
    QVector<PatchProblem> found;
    for (const FieldProblem &problem : checkRecord(appliedTo(base))) {
        const bool own = m_values.contains(problem.field);
        // With ownOnly, a problem in a field the patch leaves to the base record is dropped.
        if (ownOnly && !own)
            continue;
        found << PatchProblem{problem, own, own ? m_values.value(problem.field).origin : QString()};
    }
    return found;
}

QVector<PatchProblem> RecordPatch::problemsOfOwnValues() const { return problems(formDefaults(), true); }
