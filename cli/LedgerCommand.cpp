#include "CliCommand.h"

#include "Console.h"
#include "DeviceOptions.h"
#include "Ledger.h"
#include "LedgerCsv.h"
#include "LedgerOptions.h"

#include <QCommandLineParser>

namespace {

int exportLedger(Ledger &ledger)
{
    QList<LedgerUnit> units;
    const Outcome outcome = ledgerOutcome(ledger.units(&units));
    if (!outcome.ok())
        return reportOutcome(outcome);
    printOut(ledgerCsv(units));
    return ExitSuccess;
}

int summarise(Ledger &ledger)
{
    QMap<QString, int> counts;
    qint64 next = -1;
    quint32 first = 0, last = 0;
    bool known = false;
    Outcome outcome = ledgerOutcome(ledger.statusCounts(&counts));
    if (outcome.ok())
        outcome = ledgerOutcome(ledger.range(&first, &last, &known));
    if (outcome.ok())
        outcome = ledgerOutcome(ledger.nextFree(&next));
    if (!outcome.ok())
        return reportOutcome(outcome);
    QString text;
    if (known)
        text += QStringLiteral("range\t%1-%2\n").arg(first).arg(last);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        text += QStringLiteral("%1\t%2\n").arg(it.key()).arg(it.value());
    text += QStringLiteral("next\t%1\n")
                .arg(next < 0 ? (known ? QStringLiteral("none (range used up)")
                                       : QStringLiteral("none (no range yet)"))
                              : QString::number(next));
    printOut(text);
    return ExitSuccess;
}

int runLedger(const QCommandLineParser &parser)
{
    const QString action = parser.positionalArguments().value(0);
    if (action != QLatin1String("export") && action != QLatin1String("summary")) {
        return reportOutcome(Outcome::failure(
            ExitBadArguments, QStringLiteral("ledger \"%1\": give export or summary").arg(action)));
    }
    LedgerLocation where;
    Outcome outcome = ledgerLocationOption(parser, &where);
    if (!outcome.ok())
        return reportOutcome(outcome);
    Ledger ledger{QString()};
    outcome = ledgerOutcome(ledger.open(where, Ledger::Access::ReadOnly));
    if (!outcome.ok())
        return reportOutcome(outcome);
    return action == QLatin1String("export") ? exportLedger(ledger) : summarise(ledger);
}

} // namespace

CliCommand ledgerCli()
{
    CliCommand command;
    command.name = QStringLiteral("ledger");
    command.synopsis = QStringLiteral("export|summary [--ledger URL]");
    command.summary = QStringLiteral("Prints the factory line's ledger as CSV, or counts per status.");
    command.description = QStringLiteral(
        "export: one CSV row per unit (time,station,port,mmsi,name,battery_percent,status,settled,"
        "note,fields), for spreadsheets.\nsummary: the range, the number of units per status and the "
        "next free MMSI.");
    command.positionals = QStringList{QStringLiteral("action")};
    command.addOptions = [](QCommandLineParser &parser) { addLedgerOptions(parser, false); };
    command.run = runLedger;
    return command;
}
