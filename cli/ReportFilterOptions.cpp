/*
 * Registers the ledger reports' filter options and turns their values into a LedgerFilter.
 * addReportFilterOptions must have run on the parser before reportFilterOption reads it.
 * localTimeArgument reads the time texts as local time.
 */
#include "ReportFilterOptions.h"

#include <QCommandLineParser>

namespace {
const QString kSince = QStringLiteral("since");
const QString kUntil = QStringLiteral("until");
const QString kStation = QStringLiteral("station");
const QString kPort = QStringLiteral("port");
const QString kTimeHelp = QStringLiteral("YYYY-MM-DD[ HH:MM[:SS]]");
} // namespace

// For example, a date D alone gives D at 00:00, or with endOfDay D plus one day at 00:00; "D
// 08:00" becomes "DT08:00" and matches the second format.
QDateTime localTimeArgument(const QString &text, bool endOfDay)
{
    const QString trimmed = text.trimmed();
    const QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return QDateTime(endOfDay ? date.addDays(1) : date, QTime(0, 0), Qt::LocalTime);
    QString withT = trimmed;
    // A space or a T between date and time both lead to the same formats.
    withT.replace(QLatin1Char(' '), QLatin1Char('T'));
    for (const QString &format :
         {QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm")}) {
        QDateTime time = QDateTime::fromString(withT, format);
        if (time.isValid()) {
            // The parsed time is taken as local time, as the option help says.
            time.setTimeSpec(Qt::LocalTime);
            return time;
        }
    }
    return QDateTime();
}

void addReportFilterOptions(QCommandLineParser &parser)
{
    parser.addOption({kSince,
                      QStringLiteral("Only units from this local date and time on (%1).").arg(kTimeHelp),
                      QStringLiteral("TIME")});
    parser.addOption({kUntil,
                      QStringLiteral("Only units before this local date and time; a date alone takes "
                                     "that whole day in."),
                      QStringLiteral("TIME")});
    parser.addOption({kStation, QStringLiteral("Only the units of this station."), QStringLiteral("NAME")});
    parser.addOption(
        {kPort, QStringLiteral("Only the units of this port, as the ledger names it."), QStringLiteral("P")});
}

Outcome reportFilterOption(const QCommandLineParser &parser, LedgerFilter *filter)
{
    *filter = LedgerFilter();
    for (const QString &name : {kSince, kUntil}) {
        if (!parser.isSet(name))
            continue;
        const QDateTime time = localTimeArgument(parser.value(name), name == kUntil);
        if (!time.isValid()) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("--%1 \"%2\" is not a date and time: give local time "
                                                   "as %3, such as \"2026-03-02 08:00\"")
                                        .arg(name, parser.value(name), kTimeHelp));
        }
        (name == kSince ? filter->since : filter->until) = time;
    }
    // Equal bounds are refused too, since the period from --since up to, but not including,
    // --until would be empty.
    if (filter->since.isValid() && filter->until.isValid() && filter->until <= filter->since) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--until is not after --since: the period would be empty"));
    }
    // parser.value() gives an empty string for an option that was not given.
    filter->station = parser.value(kStation);
    filter->port = parser.value(kPort);
    return Outcome::success();
}
