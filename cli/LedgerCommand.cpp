/*
 * Implements the ledger command. It checks the action and the options that belong to one action
 * only, reads the report filter and the ledger location, and opens the ledger read-only. Each
 * check runs only if the previous one passed, and the first failure is reported. Every action
 * loads the filtered units; summary and report also build a ReportFrame holding the MMSI range and
 * the next free MMSI. Output goes to stdout, except for a report given a file path, which is
 * written through QSaveFile.
 */
#include "CliCommand.h"

#include "Console.h"
#include "Ledger.h"
#include "LedgerCsv.h"
#include "LedgerHtmlReport.h"
#include "LedgerOptions.h"
#include "LedgerSummaryOutput.h"
#include "RawOutput.h"
#include "ReportFilterOptions.h"

#include <QCommandLineParser>
#include <QSaveFile>

namespace {

const QString kExport = QStringLiteral("export");
const QString kSummary = QStringLiteral("summary");
const QString kReport = QStringLiteral("report");
const QString kJson = QStringLiteral("json");
const QString kExcel = QStringLiteral("excel");
const QString kHtml = QStringLiteral("html");

// The options that belong to one action only, and that action.
const QVector<QPair<QString, QString>> &actionOptions()
{
    // Each pair is option then action: --json for summary, --excel for export, --html for report.
    static const QVector<QPair<QString, QString>> options
        = {{kJson, kSummary}, {kExcel, kExport}, {kHtml, kReport}};
    return options;
}

Outcome actionProblem(const QString &action, const QCommandLineParser &parser)
{
    // With no ACTION argument the action is empty and is shown as "" in the message.
    if (action != kExport && action != kSummary && action != kReport) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("ledger \"%1\": give export, summary or report").arg(action));
    }
    for (const auto &option : actionOptions()) {
        // For example 'ledger export --json' is refused because --json belongs to summary.
        if (parser.isSet(option.first) && action != option.second) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("--%1 belongs to 'ledger %2', not 'ledger %3'")
                                        .arg(option.first, option.second, action));
        }
    }
    // Report needs a non-empty --html; "-" passes and means stdout.
    if (action == kReport && parser.value(kHtml).isEmpty()) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("ledger report needs --html FILE: the page to write"));
    }
    return Outcome::success();
}

Outcome unitsOf(Ledger &ledger, const LedgerFilter &filter, QList<LedgerUnit> *units)
{
    // The filter is applied to the full list only when reading succeeded; on failure the list is
    // left as ledger.units gave it.
    const Outcome outcome = ledgerOutcome(ledger.units(units));
    if (outcome.ok())
        *units = filteredUnits(*units, filter);
    return outcome;
}

Outcome frameOf(Ledger &ledger, const QString &name, const LedgerFilter &filter, ReportFrame *frame)
{
    frame->ledgerName = name;
    frame->filter = filter;
    // Taken when the frame is built, so it records when the summary or report was made.
    frame->made = QDateTime::currentDateTime();
    Outcome outcome
        = ledgerOutcome(ledger.range(&frame->firstOfRange, &frame->lastOfRange, &frame->rangeKnown));
    // The next free MMSI is asked for only after the range was read without failure.
    if (outcome.ok())
        outcome = ledgerOutcome(ledger.nextFree(&frame->nextFree));
    return outcome;
}

Outcome writeFile(const QString &path, const QString &text)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // untouched.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray bytes = text.toUtf8();
        // A short write and a failed commit both end in the failure below.
        if (file.write(bytes) == bytes.size() && file.commit())
            return Outcome::success();
    }
    return Outcome::failure(ExitFailure,
                            QStringLiteral("cannot write %1 (%2): check the folder and the room "
                                           "on its disk")
                                .arg(path, file.errorString()));
}

