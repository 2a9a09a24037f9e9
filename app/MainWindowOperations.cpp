#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "Commands.h"
#include "ConfigFrame.h"
#include "FormRecord.h"
#include "LanguageTexts.h"
#include "OperationRun.h"
#include "OperationTexts.h"
#include "PortSearch.h"
#include "RecordCheck.h"

#include <QDebug>

// The device operations behind the Read, Write and password buttons. Each
// runs inside its slot from start to end: it locks the operation controls,
// asks the locator through a channel of its own, reports the outcome in one
// box in the current language and unlocks the controls. Traces never carry a
// password: commands are traced redacted (by the port search), password
// fields not at all.

namespace {

using LanguageTexts::Message;

constexpr quint32 kLastMmsi = 999999999;
constexpr int kReadReplyDigits = 2 * 44;  // 25 40 and the 42 record bytes

// Fields whose value, out of range, would reach the locator as something
// else; the form's validators keep typed values in range, set texts may not.
bool refusedWhenOutOfRange(RecordField field)
{
    switch (field) {
    case RecordField::Mmsi:
    case RecordField::VendorNum:
    case RecordField::DimA:
    case RecordField::DimB:
    case RecordField::DimC:
    case RecordField::DimD:
        return true;
    default:
        return false;
    }
}

LanguageTexts::MessageText text(Message message, quint8 language)
{
    return LanguageTexts::messageText(message, language);
}

// Proves the check password before Read and Write touch the data. False when
// the run has ended: stopped, no locator, or a wrong password (its box shown).
// Any status other than "wrong" lets the data request go ahead; only
// "accepted" moves the progress to 50.
bool proveCheckPassword(OperationRun &run, Ui::MainWindow &ui, quint8 language)
{
    const QString reply =
        run.query(verifyPasswordCommand(ui.lineEdit_15->text()), ReplyCode::Password);
    if (run.isStopped())
        return false;
    if (reply == kNoDeviceReply) {
        run.report(text(Message::DeviceNotFound, language));
        return false;
    }
    const QString status = passwordStatus(reply);
    if (status == PasswordStatus::Wrong) {
        run.report(text(Message::WrongPassword, language));
        ui.progressBar->setValue(0);
        return false;
    }
    if (status == PasswordStatus::Accepted)
        ui.progressBar->setValue(50);
    return true;
}

// Sends a clear or set password request and reports what the locator said.
// Any status other than accepted or wrong: the locator did not say; no box.
void changePassword(OperationRun &run, Ui::MainWindow &ui, const QString &command,
                    Message success, quint8 language)
{
    const QString reply = run.query(command, ReplyCode::Password);
    if (run.isStopped())
        return;
    if (reply == kNoDeviceReply) {
        run.report(text(Message::DeviceNotFound, language));
        return;
    }
    const QString status = passwordStatus(reply);
    if (status == PasswordStatus::Accepted) {
        run.report(text(success, language));
        ui.progressBar->setValue(100);
    } else if (status == PasswordStatus::Wrong) {
        run.report(text(Message::WrongOldPassword, language));
        ui.progressBar->setValue(0);
    }
}

void traceRecord(const char *what, const ConfigRecord &r)
{
    qDebug().noquote() << what << "txTimer" << r.txTimer << "mmsi" << r.mmsi << "name" << r.name
                       << "shipAndCargo" << r.shipAndCargo << "vendorMode" << r.vendorMode
                       << "vendorNum" << r.vendorNum << "vendorId" << r.vendorId << "callSign"
                       << r.callSign << "dims" << r.dimA << r.dimB << r.dimC << r.dimD;
}

} // namespace

void MainWindow::on_pushButton_clicked()
{
    const quint8 language = currentLanguage;

    OperationRun run(this, [this](bool enabled) { setOperationControlsEnabled(enabled); });
    ui->progressBar->setValue(0);

    if (!proveCheckPassword(run, *ui, language))
        return;

    const QString readReply = run.query(readCommand(), ReplyCode::Read);
    if (run.isStopped())
        return;
    // A reply cut short would fill the form with zeros for the missing
    // fields: it counts as no reply.
    if (readReply == kNoDeviceReply || readReply.size() < kReadReplyDigits) {
        run.report(text(Message::ReadFailed, language));
        return;
    }
    ui->progressBar->setValue(100);
    run.report(text(Message::ReadSucceeded, language));
    if (run.isStopped())
        return;

    // Production mode off first: the name read from the locator must not be
    // overwritten by the MMSI, and the extended group comes back.
    ui->checkBox->setChecked(false);
    run.releaseChannel();
    const ConfigRecord record = parseReadReply(readReply);
    traceRecord("read", record);
    showRecordInForm(*ui, record);
}

void MainWindow::on_pushButton_2_clicked()
{
    const quint8 language = currentLanguage;

    ui->progressBar->setValue(0);
    if (ui->lineEdit->text().isEmpty()) {
        showMessage(this, text(Message::MmsiMissing, language));
        return;
    }
    // A value out of range is refused before anything is locked or sent.
    const ConfigRecord record = recordFromForm(*ui);
    for (const FieldProblem &problem : checkRecord(record)) {
        if (refusedWhenOutOfRange(problem.field)) {
            showMessage(this, OperationTexts::outOfRange(problem, language));
            return;
        }
    }

    OperationRun run(this, [this](bool enabled) { setOperationControlsEnabled(enabled); });
    const QString frame = buildConfigFrame(record);
    traceRecord("write", record);

    if (!proveCheckPassword(run, *ui, language))
        return;

    const QString writeReply = run.query(frame, ReplyCode::Write);
    if (run.isStopped())
        return;
    if (writeReply == kNoDeviceReply) {
        run.report(text(Message::WriteFailed, language));
        return;
    }
    ui->progressBar->setValue(100);
    const bool production = ui->checkBox->isChecked();
    const bool lastMmsi = production && record.mmsi >= kLastMmsi;
    run.report(text(lastMmsi ? Message::LastMmsiWritten : Message::WriteSucceeded, language));
    if (run.isStopped())
        return;

    // Next locator on the line: the next MMSI (the name follows it). After
    // the last one the field is emptied, so that the next Write stops at the
    // empty-MMSI check instead of writing the same MMSI again.
    if (production)
        ui->lineEdit->setText(lastMmsi ? QString() : QString::number(record.mmsi + 1));
}

void MainWindow::on_pushButton_5_clicked()
{
    const quint8 language = currentLanguage;

    OperationRun run(this, [this](bool enabled) { setOperationControlsEnabled(enabled); });
    ui->progressBar->setValue(0);

    changePassword(run, *ui, clearPasswordCommand(ui->lineEdit_12->text()),
                   Message::PasswordCleared, language);
}

void MainWindow::on_pushButton_4_clicked()
{
    const quint8 language = currentLanguage;

    // Compared exactly, before anything is locked or sent.
    if (ui->lineEdit_14->text() != ui->lineEdit_13->text()) {
        showMessage(this, text(Message::NewPasswordsDiffer, language));
        return;
    }

    OperationRun run(this, [this](bool enabled) { setOperationControlsEnabled(enabled); });
    ui->progressBar->setValue(0);

    changePassword(run, *ui,
                   setPasswordCommand(ui->lineEdit_12->text(), ui->lineEdit_13->text()),
                   Message::PasswordSet, language);
}
