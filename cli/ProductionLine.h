#pragma once

#include "ExitCode.h"
#include "LedgerLocation.h"
#include "RecordPatch.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class Ledger;
class LineBoard;
class LocatorLink;
class UnitQuota;
struct ConfigRecord;

// What every line of a station shares.
struct LineSettings
{
    LedgerLocation ledger;
    QString station;
    QString password;
    RecordPatch fields;    // the field options; MMSI and name are the unit's own
    quint32 firstMmsi = 0; // of the ledger's range
    std::function<bool()> stopRequested;
    LineBoard *board = nullptr;
    UnitQuota *quota = nullptr;
};

// One port's factory line: wait for a locator, read it, reserve the next MMSI
// in the ledger (committed before anything is sent), write it, read it back,
// record the outcome, wait until the unit is taken off; again. Runs on the
// thread that calls run(), with its own channel and ledger connection.
class ProductionLine
{
public:
    // port: a port name or device path; empty searches every port.
    ProductionLine(const QString &port, const LineSettings &settings);
    ~ProductionLine();

    // Until asked to stop, the quota is reached or a unit fails; the outcome
    // of the failure, if any.
    Outcome run();
    int programmed() const { return m_programmed; }
    QString port() const;

private:
    enum class Unit { Programmed, AlreadyProgrammed, Gone, QuotaReached, Failed };
    enum class Wait { Done, NewUnit, Stopped, Failed };

    Wait waitForArrival();
    Wait waitForRemoval(const QByteArray &recordOnUnit);
    Unit program(QByteArray *recordOnUnit);
    Unit recognise(const ConfigRecord &current, const QByteArray &currentBytes, bool *recognised);
    Unit noted(const QString &status, int battery);
    Unit settled(quint32 mmsi, const QString &status, const QString &note = QString());
    Unit ledgerFailure(const struct LedgerResult &result);
    QString boardName() const; // the port as given, for the progress
    void setState(const QString &state);

    LineSettings m_settings;
    QString m_fixedPort;
    std::unique_ptr<LocatorLink> m_link;
    std::unique_ptr<Ledger> m_ledger;
    Outcome m_failure;
    int m_programmed = 0;
};
