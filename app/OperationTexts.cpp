/*
 * Builds the box that Write shows when a record field lies outside its allowed range. fieldName
 * turns the field into its caption name in Chinese or English, isDistance decides whether a metre
 * unit follows the bounds, and outOfRange joins the name, the problem's minimum and maximum and
 * that unit under the same title as the empty-MMSI box.
 */
#include "OperationTexts.h"

namespace OperationTexts {

namespace {

// The field as its caption names it, without the unit and the colon.
QString fieldName(RecordField field, bool chinese)
{
    // Each enumerator shown here has its own case; a value outside them falls through to the empty
    // name returned after the switch.
    switch (field) {
    case RecordField::TxTimer: return chinese ? QStringLiteral("重复发射间隔") : QStringLiteral("TX Timer");
    case RecordField::Mmsi: return QStringLiteral("MMSI");
    case RecordField::Name: return chinese ? QStringLiteral("船名") : QStringLiteral("Name");
    case RecordField::VendorMode:
        return chinese ? QStringLiteral("单位模式码") : QStringLiteral("VendorMode");
    case RecordField::VendorNum: return chinese ? QStringLiteral("单位序列号") : QStringLiteral("VendorNum");
    case RecordField::VendorId: return chinese ? QStringLiteral("制造商ID") : QStringLiteral("VendorId");
    case RecordField::ShipAndCargo:
        return chinese ? QStringLiteral("船舶货物类型") : QStringLiteral("ShipAndCargo");
    case RecordField::CallSign: return chinese ? QStringLiteral("呼号") : QStringLiteral("CallSign");
    case RecordField::DimA:
        return chinese ? QStringLiteral("天线位置参考点A") : QStringLiteral("Reference point A");
    case RecordField::DimB:
        return chinese ? QStringLiteral("天线位置参考点B") : QStringLiteral("Reference point B");
    case RecordField::DimC:
        return chinese ? QStringLiteral("天线位置参考点C") : QStringLiteral("Reference point C");
    case RecordField::DimD:
        return chinese ? QStringLiteral("天线位置参考点D") : QStringLiteral("Reference point D");
    }
    return QString();
}

bool isDistance(RecordField field)
{
    return field == RecordField::DimA || field == RecordField::DimB || field == RecordField::DimC
        || field == RecordField::DimD;
}

} // namespace

LanguageTexts::MessageText outOfRange(const FieldProblem &problem, quint8 language)
{
    // Only the Chinese flag value selects Chinese text; every other language value gets English.
    const bool chinese = language == LanguageTexts::kChinese;
    const QString name = fieldName(problem.field, chinese);
    const QString low = QString::number(problem.minimum);
    const QString high = QString::number(problem.maximum);
    // Titled like the other check made before anything is sent, the empty MMSI.
    const QString title = LanguageTexts::messageText(LanguageTexts::Message::MmsiMissing, language).title;
    if (chinese) {
        // The four antenna reference points are the only fields that carry a unit; in Chinese it
        // follows the upper bound directly, in English after a space.
        const QString unit = isDistance(problem.field) ? QStringLiteral("米") : QString();
        return {title, QStringLiteral("%1必须在%2到%3%4之间！").arg(name, low, high, unit)};
    }
    const QString unit = isDistance(problem.field) ? QStringLiteral(" m") : QString();
    // All four placeholders are filled in one call, so text inside the name cannot be substituted
    // again; for DimA with a minimum of 0 and a maximum of 100 this gives "Reference point A must
    // be 0 to 100 m!".
    return {title, QStringLiteral("%1 must be %2 to %3%4!").arg(name, low, high, unit)};
}

} // namespace OperationTexts
