#pragma once

#include "ExitCode.h"
#include "LineBoard.h"

#include <QMutex>

// How produce tells what its lines do: as text on stderr (a loud FAIL line
// for a rejected unit, in colour and with a bell on a terminal) with one
// "MMSI<TAB>port<TAB>battery" line per programmed unit on stdout, or as one
// JSON object per event on stdout.
class LineReport : public LineObserver
{
public:
    enum class Format { Text, Json };
    LineReport(LineBoard &board, Format format);

    void lineEvent(const LineEvent &event) override;

    // "pts/3: waiting for a locator (2 done); pts/4: writing 412000007 (3
    //  done, 1 failed); 5 units, 21.4 per minute"
    QString progress() const;
    // "5 programmed, 1 failed (ok 5, wrong-password 1)"
    QString counts() const;

    // The run's exit status from how its lines ended (in the order the
    // ports were given): a port or ledger fault, else the range's end
    // (7), else any failed unit (12), else 0. The message says why.
    Outcome outcome(const QList<LineEvent> &ends) const;

private:
    void printText(const LineEvent &event);
    void printJson(const LineEvent &event);

    LineBoard &m_board;
    Format m_format;
    bool m_terminal;
    QMutex m_mutex;
};

// The exit status and message of a line that ended on a fault; success for
// one that was stopped, reached its count or the range's end.
Outcome lineEndOutcome(const LineEvent &end);
