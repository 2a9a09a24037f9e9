/*
 * Keeps the factory line's CSV log and the set of MMSIs it records as sent. open() must come
 * first: it reads an existing file, requires an mmsi column in its first line and collects every
 * MMSI into m_sent and m_highest, then checks that the file can be appended to and writes the
 * header into an empty file. append() reopens the file for each unit, writes one quoted line with
 * a local time stamp, flushes it and adds the entry's MMSI to the same set. csvField quotes fields
 * on the way out and splitCsvLine undoes that on the way in.
 */
#include "ProductionLog.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace {

// A field is left bare unless it holds a comma, a quote or a line break; otherwise each quote is
// doubled and the whole is wrapped, so say "hi" becomes "say ""hi""".
QString csvField(QString text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Undoes csvField for one line: commas inside quotes stay in the field and a doubled quote gives
// one quote, so a,"b,c",d yields the three fields a, b,c and d.
QStringList splitCsvLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Inside quotes, two quotes in a row stand for one quote character; the second is
            // skipped so it does not close the field.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here; an empty line still yields one
    // empty field.
    fields << field;
    return fields;
}

} // namespace

ProductionLog::ProductionLog(const QString &path)
    : m_path(path)
{
}

QString ProductionLog::header()
{
    return QStringLiteral("time,port,mmsi,name,battery_percent,result");
}

Outcome ProductionLog::open()
{
    QFile file(m_path);
    // An existing log is read before it is opened for appending, so every MMSI it records is known
    // before any unit is served.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            return Outcome::failure(ExitFailure, QStringLiteral("cannot read the log %1 (%2): check its "
                                                                "permissions").arg(m_path, file.errorString()));
        }
        const Outcome read = readExisting(file.readAll());
        file.close();
        if (!read.ok())
            return read;
    }
    if (!file.open(QIODevice::Append)) {
        return Outcome::failure(ExitFailure,
                                QStringLiteral("cannot write the log %1 (%2): name a file in a folder "
                                               "you may write to").arg(m_path, file.errorString()));
    }
    // Only an empty file gets the header, whether new or existing but empty, so a restart never
    // writes it twice.
    if (file.size() == 0) {
        file.write((header() + QLatin1Char('\n')).toUtf8());
        if (!file.flush()) {
            return Outcome::failure(ExitFailure, QStringLiteral("cannot write the log %1 (%2)")
                                                     .arg(m_path, file.errorString()));
        }
    }
    return Outcome::success();
}

Outcome ProductionLog::readExisting(const QByteArray &content)
{
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    // An empty file counts as a new log; open() then writes the header into it.
    if (content.isEmpty())
        return Outcome::success();
    // The mmsi column is found by its name in the first line, so the columns may stand in any
    // order.
    const QStringList columns = splitCsvLine(lines.first().trimmed());
    const int mmsiColumn = columns.indexOf(QStringLiteral("mmsi"));
    if (mmsiColumn < 0) {
        return Outcome::failure(ExitFailure,
                                QStringLiteral("%1 is not a production log (its first line has no mmsi "
                                               "column): name another file with --log").arg(m_path));
    }
    for (int n = 1; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty())
            continue;
        // value() gives an empty string when a line has fewer fields than the header, so such a
        // line is skipped like one without an MMSI.
        const QString mmsiText = splitCsvLine(line).value(mmsiColumn).trimmed();
        if (mmsiText.isEmpty())
            continue; // nothing was sent to that unit
        bool ok = false;
        const qulonglong mmsi = mmsiText.toULongLong(&ok);
        // Nine digits at most, which also keeps the value inside quint32 for the cast below.
        if (!ok || mmsi > 999999999) {
            // Guessing here could hand out an MMSI twice: stop instead.
            return Outcome::failure(ExitFailure,
                                    QStringLiteral("line %1 of %2 has the MMSI \"%3\", which is not one: "
                                                   "correct the log before the line goes on")
                                        .arg(n + 1).arg(m_path, mmsiText));
        }
        m_sent.insert(quint32(mmsi));
        m_highest = qMax(m_highest, quint32(mmsi));
    }
    return Outcome::success();
}

Outcome ProductionLog::append(const Entry &entry)
{
    QFile file(m_path);
    // ReadWrite rather than Append, so the file's last byte can be read to see whether it ends in
    // a line break.
    if (!file.open(QIODevice::ReadWrite)) {
        return Outcome::failure(ExitFailure, QStringLiteral("cannot write the log %1 (%2): the unit's "
                                                            "line is lost, note it by hand")
                                                 .arg(m_path, file.errorString()));
    }
    QByteArray text;
    // A line cut short by an earlier crash must not swallow this one.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n")
        text += '\n';
    const QDateTime now = QDateTime::currentDateTime();
    // Converting to a fixed offset equal to the local one makes the ISO text carry that offset,
    // such as +01:00.
    const QString stamp = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
    const QStringList fields{stamp, entry.port, entry.mmsi, entry.name, entry.battery, entry.result};
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    text += (quoted.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
    // After the one-byte read the position is no longer the end, and ReadWrite does not append by
    // itself.
    file.seek(file.size());
    if (file.write(text) != text.size() || !file.flush()) {
        return Outcome::failure(ExitFailure, QStringLiteral("cannot write the log %1 (%2): the unit's "
                                                            "line is lost, note it by hand")
                                                 .arg(m_path, file.errorString()));
    }
    // Only an entry that names an MMSI is recorded, matching what a later open() would read back
    // from the same line.
    if (!entry.mmsi.isEmpty()) {
        const quint32 mmsi = entry.mmsi.toUInt();
        m_sent.insert(mmsi);
        m_highest = qMax(m_highest, mmsi);
    }
    return Outcome::success();
}
