#pragma once

#include "ConfigRecord.h"
#include "FieldCatalogue.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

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

    // One message per value of the patched record that cannot be sent,
    // naming the option or file it came from and what would be valid.
    // Empty when the record can be sent.
    QStringList refusals(const ConfigRecord &base) const;

    // The same, limited to the fields this patch sets: values can be
    // judged before the locator is asked for anything.
    QStringList refusalsOfOwnValues() const;

private:
    struct Value
    {
        QVariant value;
        QString origin;
    };
    QStringList describe(const ConfigRecord &record, bool ownOnly) const;

    QMap<RecordField, Value> m_values;
};
