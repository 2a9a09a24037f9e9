#include "RecordJson.h"

#include "FieldRules.h"
#include "RecordPatch.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

const QString kIntervalKey = QStringLiteral("intervalSeconds");

bool fieldForKey(const QString &key, RecordField *field)
{
    for (RecordField f : allFields()) {
        if (fieldKey(f) == key) {
            *field = f;
            return true;
        }
    }
    return false;
}

QString knownKeys()
{
    QStringList keys;
    for (RecordField f : allFields())
        keys << fieldKey(f);
    keys << kIntervalKey;
    return keys.join(QStringLiteral(", "));
}

} // namespace

QJsonObject recordToJson(const ConfigRecord &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("txTimer"), r.txTimer);
    o.insert(kIntervalKey, r.txTimer * 30);
    o.insert(QStringLiteral("mmsi"), qint64(r.mmsi));
    o.insert(QStringLiteral("name"), r.name);
    o.insert(QStringLiteral("vendorMode"), r.vendorMode);
    o.insert(QStringLiteral("vendorNum"), qint64(r.vendorNum));
    o.insert(QStringLiteral("vendorId"), r.vendorId);
    o.insert(QStringLiteral("shipAndCargo"), r.shipAndCargo);
    o.insert(QStringLiteral("callSign"), r.callSign);
    o.insert(QStringLiteral("dimA"), r.dimA);
    o.insert(QStringLiteral("dimB"), r.dimB);
    o.insert(QStringLiteral("dimC"), r.dimC);
    o.insert(QStringLiteral("dimD"), r.dimD);
    return o;
}

QString recordJsonText(const ConfigRecord &record)
{
    return QString::fromUtf8(QJsonDocument(recordToJson(record)).toJson(QJsonDocument::Indented));
}

QString recordText(const ConfigRecord &r)
{
    QString text;
    for (RecordField field : allFields()) {
        QString value = fieldValueText(r, field);
        if (field == RecordField::TxTimer)
            value += QStringLiteral(" (every %1 s)").arg(r.txTimer * 30);
        else if (field == RecordField::VendorNum)
            value += QStringLiteral(" (battery %1 %)").arg(r.vendorNum);
        text += QStringLiteral("%1 %2\n").arg(fieldKey(field) + QLatin1Char(':'), -14).arg(value);
    }
    return text;
}

Outcome readPatchFile(const QString &path, RecordPatch &patch)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("cannot read %1 (%2): check the path given to --from")
                                    .arg(path, file.errorString()));
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("%1 is not valid JSON (%2 at character %3): fix the file")
                                    .arg(path, parseError.errorString()).arg(parseError.offset));
    }
    if (!doc.isObject()) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("%1 must hold one JSON object, such as the output of "
                                               "'locator-cli read --json'").arg(path));
    }
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() == kIntervalKey)
            continue; // printed by read --json for people; txTimer says the same
        RecordField field = RecordField::TxTimer;
        if (!fieldForKey(it.key(), &field)) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("unknown key \"%1\" in %2: the keys are %3")
                                        .arg(it.key(), path, knownKeys()));
        }
        const QString origin = QStringLiteral("\"%1\" in %2").arg(it.key(), path);
        const QJsonValue value = it.value();
        if (isTextField(field)) {
            if (!value.isString())
                return Outcome::failure(ExitBadArguments, origin + QStringLiteral(": must be a JSON string"));
            patch.set(field, value.toString(), origin);
            continue;
        }
        const double number = value.toDouble();
        // 2^53: beyond it a double no longer holds every whole number.
        if (!value.isDouble() || std::floor(number) != number || std::fabs(number) > 9007199254740992.0) {
            return Outcome::failure(ExitBadArguments,
                                    origin + QStringLiteral(": must be a whole JSON number"));
        }
        patch.set(field, qint64(number), origin + QStringLiteral(" (%1)").arg(qint64(number)));
    }
    return Outcome::success();
}
