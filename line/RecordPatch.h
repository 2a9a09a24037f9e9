#pragma once

#include "ConfigRecord.h"
#include "FieldCatalogue.h"
#include "RecordCheck.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

// A value of a patched record that cannot be sent.
struct PatchProblem
{
    FieldProblem problem;
    bool own = false; // the patch set it (otherwise it came from the base record)
    QString origin;   // where the patch's value came from; empty when not own
};

// Field values given on the command line or in a JSON file, laid over a
// record (the locator's own, or the defaults of the window's form). Each
// value remembers where it came from, so that a refusal can name it.
class RecordPatch
{
public:
    // value: qint64 for numeric fields, QString for text fields.
    void set(RecordField field, const QVariant &value, const QString &origin);
    bool has(RecordField field) const { return m_values.contains(field); }
    bool isEmpty() const { return m_values.isEmpty(); }
    // The fields this patch sets, in record order.
    QVector<RecordField> fields() const { return m_values.keys().toVector(); }

    // A value that does not fit its field's type is stored as one that
    // checkRecord() refuses, never wrapped into a valid one.
    ConfigRecord appliedTo(ConfigRecord base) const;

    // The 42 record bytes a locator returned with only the bits of this
    // patch's fields changed: whatever the locator holds elsewhere, even
    // what the record's fields cannot show (an erased MMSI word, a space
    // inside a call sign, unused bits), goes back to it as it came.
    QByteArray appliedToBytes(const QByteArray &locatorBytes) const;

    // Every value of the patched record that cannot be sent; empty when the
    // record can be sent. ownOnly limits them to the fields this patch sets,
    // so that values can be judged before the locator is asked anything.
    QVector<PatchProblem> problems(const ConfigRecord &base, bool ownOnly = false) const;
    // problems() of this patch's own values over the window's defaults.
    QVector<PatchProblem> problemsOfOwnValues() const;

private:
    struct Value
    {
        QVariant value;
        QString origin;
    };
    QMap<RecordField, Value> m_values;
};
