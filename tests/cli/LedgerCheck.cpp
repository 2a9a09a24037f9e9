/*
 * Reads a ledger's units back for tests and checks them against the MMSIs the simulated locators
 * received. ledgerRows opens a Ledger at the given location and returns its units, or an empty
 * list when opening fails; the QString overload only sets the location's path. ledgerBreaches
 * counts rows per MMSI, checks the ledger's MMSIs form one gapless run from first, and then walks
 * each locator's frames in order. Every problem found is joined with "; ", so an empty string
 * means every check held.
 */
#include "LedgerCheck.h"

#include <QMap>
#include <QSet>
#include <QStringList>

QList<LedgerUnit> ledgerRows(const LedgerLocation &where)
{
    Ledger ledger(QStringLiteral("test"));
    QList<LedgerUnit> rows;
    // The status of units() is ignored: rows is returned as far as it was filled, possibly empty.
    if (ledger.open(where).ok())
        (void)ledger.units(&rows);
    return rows;
}

QList<LedgerUnit> ledgerRows(const QString &sqliteFile)
{
    LedgerLocation where;
    where.path = sqliteFile;
    return ledgerRows(where);
}

QString ledgerBreaches(const QList<LedgerUnit> &rows, const QList<QList<quint32>> &framed, quint32 first)
{
    QStringList problems;
    QMap<qint64, int> rowsPerMmsi;
    for (const LedgerUnit &row : rows) {
        // Rows with a negative MMSI are left out of the counts and so out of every check below.
        if (row.mmsi >= 0)
            ++rowsPerMmsi[row.mmsi];
    }
    for (auto it = rowsPerMmsi.cbegin(); it != rowsPerMmsi.cend(); ++it) {
        if (it.value() > 1)
            problems << QStringLiteral("MMSI %1 has %2 rows").arg(it.key()).arg(it.value());
    }
    if (!rowsPerMmsi.isEmpty()) {
        // QMap keeps keys sorted, so the run is gapless when it starts at first and holds last -
        // first + 1 keys; e.g. first 100 and keys 100, 101, 103 give expected 4 but size 3, a
        // breach.
        const qint64 expected = rowsPerMmsi.lastKey() - first + 1;
        if (rowsPerMmsi.firstKey() != first || rowsPerMmsi.size() != expected)
            problems << QStringLiteral("the ledger's MMSIs are not %1 onwards without a gap").arg(first);
    }
    // A frame may be sent again to the same unit (a retry); a later frame
    // with an MMSI seen before, after another MMSI, went to another unit.
    QSet<quint32> done;
    for (const QList<quint32> &locator : framed) {
        // previous restarts at 0 for each locator, while done is shared by all of them. So frames
        // 5, 5, 6 are fine (a retry), 5, 6, 5 reports 5, and 5 received by two locators reports it
        // as well.
        quint32 previous = 0;
        for (quint32 mmsi : locator) {
            if (mmsi != previous && done.contains(mmsi))
                problems << QStringLiteral("MMSI %1 was sent to two units").arg(mmsi);
            if (!rowsPerMmsi.contains(mmsi))
                problems << QStringLiteral("MMSI %1 was sent but has no row").arg(mmsi);
            done.insert(mmsi);
            previous = mmsi;
        }
    }
    return problems.join(QStringLiteral("; "));
}
