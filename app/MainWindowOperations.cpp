#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "CheckPassword.h"
#include "Commands.h"
#include "ConfigFrame.h"
#include "FieldCatalogue.h"
#include "FormRecord.h"
#include "LanguageTexts.h"
#include "OperationRun.h"
#include "OperationTexts.h"
#include "PortSearch.h"
#include "RecordCheck.h"
#include "RecordTrace.h"

// The device operations behind the Read, Write and password buttons. Each
// runs inside its slot from start to end: it locks the operation controls,
// asks the locator through a channel of its own, reports the outcome in one
// box in the current language and unlocks the controls. Traces never carry a
// password: commands are traced redacted (by the port search), password
// fields not at all.

namespace {

using LanguageTexts::Message;

// Fields the form keeps in line edits, which can hold a value out of range
// (their validators keep typed values in range, set texts may not); the
// combo boxes and text fields cannot.
bool formCanHoldOutOfRange(RecordField field)
{
    switch (field) {
    case RecordField::Mmsi:
    case RecordField::VendorNum:
    case RecordField::DimA:
    case RecordField::DimB:
    case RecordField::DimC:
    case RecordField::DimD: return true;
    default: return false;
    }
}

LanguageTexts::MessageText text(Message message, quint8 language)
{
    return LanguageTexts::messageText(message, language);
}

// Sends a clear or set password request and reports what the locator said.
void changePassword(OperationRun &run, Ui::MainWindow &ui, const QString &command, Message success,
                    quint8 language)
{
    const QString reply = run.query(command, ReplyCode::kPassword);
    if (run.isStopped())
        return;
    switch (judgePasswordReply(reply)) {
    case PasswordVerdict::NoLocator: run.report(text(Message::DeviceNotFound, language)); return;
    case PasswordVerdict::Accepted:
        run.report(text(success, language));
        ui.progressBar->setValue(100);
        return;
    case PasswordVerdict::Refused:
        run.report(text(Message::WrongOldPassword, language));
        ui.progressBar->setValue(0);
        return;
    case PasswordVerdict::Unclear: return; // the locator did not say: no box (the command-line tool exits 1)
    }
}

} // namespace

void MainWindow::on_pushButton_clicked()
{
    const quint8 language = currentLanguage;

    OperationRun run(this, operationControlsSwitch());
    ui->progressBar->setValue(0);

    if (!proveCheckPassword(run, *ui, language))
        return;

    const QString readReply = run.query(readCommand(), ReplyCode::kRead);
    if (run.isStopped())
        return;
    switch (judgeReadReply(readReply)) {
    case ReadVerdict::Missing:
    case ReadVerdict::TooShort: // would fill the form with zeros for the missing fields
        run.report(text(Message::ReadFailed, language));
        return;
    case ReadVerdict::Complete: break;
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

    setProgressLater(*ui->progressBar, 0);
    if (ui->lineEdit->text().isEmpty()) {
        showMessage(this, text(Message::MmsiMissing, language));
        return;
    }
    // A value out of range is refused before anything is locked or sent.
    const ConfigRecord record = recordFromForm(*ui);
    for (const FieldProblem &problem : checkRecord(record)) {
        if (formCanHoldOutOfRange(problem.field)) {
            showMessage(this, OperationTexts::outOfRange(problem, language));
            return;
        }
    }

    if (ui->checkBox->isChecked()) {
        writeOnLedger(record, language);
        return;
    }

    OperationRun run(this, operationControlsSwitch());
    const QString frame = buildConfigFrame(record);
    traceRecord("write", record);

    if (!proveCheckPassword(run, *ui, language))
        return;

    const QString writeReply = run.query(frame, ReplyCode::kWrite);
    if (run.isStopped())
        return;
    if (writeReply == kNoDeviceReply) {
        run.report(text(Message::WriteFailed, language));
        return;
    }
    ui->progressBar->setValue(100);
    run.report(text(Message::WriteSucceeded, language));
}

void MainWindow::on_pushButton_5_clicked()
{
    const quint8 language = currentLanguage;

    OperationRun run(this, operationControlsSwitch());
    ui->progressBar->setValue(0);

    changePassword(run, *ui, clearPasswordCommand(ui->lineEdit_12->text()), Message::PasswordCleared,
                   language);
}

void MainWindow::on_pushButton_4_clicked()
{
    const quint8 language = currentLanguage;

    // Compared exactly, before anything is locked or sent.
    if (ui->lineEdit_14->text() != ui->lineEdit_13->text()) {
        showMessage(this, text(Message::NewPasswordsDiffer, language));
        return;
    }

    OperationRun run(this, operationControlsSwitch());
    ui->progressBar->setValue(0);

    changePassword(run, *ui, setPasswordCommand(ui->lineEdit_12->text(), ui->lineEdit_13->text()),
                   Message::PasswordSet, language);
}
