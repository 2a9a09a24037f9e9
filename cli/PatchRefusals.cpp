/*
 * Turns the problems a RecordPatch reports into one message each. patchRefusals judges the patch
 * applied to a given base record, while ownValueRefusals judges only the values the patch sets,
 * applied to formDefaults(), so it needs nothing read from a locator.
 */
#include "PatchRefusals.h"

#include "Console.h"
#include "FieldRules.h"

namespace {

QStringList describe(const QVector<PatchProblem> &problems, const ConfigRecord &record)
{
    QStringList messages;
    for (const PatchProblem &p : problems) {
        const FieldProblem &problem = p.problem;
        const QString rule = problem.badCharacters
            ? textRule(problem.field)
            : QStringLiteral("give a whole number from %1 to %2").arg(problem.minimum).arg(problem.maximum);
        // A value the patch set is named by its origin; a value that came from the locator names
        // the option that can replace it.
        if (p.own) {
            messages << QStringLiteral("%1: %2").arg(p.origin, rule);
        } else {
            messages << QStringLiteral("the locator's %1 %2 cannot be written back (%3): "
                                       "give a valid value with --%4")
                            .arg(fieldKey(problem.field), quoted(fieldValueText(record, problem.field)), rule,
                                 optionName(problem.field));
        }
    }
    return messages;
}

} // namespace

QStringList patchRefusals(const RecordPatch &patch, const ConfigRecord &base)
{
    return describe(patch.problems(base), patch.appliedTo(base));
}

QStringList ownValueRefusals(const RecordPatch &patch)
{
    return describe(patch.problemsOfOwnValues(), patch.appliedTo(formDefaults()));
}