int runAction(const QString &action, const QCommandLineParser &parser, Ledger &ledger, const QString &name,
              const LedgerFilter &filter)
{
    QList<LedgerUnit> units;
    Outcome outcome = unitsOf(ledger, filter, &units);
    if (!outcome.ok())
        return reportOutcome(outcome);
    // Export needs no frame, so it returns before the range is read.
    if (action == kExport) {
        if (parser.isSet(kExcel)) {
            useRawStandardOutput(); // the CRLF is written as it is
            printOut(ledgerCsv(units, CsvFlavour::Spreadsheet));
        } else {
            printOut(ledgerCsv(units, CsvFlavour::Plain));
        }
        return ExitSuccess;
    }
    ReportFrame frame;
    outcome = frameOf(ledger, name, filter, &frame);
    if (!outcome.ok())
        return reportOutcome(outcome);
    const LedgerSummary summary = summariseUnits(units);
    if (action == kSummary) {
        printOut(parser.isSet(kJson) ? summaryJson(summary, frame) : summaryText(summary, frame));
        return ExitSuccess;
    }
    const QString path = parser.value(kHtml);
    // "-" sends the page to stdout, with no status line.
    if (path == QLatin1String("-")) {
        printOut(ledgerHtmlReport(summary, frame));
        return ExitSuccess;
    }
    outcome = writeFile(path, ledgerHtmlReport(summary, frame));
    if (!outcome.ok())
        return reportOutcome(outcome);
    // The confirmation goes to stderr so that stdout stays free of it.
    printStatus(QStringLiteral("report of %1 unit(s) written to %2\n").arg(summary.units).arg(path));
    return ExitSuccess;
}

int runLedger(const QCommandLineParser &parser)
{
    // Empty when no ACTION was given, which actionProblem refuses.
    const QString action = parser.positionalArguments().value(0);
    Outcome outcome = actionProblem(action, parser);
    LedgerFilter filter;
    if (outcome.ok())
        outcome = reportFilterOption(parser, &filter);
    LedgerLocation where;
    if (outcome.ok())
        outcome = ledgerLocationOption(parser, &where);
    if (!outcome.ok())
        return reportOutcome(outcome);
    Ledger ledger{QString()};
    // Opened read-only: this command never writes to the ledger.
    outcome = ledgerOutcome(ledger.open(where, Ledger::Access::ReadOnly));
    if (!outcome.ok())
        return reportOutcome(outcome);
    // The location's display name becomes the ledger name shown in the summary and the report.
    return runAction(action, parser, ledger, where.displayName(), filter);
}

void addOptions(QCommandLineParser &parser)
{
    addLedgerOptions(parser, false);
    addReportFilterOptions(parser);
    // --json, --excel and --html are declared for every action; actionProblem refuses them outside
    // their own one.
    parser.addOption({kJson, QStringLiteral("summary: print one JSON object (keys in the README).")});
    parser.addOption({kExcel,
                      QStringLiteral("export: CSV for Excel: UTF-8 with a byte-order mark, CRLF line "
                                     "ends, local times.")});
    parser.addOption({kHtml, QStringLiteral("report: write the page to this file (- for stdout)."),
                      QStringLiteral("FILE")});
}

} // namespace

CliCommand ledgerCli()
{
    CliCommand command;
    command.name = QStringLiteral("ledger");
    command.synopsis = QStringLiteral("export|summary|report [--ledger URL] [--since TIME] [--until TIME] "
                                      "[--station NAME] [--port P] [--excel|--json|--html FILE]");
    command.summary = QStringLiteral("Export the factory line's ledger, sum it up or write a shift report.");
    command.description = QStringLiteral(
        "export: one CSV row per unit (time,station,port,mmsi,name,battery_percent,status,settled,note,"
        "fields), times in UTC; with --excel for spreadsheets.\n"
        "summary: units per outcome, yield (verified over units), units per hour and per station, the "
        "first and last MMSI of the period and the next free one, in local time.\n"
        "report: the same as a self-contained HTML page with a chart of units per hour per station and "
        "the failed units with their reasons.\n"
        "--since, --until, --station and --port choose the units; times are local.");
    // The single positional argument picks the action that runLedger checks.
    command.positionals = {{QStringLiteral("ACTION"), QStringLiteral("export, summary or report (above).")}};
    command.addOptions = addOptions;
    command.run = runLedger;
    return command;
}
