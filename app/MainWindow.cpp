#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "Commands.h"
#include "DigitsValidator.h"
#include "FieldCatalogue.h"
#include "FormRecord.h"
#include "FormResources.h"
#include "LanguageTexts.h"
#include "LedgerThread.h"
#include "OperationsLog.h"
#include "TextRoom.h"

#include <QRegExp>
#include <QRegExpValidator>

namespace {

QRegExpValidator *patternValidator(const QString &pattern, QObject *parent)
{
    return new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), parent);
}

// Whole numbers from 0 to the top of the record field's range.
DigitsValidator *fieldValidator(RecordField field, QObject *parent)
{
    return new DigitsValidator(int(fieldInfo(field).maximum), parent);
}

// Up to the digits a password has.
DigitsValidator *passwordValidator(QObject *parent)
{
    return new DigitsValidator(QString(kPasswordLength, QLatin1Char('9')).toInt(), parent);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , m_ledgerChoice(rememberedLedgerChoice())
    , m_ledger(std::make_unique<LedgerThread>())
{
    initFormResources(); // the window icon comes from the compiled-in logo
    ui->setupUi(this);
    installValidators();
    makeRoomForTexts();

    // Ship and cargo type: the item's index is its value.
    for (int type = 0; type <= 255; ++type)
        ui->comboBox_2->addItem(QString::number(type));

    currentLanguage = LanguageTexts::kEnglish;
    setLanguage(LanguageTexts::kEnglish);
}

MainWindow::~MainWindow() { delete ui; }

void MainWindow::useLedger(const ProductionLedgerChoice &choice)
{
    m_ledgerChoice = choice;
    m_ledgerGiven = true;
    if (m_ledger)
        m_ledger->close();
}

void MainWindow::makeRoomForTexts()
{
    // The widest text each field is there to show, in whatever font the
    // system gives: the largest MMSI, a full name of the widest character a
    // name may have, the largest serial number, six password digits.
    makeRoomFor(ui->lineEdit, QString::number(fieldInfo(RecordField::Mmsi).maximum));
    const FieldInfo &name = fieldInfo(RecordField::Name);
    makeRoomFor(ui->lineEdit_2, widestText(ui->lineEdit_2, name.maxLength, name.allowed));
    alignWidths({ui->lineEdit, ui->lineEdit_2});
    makeRoomFor(ui->lineEdit_9, QString::number(fieldInfo(RecordField::VendorNum).maximum));
    for (QLineEdit *password : {ui->lineEdit_12, ui->lineEdit_13, ui->lineEdit_14, ui->lineEdit_15})
        makeRoomFor(password, QString(kPasswordLength, QLatin1Char('0')));
}

void MainWindow::installValidators()
{
    ui->lineEdit->setValidator(fieldValidator(RecordField::Mmsi, this));
    ui->lineEdit_4->setValidator(fieldValidator(RecordField::DimA, this));
    ui->lineEdit_5->setValidator(fieldValidator(RecordField::DimB, this));
    ui->lineEdit_6->setValidator(fieldValidator(RecordField::DimC, this));
    ui->lineEdit_7->setValidator(fieldValidator(RecordField::DimD, this));
    ui->lineEdit_9->setValidator(fieldValidator(RecordField::VendorNum, this));
    ui->lineEdit_15->setValidator(passwordValidator(this)); // read/write password
    ui->lineEdit_12->setValidator(passwordValidator(this)); // old password
    ui->lineEdit_13->setValidator(passwordValidator(this)); // new password
    ui->lineEdit_14->setValidator(passwordValidator(this)); // new password again
    // QRegExp reads the backward range "_-!" as "!" to "_": with the space the
    // class runs from space to underscore, the printable six-bit AIS characters.
    ui->lineEdit_2->setValidator(patternValidator(QStringLiteral("^[A-Z0-9 _-!#$%&*+.:^=]+$"), this));
    ui->lineEdit_3->setValidator(patternValidator(QStringLiteral("^[A-Z0-9]+$"), this));
    ui->lineEdit_8->setValidator(patternValidator(QStringLiteral("^[A-Z]+$"), this));
}

void MainWindow::setLanguage(unsigned char language)
{
    const int interval = ui->comboBox->currentIndex();
    currentLanguage = language;
    const LanguageTexts::Captions c = LanguageTexts::captions(language);

    setWindowTitle(c.windowTitle);
    ui->pushButton_3->setText(c.languageButton);
    ui->groupBox->setTitle(c.basicGroup);
    ui->label_2->setText(c.nameLabel);
    ui->label_3->setText(c.txTimerLabel);

    // Entry i means the same interval in both lists, so the selection
    // (or its absence, -1) carries over.
    ui->comboBox->clear();
    ui->comboBox->addItems(LanguageTexts::intervalList(language));
    ui->comboBox->setCurrentIndex(interval);

    ui->groupBox_2->setTitle(c.extendedGroup);
    ui->label_4->setText(c.shipAndCargoLabel);
    ui->label_5->setText(c.callSignLabel);
    ui->label_10->setText(c.vendorIdLabel);
    ui->label_12->setText(c.vendorModeLabel);
    ui->label_11->setText(c.vendorNumLabel);
    ui->label_6->setText(c.dimALabel);
    ui->label_7->setText(c.dimBLabel);
    ui->label_8->setText(c.dimCLabel);
    ui->label_9->setText(c.dimDLabel);
    ui->label_13->setText(c.shipLengthLabel);
    ui->label_14->setText(c.shipWidthLabel);
    ui->checkBox->setText(c.productionMode);
    ui->pushButton->setText(c.readButton);
    ui->pushButton_2->setText(c.writeButton);
    ui->pushButton_4->setText(c.setPasswordButton);
    ui->pushButton_5->setText(c.clearPasswordButton);
    ui->label_15->setText(c.oldPasswordLabel);
    ui->label_16->setText(c.newPasswordLabel);
    ui->label_17->setText(c.confirmPasswordLabel);
    ui->label_18->setText(c.checkPasswordLabel);
    ui->groupBox_3->setTitle(c.passwordGroup);
}

void MainWindow::on_pushButton_3_clicked()
{
    // The button names the language it switches to.
    if (ui->pushButton_3->text() == LanguageTexts::captions(LanguageTexts::kChinese).languageButton) {
        qCDebug(lcOperations) << "set 1";
        setLanguage(LanguageTexts::kEnglish);
    } else {
        qCDebug(lcOperations) << "set 0";
        setLanguage(LanguageTexts::kChinese);
    }
}

void MainWindow::on_checkBox_stateChanged(int arg1)
{
    // Production mode: the name follows the MMSI and the extended data stays
    // as it is for every locator on the line.
    if (arg1 != 0) {
        ui->lineEdit_2->setText(ui->lineEdit->text());
        ui->lineEdit_2->setEnabled(false);
        ui->groupBox_2->setEnabled(false);
    } else {
        ui->lineEdit_2->setEnabled(true);
        ui->groupBox_2->setEnabled(true);
    }
}

void MainWindow::on_lineEdit_textChanged(const QString &)
{
    if (ui->checkBox->isChecked())
        ui->lineEdit_2->setText(ui->lineEdit->text());
}

void MainWindow::on_checkBox_clicked() { }

void MainWindow::on_lineEdit_4_textChanged(const QString &) { updateShipLength(); }

void MainWindow::on_lineEdit_5_textChanged(const QString &) { updateShipLength(); }

void MainWindow::on_lineEdit_6_textChanged(const QString &) { updateShipWidth(); }

void MainWindow::on_lineEdit_7_textChanged(const QString &) { updateShipWidth(); }

void MainWindow::updateShipLength()
{
    const qint64 length = decimalValue(ui->lineEdit_4->text()) + decimalValue(ui->lineEdit_5->text());
    ui->lineEdit_10->setText(QString::number(length));
}

void MainWindow::updateShipWidth()
{
    const qint64 width = decimalValue(ui->lineEdit_6->text()) + decimalValue(ui->lineEdit_7->text());
    ui->lineEdit_11->setText(QString::number(width));
}

void MainWindow::setOperationControlsEnabled(bool enabled)
{
    ui->pushButton->setEnabled(enabled);
    ui->pushButton_2->setEnabled(enabled);
    ui->groupBox->setEnabled(enabled);
    ui->groupBox_2->setEnabled(enabled);
    ui->groupBox_3->setEnabled(enabled);
    ui->checkBox->setEnabled(enabled);
    ui->pushButton_3->setEnabled(enabled);
}

std::function<void(bool)> MainWindow::operationControlsSwitch()
{
    return [this](bool enabled) { setOperationControlsEnabled(enabled); };
}
