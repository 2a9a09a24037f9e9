/*
 * Holds the sample command lines for every command in one table, looked up by command name. Both
 * the command help and the man page take their examples from it. Each entry is one or two complete
 * lines, some ending with a "#" comment.
 */
#include "CliCommand.h"

#include <QHash>

// Kept together so that the examples read as one guide and the man page's
// EXAMPLES section can be made from them.
QStringList commandExamples(const QString &command)
{
    // The table is built once, on the first call. Each key must match a CliCommand name exactly,
    // or that command's help shows no Examples section.
    static const QHash<QString, QStringList> examples = {
        {QStringLiteral("ports"),
         {QStringLiteral("locator-cli ports                # name, device, description, vendor:product"),
          QStringLiteral("locator-cli ports --json         # the same as a JSON array")}},
        {QStringLiteral("read"),
         {QStringLiteral("locator-cli read --password 123456"),
          QStringLiteral("locator-cli read --port COM3 --password 123456 --json > net.json")}},
        {QStringLiteral("write"),
         {QStringLiteral("locator-cli write --password 123456 --name \"NET 07\" --tx-timer 2"),
          QStringLiteral("locator-cli write --password 123456 --from net.json")}},
        {QStringLiteral("set-password"),
         {QStringLiteral("locator-cli set-password --old 123456 --new 654321")}},
        {QStringLiteral("clear-password"), {QStringLiteral("locator-cli clear-password --old 123456")}},
        {QStringLiteral("produce"),
         {QStringLiteral("locator-cli produce --first-mmsi 412000001 --password 123456 --call-sign NET"),
          QStringLiteral("locator-cli produce --first-mmsi 412000001 --port COM3 --port COM4 --ledger "
                         "line-7.sqlite")}},
        {QStringLiteral("ledger"),
         {QStringLiteral("locator-cli ledger summary --since \"2026-03-02 08:00\" --until \"2026-03-02 "
                         "16:00\""),
          QStringLiteral("locator-cli ledger report --html shift.html --since 2026-03-02 --station east-1"),
          QStringLiteral("locator-cli ledger export --excel > line-7.csv   # for Excel")}},
        {QStringLiteral("encode"),
         {QStringLiteral("locator-cli encode --mmsi 412345678 --name \"NET 01\""),
          QStringLiteral("locator-cli read --password 123456 --json | locator-cli encode --from -")}},
        {QStringLiteral("decode"),
         {QStringLiteral(
              "locator-cli decode "
              "2540064EE593184E455420303120202020202020202020202020206400008310001E353DCBF1230000A0A083"),
          QStringLiteral("locator-cli decode --json - < reply.hex      # the hex from stdin")}},
    };
    // An unknown name gives an empty list, which commandHelp treats as having no examples.
    return examples.value(command);
}
