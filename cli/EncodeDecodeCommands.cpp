/*
 * Two commands that need no port. encode turns field options and an optional JSON file into a
 * patch, refuses it if patchRefusals finds anything, and otherwise prints the frame built from the
 * form defaults with the patch applied, in upper-case hex. decode takes hex from its argument or
 * standard input, strips all whitespace, checks length, digit pairs and the leading code, then
 * prints the record parsed from it as text or JSON. Every refusal exits with ExitBadArguments.
 */
#include "CliCommand.h"

#include "ConfigFrame.h"
#include "Console.h"
#include "DeviceOptions.h"
#include "FieldOptions.h"
#include "FieldRules.h"
#include "PatchRefusals.h"
#include "RecordJson.h"
#include "StandardInput.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

// Each byte is two hex digits, so the shortest input accepted is twice the byte count of a read
// reply.
constexpr int kRecordHexDigits = 2 * WireSize::kReadReply; // code, length byte and the record
// Far longer than any reply or frame; longer text is surely something else.
constexpr int kMaxHexBytes = 1024;
// Standard input may also hold spaces and line breaks between the digits.
constexpr int kMaxInputBytes = 16 * kMaxHexBytes;

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

const FieldOptions &encodeFields()
{
    // Built once and shared by addOptions and run, so both see the same set of options.
    static const FieldOptions options = FieldOptions::withFromFile();
    return options;
}

int runEncode(const QCommandLineParser &parser)
{
    RecordPatch patch;
    const Outcome outcome = encodeFields().collect(parser, patch);
    if (!outcome.ok())
        return reportOutcome(outcome);
    // All refusals are joined with "; " and reported together rather than one per run.
    const QStringList refusals = patchRefusals(patch, formDefaults());
    if (!refusals.isEmpty())
        return reportOutcome(Outcome::failure(ExitBadArguments, refusals.join(QStringLiteral("; "))));
    // The frame is built from the defaults with the patch laid over them, so fields not given keep
    // the defaults.
    printOut(buildConfigFrame(patch.appliedTo(formDefaults())).toUpper() + QLatin1Char('\n'));
    return ExitSuccess;
}

// The HEX argument, or standard input for "-". Text far longer than a
// frame is refused here already so that a stray file cannot fill the memory.
Outcome decodeInput(const QString &argument, QString *text)
{
    // Any argument other than "-" is the hex text itself.
    if (!isStandardInput(argument)) {
        *text = argument;
        return Outcome::success();
    }
    QByteArray bytes;
    bool tooLarge = false;
    QString problem;
    if (readInput(argument, kMaxInputBytes, &bytes, &tooLarge, &problem)) {
        *text = QString::fromLatin1(bytes);
        return Outcome::success();
    }
    if (tooLarge) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("standard input holds more than %1 bytes, far more than "
                                               "one reply or frame in hex: give one reply or frame")
                                    .arg(kMaxInputBytes));
    }
    return Outcome::failure(ExitBadArguments, QStringLiteral("cannot read standard input (%1)").arg(problem));
}

int runDecode(const QCommandLineParser &parser)
{
    QString input;
    const Outcome read = decodeInput(parser.positionalArguments().value(0), &input);
    if (!read.ok())
        return reportOutcome(read);
    QString hex;
    // Whitespace anywhere is dropped, so "25 40 0a" and hex split over several lines are both
    // accepted.
    for (const QChar c : input) {
        if (!c.isSpace())
            hex += c;
    }
    // Checked before the digit check: 2050 characters count as 1025 bytes and are refused.
    if (hex.size() > 2 * kMaxHexBytes) {
        return reportOutcome(Outcome::failure(
            ExitBadArguments,
            QStringLiteral("HEX is %1 bytes long; a read reply is 44 bytes, a frame 66, and at most %2 "
                           "are taken: give one reply or frame")
                .arg(hex.size() / 2)
                .arg(kMaxHexBytes)));
    }
    // An odd count such as "254" cannot form byte pairs and is refused.
    if (hex.size() % 2 != 0 || !std::all_of(hex.cbegin(), hex.cend(), isHexDigit)) {
        return reportOutcome(
            Outcome::failure(ExitBadArguments,
                             QStringLiteral("HEX must be pairs of hexadecimal digits "
                                            "(spaces allowed), such as a read reply 2540...")));
    }
    // With empty input (all whitespace) left(2) is empty, which the message shows as "nothing".
    const QString code = hex.left(2).toUpper();
    // Lower-case codes pass through toUpper; both the reply code 25 and the frame code 55 go to
    // parseReadReply.
    if (hex.size() < kRecordHexDigits || (code != QLatin1String("25") && code != QLatin1String("55"))) {
        return reportOutcome(Outcome::failure(
            ExitBadArguments,
            QStringLiteral("HEX must be a read reply (25 40 and 42 record bytes) or a configuration "
                           "frame (55 40 ...), at least 44 bytes; got %1 bytes starting with %2")
                .arg(hex.size() / 2)
                .arg(code.isEmpty() ? QStringLiteral("nothing") : code)));
    }
    const ConfigRecord record = parseReadReply(hex);
    // --json picks one JSON object; otherwise the same text as 'read' prints.
    printOut(parser.isSet(QStringLiteral("json")) ? recordJsonText(record) : recordText(record));
    return ExitSuccess;
}

} // namespace

CliCommand encodeCli()
{
    CliCommand command;
    command.name = QStringLiteral("encode");
    command.synopsis = QStringLiteral("[field options] [--from FILE.json|-]");
    command.summary = QStringLiteral("Print the configuration frame of a record as 132 hex digits.");
    command.description
        = QStringLiteral("Fields not given take the window's defaults: %1. No port is touched.")
              .arg(formDefaultsText());
    // The shared option set declares the field options and --from.
    command.addOptions = [](QCommandLineParser &parser) { encodeFields().addTo(parser); };
    command.run = runEncode;
    return command;
}

CliCommand decodeCli()
{
    CliCommand command;
    command.name = QStringLiteral("decode");
    command.synopsis = QStringLiteral("HEX|- [--json]");
    command.summary = QStringLiteral("Print the record inside a read reply (or a frame) given as hex.");
    command.description = QStringLiteral("Prints as 'read' does. No port is touched.");
    // The one positional argument is the hex, or "-" for standard input.
    command.positionals = {{QStringLiteral("HEX"),
                            QStringLiteral("A read reply (25 40 ...) or a frame (55 40 ...) in hex, "
                                           "spaces allowed; - reads it from standard input.")}};
    command.addOptions = [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON object.")});
    };
    command.run = runDecode;
    return command;
}
