#include "RecordJson.h"

#include "Console.h"
#include "FieldRules.h"
#include "RecordPatch.h"
#include "StandardInput.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

// Far above any record file; a larger one (or an endless device) is refused
// before it can fill the memory.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

// The first key that occurs twice among the keys of the outermost object of
// a valid JSON text, or an empty string. The JSON parser keeps one of the
// two values silently; a file that says two things is refused instead.
QString repeatedTopLevelKey(const QByteArray &json)
{
    QStringList seen;
    int depth = 0;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const int start = i;
            for (++i; i < json.size() && json.at(i) != '"'; ++i) {
                if (json.at(i) == '\\')
                    ++i;
            }
            int next = i + 1;
            while (next < json.size() && QChar::isSpace(uchar(json.at(next))))
                ++next;
            if (depth != 1 || next >= json.size() || json.at(next) != ':')
                continue; // a value, or a key of an inner object
            // The key as the parser reads it, escapes resolved.
            const QByteArray raw = json.mid(start, i - start + 1);
            const QString key = QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString();
            if (seen.contains(key))
                return key;
            seen << key;
        }
    }
    return QString();
}

bool fieldForKey(const QString &key, RecordField *field)
{
    for (RecordField f : recordFields()) {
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
    for (RecordField f : recordFields())
        keys << fieldKey(f);
    keys << kIntervalSecondsKey;
    return keys.join(QStringLiteral(", "));
}

} // namespace

QString recordJsonText(const ConfigRecord &record)
{
    const QString json
        = QString::fromUtf8(QJsonDocument(recordToJson(record)).toJson(QJsonDocument::Indented));
    // The writer escapes C0 controls only; DEL and the C1 controls are
    // escaped too, so no name read from a locator reaches a terminal raw.
    QString escaped;
    escaped.reserve(json.size());
    for (const QChar c : json) {
        if (c.unicode() >= 0x7F && c.unicode() < 0xA0)
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

QString recordText(const ConfigRecord &r)
{
    QString text;
    for (RecordField field : recordFields()) {
        QString value = escapedText(fieldValueText(r, field));
        if (field == RecordField::TxTimer)
            value += QStringLiteral(" (every %1 s)").arg(r.txTimer * 30);
        else if (field == RecordField::VendorNum)
            value += QStringLiteral(" (battery %1 %)").arg(r.vendorNum);
        text += QStringLiteral("%1 %2\n").arg(fieldKey(field) + QLatin1Char(':'), -14).arg(value);
    }
    return text;
}

Outcome readPatchFile(const QString &source, RecordPatch &patch)
{
    const QString path = inputName(source);
    QByteArray text;
    bool tooLarge = false;
    QString problem;
    if (!readInput(source, kMaxFileBytes, &text, &tooLarge, &problem)) {
        if (tooLarge) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("%1 is larger than 1 MiB, far more than a record: give "
                                                   "the file written by 'locator-cli read --json'")
                                        .arg(path));
        }
        return Outcome::failure(
            ExitBadArguments,
            QStringLiteral("cannot read %1 (%2): check the path given to --from").arg(path, problem));
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("%1 is not valid JSON (%2 at character %3): fix the file")
                                    .arg(path, parseError.errorString())
                                    .arg(parseError.offset));
    }
    if (!doc.isObject()) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("%1 must hold one JSON object, such as the output of "
                                               "'locator-cli read --json'")
                                    .arg(path));
    }
    const QString repeated = repeatedTopLevelKey(text);
    if (!repeated.isEmpty()) {
        return Outcome::failure(
            ExitBadArguments,
            QStringLiteral("key \"%1\" occurs more than once in %2: keep one of them").arg(repeated, path));
    }
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() == kIntervalSecondsKey)
            continue; // printed by read --json for people; txTimer says the same
        RecordField field = RecordField::TxTimer;
        if (!fieldForKey(it.key(), &field)) {
            return Outcome::failure(
                ExitBadArguments,
                QStringLiteral("unknown key \"%1\" in %2: the keys are %3").arg(it.key(), path, knownKeys()));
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
