// The password and read requests as they leave the tool, the judging of
// password and read replies, and the masking of passwords in traces.
#include "Commands.h"

#include <QtTest>

Q_DECLARE_METATYPE(PasswordVerdict)
Q_DECLARE_METATYPE(ReadVerdict)

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void encodePassword_data();
    void encodePassword();
    void requests_data();
    void requests();
    void passwordStatus_data();
    void passwordStatus();
    void judgePasswordReply_data();
    void judgePasswordReply();
    void judgeReadReply_data();
    void judgeReadReply();
    void redactCommand_data();
    void redactCommand();
};

// Each row pairs a typed password with the twelve hex digits sent for it. There are six positions,
// each an ASCII digit's code 0x30-0x39 in typed order, and any missing or non-digit position is
// sent as 0x30. For example, "907" gives 39 30 37 then three 30s. Characters after the sixth are
// dropped.
void TestCommands::encodePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("field");

    QTest::newRow("six digits travel as their ASCII codes in typed order") << "123456"
                                                                           << "313233343536";
    QTest::newRow("three digits are followed by zero digits") << "907"
                                                              << "393037303030";
    QTest::newRow("empty password is six zero digits") << ""
                                                       << "303030303030";
    // Positions 2, 4 and 6 hold a, space and dash, and each is sent as 30.
    QTest::newRow("non-digit positions count as zero") << "1a3 5-"
                                                       << "313033303530";
    QTest::newRow("digits beyond the sixth are not sent") << "12345678"
                                                          << "313233343536";
    // Only ASCII digits count, so the two full-width digits become 30 30, while the ASCII 3 gives
    // 33.
    QTest::newRow("full-width digits are not ASCII digits") << QString::fromUtf8("１２3") << "303033303030";
}

void TestCommands::encodePassword()
{
    QFETCH(QString, password);
    QFETCH(QString, field);
    QCOMPARE(::encodePassword(password), field);
}

// Requests are upper-case hex strings. The header 59 0x 42 06 carries 01 for verify, 02 for clear
// and 03 for set, followed by the encoded passwords. The read request is just 51 40.
void TestCommands::requests_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");

    QTest::newRow("verify: 59 01 42 06 and the six password bytes")
        << verifyPasswordCommand("123456") << "59014206313233343536";
    QTest::newRow("verify stays ten bytes for a long password")
        << verifyPasswordCommand("1234567890") << "59014206313233343536";
    // "42" encodes as 34 32 followed by four 30s for the empty positions.
    QTest::newRow("clear: 59 02 42 06 and the old password")
        << clearPasswordCommand("42") << "59024206343230303030";
    // The old password comes before the new one, twelve hex digits each, so the command is 4+6+6 =
    // 16 bytes whatever the inputs.
    QTest::newRow("set: 59 03 42 06, old password, new password (sixteen bytes)")
        << setPasswordCommand("111111", "987") << "59034206313131313131393837303030";
    QTest::newRow("set with both passwords empty is still sixteen bytes")
        << setPasswordCommand("", "") << "59034206303030303030303030303030";
    QTest::newRow("read") << readCommand() << "5140";
}

void TestCommands::requests()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QCOMPARE(command, expected);
}

// The status is the reply's last two hex digits in upper case, whatever comes before them. A reply
// shorter than two characters is returned as it is. The first two rows thus tie kAccepted to a
// last byte of 20 and kWrong to 21.
void TestCommands::passwordStatus_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("status");

    QTest::newRow("95 .. 20 is accepted") << "950120" << PasswordStatus::kAccepted;
    QTest::newRow("95 .. 21 is wrong, whatever lies between") << "95FFAA0021" << PasswordStatus::kWrong;
    QTest::newRow("two-byte reply") << "9520" << PasswordStatus::kAccepted;
    QTest::newRow("other last byte is neither") << "9522"
                                                << "22";
    QTest::newRow("lower-case digits are read as upper case") << "95ab"
                                                              << "AB";
    QTest::newRow("empty reply gives empty status") << ""
                                                    << "";
    QTest::newRow("single digit") << "9"
                                  << "9";
}

void TestCommands::passwordStatus()
{
    QFETCH(QString, reply);
    QFETCH(QString, status);
    QCOMPARE(::passwordStatus(reply), status);
}

