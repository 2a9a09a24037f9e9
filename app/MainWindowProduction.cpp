#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "CheckPassword.h"
#include "Commands.h"
#include "ConfigFrame.h"
#include "FieldCatalogue.h"
#include "LedgerThread.h"
#include "OperationRun.h"
#include "PortSearch.h"
#include "ProductionDialog.h"
#include "ProductionTexts.h"
#include "RecordToJson.h"
#include "RecordTrace.h"
#include "UnitDifferences.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>

// Production mode on the ledger: every MMSI is committed to the ledger
// before the frame that carries it is sent, an MMSI the ledger has given
// before is refused, and every written unit is read back and its outcome
// recorded. The success box appears only for a unit that was read back the
// same; every MMSI that was sent is never offered again.

namespace {

using namespace ProductionTexts;

ProductionTexts::GivenAt givenAt(const LedgerUnit &row)
{
    const QDateTime time = QDateTime::fromString(row.time, Qt::ISODateWithMs).toLocalTime();
    return {time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), row.station, row.port};
}

// The fields a read-back differs in, the battery level (which the locator
// reports in vendorNum) aside; empty when it holds what was sent.
QStringList differencesOf(const QByteArray &sent, const QByteArray &stored)
{
    bool otherBits = false;
    QStringList names;
    for (RecordField field : unitDifferences(sent, stored, false, &otherBits))
        names << fieldKey(field);
    if (otherBits)
        names << QStringLiteral("other bits");
    return names;
}

// Reads the unit on the run's port: false when it gave no complete record.
bool readUnit(OperationRun &run, ConfigRecord *record, QByteArray *bytes)
{
    const QString reply = run.query(readCommand(), ReplyCode::kRead);
    if (run.isStopped() || judgeReadReply(reply) != ReadVerdict::Complete)
        return false;
    *record = parseReadReply(reply);
    *bytes = replyRecordBytes(reply);
    return true;
}

} // namespace

