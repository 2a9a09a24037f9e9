/*
 * Sends the read/write password to the locator and turns its reply into a go or stop for the
 * operation that called it, reporting a missing locator or a refused password through the run.
 */
#include "CheckPassword.h"
#include "ui_mainwindow.h"

#include "Commands.h"
#include "OperationRun.h"

bool proveCheckPassword(OperationRun &run, Ui::MainWindow &ui, quint8 language)
{
    const QString reply = run.query(verifyPasswordCommand(ui.lineEdit_15->text()), ReplyCode::kPassword);
    // Once the run is stopped, its reply is not judged.
    if (run.isStopped())
        return false;
    switch (judgePasswordReply(reply)) {
    case PasswordVerdict::NoLocator:
        run.report(LanguageTexts::messageText(LanguageTexts::Message::DeviceNotFound, language));
        return false;
    case PasswordVerdict::Refused:
        run.report(LanguageTexts::messageText(LanguageTexts::Message::WrongPassword, language));
        ui.progressBar->setValue(0);
        return false;
    case PasswordVerdict::Accepted: ui.progressBar->setValue(50); return true;
    case PasswordVerdict::Unclear: return true;
    }
    return true;
}
