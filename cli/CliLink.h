#pragma once

#include "ExitCode.h"
#include "LocatorLink.h"

// The device steps of the one-shot commands (read, write, password), each
// turned into an exit status and a message.
class CliLink
{
public:
    explicit CliLink(const QString &fixedPort);

    // Exit 3 when nobody answers, 4 for a refused password; a status that
    // is neither lets the command go on with a note on stderr.
    Outcome verifyPassword(const QString &password);
    // Exit 5 when not answered or cut short.
    Outcome readRecord(ConfigRecord *record, QByteArray *bytes = nullptr);
    // Exit 5 when the locator does not confirm the frame.
    Outcome sendFrame(const QByteArray &recordBytes);
    // Exit 6 naming the differing fields on a mismatch.
    Outcome verifyWritten(const QString &password, const QByteArray &sent, const QVector<RecordField> &given);
    // Exit 3 or 4 as for verifyPassword; doneText (with %1 for the port) on
    // stderr when done.
    Outcome changePassword(const QString &command, const QString &doneText);

    QString port() const { return m_link.port(); }

private:
    LocatorLink m_link;
};