// Only replies opening with 95 are password replies. Their last byte decides the verdict: Accepted
// for 20, Refused for 21, and Unclear for anything else or for no byte after the code. Everything
// else is NoLocator: the search result FALSE, an empty string, or a read reply opening with 25.
void TestCommands::judgePasswordReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<PasswordVerdict>("verdict");

    QTest::newRow("status 20 accepts") << "95010120" << PasswordVerdict::Accepted;
    QTest::newRow("status 21 refuses") << "95010121" << PasswordVerdict::Refused;
    QTest::newRow("any other status is unclear") << "95010122" << PasswordVerdict::Unclear;
    // The middle digits ab are ignored; only the final 20 counts.
    QTest::newRow("lower-case digits between do not matter") << "95ab20" << PasswordVerdict::Accepted;
    QTest::newRow("the code alone is unclear") << "95" << PasswordVerdict::Unclear;
    QTest::newRow("the search found nobody") << "FALSE" << PasswordVerdict::NoLocator;
    QTest::newRow("nothing at all") << "" << PasswordVerdict::NoLocator;
    QTest::newRow("a read reply is no password reply") << "254020" << PasswordVerdict::NoLocator;
}

void TestCommands::judgePasswordReply()
{
    QFETCH(QString, reply);
    QFETCH(PasswordVerdict, verdict);
    QCOMPARE(::judgePasswordReply(reply), verdict);
}

// A read reply opens with 25 and must carry the whole 44-byte record, 88 hex digits, to be
// Complete; extra bytes after it are allowed. One that opens with 25 but is shorter is TooShort. A
// reply with any other opening code, or none at all, is Missing.
void TestCommands::judgeReadReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<ReadVerdict>("verdict");

    // "2540" plus 84 zeros is 88 hex digits, or 44 bytes. left(86) below drops one byte to leave
    // 43.
    const QString whole = QStringLiteral("2540") + QString(84, QLatin1Char('0'));
    QTest::newRow("44 bytes are the whole record") << whole << ReadVerdict::Complete;
    QTest::newRow("more than 44 bytes too") << whole + "FF" << ReadVerdict::Complete;
    QTest::newRow("43 bytes are cut short") << whole.left(86) << ReadVerdict::TooShort;
    QTest::newRow("the code alone is cut short") << "25" << ReadVerdict::TooShort;
    QTest::newRow("the search found nobody") << "FALSE" << ReadVerdict::Missing;
    QTest::newRow("nothing at all") << "" << ReadVerdict::Missing;
    // This has the same length as whole and differs only in the first byte, so the opening code
    // alone decides Missing.
    QTest::newRow("a password reply is no read reply") << "95" + whole.mid(2) << ReadVerdict::Missing;
}

void TestCommands::judgeReadReply()
{
    QFETCH(QString, reply);
    QFETCH(ReadVerdict, verdict);
    QCOMPARE(::judgeReadReply(reply), verdict);
}

// Only the verify, clear and set requests (header 59 01/02/03 42 06) are masked. Every character
// after the header except a space becomes '*', so length and spacing stay as sent, and the header
// is recognised in spaced form too. Other commands, a bare header and the empty string come back
// unchanged.
void TestCommands::redactCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("redacted");

    QTest::newRow("verify") << verifyPasswordCommand("123456") << "59014206************";
    QTest::newRow("clear") << clearPasswordCommand("654321") << "59024206************";
    QTest::newRow("set: both password fields")
        << setPasswordCommand("123456", "654321") << "59034206************************";
    QTest::newRow("lower-case hex in the password field") << "590342063132333435363132333435ab"
                                                          << "59034206************************";
    QTest::newRow("spaced hex keeps its spaces") << "59 01 42 06 31 32 33 34 35 36"
                                                 << "59 01 42 06 ** ** ** ** ** **";
    // Masking works character by character and needs no hex digits: the five characters become
    // stars and the space stays.
    QTest::newRow("anything after the request code is masked") << "59014206x1y2 z"
                                                               << "59014206**** *";
    QTest::newRow("read command unchanged") << readCommand() << "5140";
    QTest::newRow("other 59 request unchanged") << "59044206313233343536"
                                                << "59044206313233343536";
    // This differs from the verify header only in its third byte and is left alone, so all four
    // header bytes must match.
    QTest::newRow("different third byte unchanged") << "59014306313233343536"
                                                    << "59014306313233343536";
    QTest::newRow("request code alone") << "59014206"
                                        << "59014206";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommands::redactCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, redacted);
    QCOMPARE(::redactCommand(command), redacted);
}

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