bool MainWindow::chooseProductionLedger()
{
    ProductionDialog dialog(m_ledgerChoice, *m_ledger, currentLanguage, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_ledgerChoice = dialog.choice();
    if (!m_ledgerGiven)
        rememberLedgerChoice(m_ledgerChoice);
    // The line goes on where the ledger stands: an MMSI given before, by
    // this window or any other station, is never offered again.
    if (dialog.nextFree() >= 0)
        ui->lineEdit->setText(QString::number(dialog.nextFree()));
    return true;
}

void MainWindow::on_checkBox_clicked(bool checked)
{
    if (checked && !chooseProductionLedger())
        ui->checkBox->setChecked(false);
}

void MainWindow::writeOnLedger(const ConfigRecord &record, quint8 language)
{
    OperationRun run(this, operationControlsSwitch());
    const quint32 mmsi = record.mmsi;
    const QByteArray sent = recordBytes(record);
    traceRecord("write", record);

    // The ledger first: when it cannot be used, nothing is sent at all.
    LedgerResult result
        = m_ledger->isOpen() ? LedgerResult::success() : openChosenLedger(*m_ledger, m_ledgerChoice);
    LedgerUnit given;
    bool taken = false;
    qint64 next = -1;
    if (result.ok())
        result = m_ledger->call([&](Ledger &ledger) {
            const LedgerResult found = ledger.find(mmsi, &given, &taken);
            return found.ok() ? ledger.nextToOffer(&next) : found;
        });
    if (!result.ok()) {
        m_ledger->close(); // opened afresh on the next Write
        run.report(ledgerUnavailable(result.message, language));
        return;
    }
    if (taken) {
        run.report(mmsiTaken(mmsi, givenAt(given), next, language));
        return;
    }

    if (!proveCheckPassword(run, *ui, language))
        return;
    // The unit as it comes: one that holds an MMSI of this ledger was
    // written before and is not written again.
    ConfigRecord current;
    QByteArray currentBytes;
    if (!readUnit(run, &current, &currentBytes)) {
        run.report(LanguageTexts::messageText(LanguageTexts::Message::ReadFailed, language));
        return;
    }
    LedgerUnit row;
    bool known = false;
    if (current.name == QString::number(current.mmsi))
        result = m_ledger->call([&](Ledger &ledger) { return ledger.find(current.mmsi, &row, &known); });
    if (result.ok() && known && row.status == UnitStatus::kReserved
        && differencesOf(QByteArray::fromHex(row.recordHex.toLatin1()), currentBytes).isEmpty()) {
        result = m_ledger->call([&](Ledger &ledger) {
            return ledger.settle(current.mmsi, UnitStatus::kOk, QStringLiteral("verified after a restart"));
        });
        if (result.ok()) {
            run.report(interruptedWriteVerified(current.mmsi, language));
            return;
        }
    } else if (result.ok() && known) {
        run.report(alreadyProgrammed(current.mmsi, givenAt(row), language));
        return;
    }
    if (!result.ok()) {
        run.report(ledgerUnavailable(result.message, language));
        return;
    }

    // Committed before the frame goes out.
    const UnitContent content{
        record.name, QString::fromUtf8(QJsonDocument(recordToJson(record)).toJson(QJsonDocument::Compact)),
        QString::fromLatin1(sent.toHex())};
    result = m_ledger->call([&](Ledger &ledger) {
        const LedgerResult reserved
            = ledger.reserveGiven(mmsi, run.locatorPort(), int(current.vendorNum), content, &given);
        if (!reserved.ok())
            (void)ledger.nextToOffer(&next);
        return reserved;
    });
    if (result.fault == LedgerFault::MmsiTaken) {
        run.report(mmsiTaken(mmsi, givenAt(given), next, language));
        return;
    }
    if (result.fault == LedgerFault::RangeDiffers) {
        quint32 first = 0, last = 0;
        bool ranged = false;
        m_ledger->call([&](Ledger &ledger) { return ledger.range(&first, &last, &ranged); });
        run.report(outsideRange(mmsi, first, last, language));
        return;
    }
    if (!result.ok()) {
        run.report(ledgerUnavailable(result.message, language));
        return;
    }

    const auto settle = [&](const QString &status, const QString &note) {
        return m_ledger->call([&](Ledger &ledger) { return ledger.settle(mmsi, status, note); });
    };
    const QString writeReply = run.query(buildConfigFrame(record), ReplyCode::kWrite);
    if (writeReply == kNoDeviceReply || run.isStopped()) {
        // Whatever reached the port may be on the unit.
        settle(UnitStatus::kUnconfirmed, QStringLiteral("the frame was not confirmed"));
        run.report(notConfirmed(mmsi, language));
        return;
    }
    ConfigRecord stored;
    QByteArray storedBytes;
    const QString verify = run.query(verifyPasswordCommand(ui->lineEdit_15->text()), ReplyCode::kPassword);
    if (judgePasswordReply(verify) == PasswordVerdict::NoLocator
        || judgePasswordReply(verify) == PasswordVerdict::Refused || !readUnit(run, &stored, &storedBytes)) {
        settle(UnitStatus::kUnverified, QStringLiteral("written, not read back"));
        run.report(notVerified(mmsi, language));
        return;
    }
    const QStringList differences = differencesOf(sent, storedBytes);
    if (!differences.isEmpty()) {
        settle(UnitStatus::kMismatch,
               QStringLiteral("read back different: ") + differences.join(QStringLiteral(", ")));
        run.report(readBackDifferent(mmsi, differences.join(QStringLiteral(", ")), language));
        return;
    }
    result = settle(UnitStatus::kOk, QString());
    if (!result.ok()) {
        run.report(notRecorded(mmsi, result.message, language));
        return;
    }

    ui->progressBar->setValue(100);
    const bool lastMmsi = mmsi >= kLastMmsi;
    run.report(LanguageTexts::messageText(lastMmsi ? LanguageTexts::Message::LastMmsiWritten
                                                   : LanguageTexts::Message::WriteSucceeded,
                                          language));
    if (run.isStopped())
        return;
    // Next locator on the line: the next MMSI (the name follows it). After
    // the last one the field is emptied, so that the next Write stops at the
    // empty-MMSI check instead of writing the same MMSI again.
    ui->lineEdit->setText(lastMmsi ? QString() : QString::number(mmsi + 1));
}
