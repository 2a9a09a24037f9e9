/*
 * Walks the catalogue in record order and reports each field whose value, read through its getter,
 * lies outside its entry's range or character rules.
 */
#include "RecordCheck.h"

#include <algorithm>

namespace {

bool textFits(const QString &text, const FieldInfo &info)
{
    // A text fails on its length or on any character the predicate rejects; an empty text always
    // fits, and callSign "BO-12" fails on '-'.
    return text.size() <= info.maxLength && std::all_of(text.cbegin(), text.cend(), info.allowed);
}

} // namespace

QVector<FieldProblem> checkRecord(const ConfigRecord &record)
{
    QVector<FieldProblem> problems;
    for (RecordField field : recordFields()) {
        const FieldInfo &info = fieldInfo(field);
        const QVariant value = fieldValue(record, field);
        if (info.kind == FieldKind::Text) {
            // A text problem carries no range, only the flag.
            if (!textFits(value.toString(), info))
                problems.append({field, 0, 0, true});
            continue;
        }
        const qint64 number = value.toLongLong();
        if (number < info.minimum || number > info.maximum)
            problems.append({field, info.minimum, info.maximum, false});
    }
    return problems;
}
