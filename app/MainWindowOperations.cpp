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
    auto message = [language](Message m) { return LanguageTexts::messageText(m, language); };

    OperationRun run(this, [this](bool enabled) { setOperationControlsEnabled(enabled); });
    ui->progressBar->setValue(0);

    const QString passwordReply =
        run.query(verifyPasswordCommand(ui->lineEdit_15->text()), ReplyCode::Password);
    if (run.isStopped())
        return;
    if (passwordReply == kNoDeviceReply) {
        run.report(message(Message::DeviceNotFound));
        return;
    }
    const QString status = passwordStatus(passwordReply);
    if (status == PasswordStatus::Wrong) {
        run.report(message(Message::WrongPassword));
        ui->progressBar->setValue(0);
        return;
    }
    // Any other status lets the read go ahead, with the progress left at 0.
    if (status == PasswordStatus::Accepted)
        ui->progressBar->setValue(50);

    const QString readReply = run.query(readCommand(), ReplyCode::Read);
    if (run.isStopped())
        return;
    // A reply cut short would fill the form with zeros for the missing
    // fields: it counts as no reply.
    if (readReply == kNoDeviceReply || readReply.size() < kReadReplyDigits) {
        run.report(message(Message::ReadFailed));
        return;
    }
    ui->progressBar->setValue(100);
    run.report(message(Message::ReadSucceeded));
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
    auto message = [language](Message m) { return LanguageTexts::messageText(m, language); };

    ui->progressBar->setValue(0);
    if (ui->lineEdit->text().isEmpty()) {
        showMessage(this, message(Message::MmsiMissing));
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

    const QString passwordReply =
        run.query(verifyPasswordCommand(ui->lineEdit_15->text()), ReplyCode::Password);
    if (run.isStopped())
        return;
    if (passwordReply == kNoDeviceReply) {
        run.report(message(Message::DeviceNotFound));
        return;
    }
    const QString status = passwordStatus(passwordReply);
    if (status == PasswordStatus::Wrong) {
        run.report(message(Message::WrongPassword));
        ui->progressBar->setValue(0);
        return;
    }
    if (status == PasswordStatus::Accepted)
        ui->progressBar->setValue(50);

    const QString writeReply = run.query(frame, ReplyCode::Write);
    if (run.isStopped())
        return;
    if (writeReply == kNoDeviceReply) {
        run.report(message(Message::WriteFailed));
        return;
    }
    ui->progressBar->setValue(100);
    const bool production = ui->checkBox->isChecked();
    const bool rangeUsedUp = production && record.mmsi >= kLastMmsi;
    run.report(rangeUsedUp ? OperationTexts::mmsiRangeUsedUp(language)
                           : message(Message::WriteSucceeded));
    if (run.isStopped())
        return;

    // Next locator on the line: the next MMSI (the name follows it).
    if (production && !rangeUsedUp)
        ui->lineEdit->setText(QString::number(record.mmsi + 1));
}

void MainWindow::on_pushButton_5_clicked()
{
    const quint8 language = currentLanguage;
    auto message = [language](Message m) { return LanguageTexts::messageText(m, language); };

    OperationRun run(this, [this](bool enabled) { setOperationControlsEnabled(enabled); });
    ui->progressBar->setValue(0);

    const QString reply =
        run.query(clearPasswordCommand(ui->lineEdit_12->text()), ReplyCode::Password);
    if (run.isStopped())
        return;
    if (reply == kNoDeviceReply) {
        run.report(message(Message::DeviceNotFound));
        return;
    }
    const QString status = passwordStatus(reply);
    if (status == PasswordStatus::Accepted) {
        run.report(message(Message::PasswordCleared));
        ui->progressBar->setValue(100);
    } else if (status == PasswordStatus::Wrong) {
        run.report(message(Message::WrongOldPassword));
        ui->progressBar->setValue(0);
    }
    // Any other status: the locator did not say; no box.
}

void MainWindow::on_pushButton_4_clicked()
{
    const quint8 language = currentLanguage;
    auto message = [language](Message m) { return LanguageTexts::messageText(m, language); };

    // Compared exactly, before anything is locked or sent.
    if (ui->lineEdit_14->text() != ui->lineEdit_13->text()) {
        showMessage(this, message(Message::NewPasswordsDiffer));
        return;
    }

    OperationRun run(this, [this](bool enabled) { setOperationControlsEnabled(enabled); });
    ui->progressBar->setValue(0);

    const QString reply = run.query(
        setPasswordCommand(ui->lineEdit_12->text(), ui->lineEdit_13->text()), ReplyCode::Password);
    if (run.isStopped())
        return;
    if (reply == kNoDeviceReply) {
        run.report(message(Message::DeviceNotFound));
        return;
    }
    const QString status = passwordStatus(reply);
    if (status == PasswordStatus::Accepted) {
        run.report(message(Message::PasswordSet));
        ui->progressBar->setValue(100);
    } else if (status == PasswordStatus::Wrong) {
        run.report(message(Message::WrongOldPassword));
        ui->progressBar->setValue(0);
    }
}
