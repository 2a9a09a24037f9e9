#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "DigitsValidator.h"
#include "FormResources.h"
#include "LanguageTexts.h"
#include "TextRoom.h"

#include <QDebug>
#include <QRegExp>
#include <QRegExpValidator>

namespace {

// A field's text as a number; empty or unparsable text counts as 0.
int decimalValue(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QRegExpValidator *patternValidator(const QString &pattern, QObject *parent)
{
    return new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), parent);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    initFormResources();  // the window icon comes from the compiled-in logo
    ui->setupUi(this);
    installValidators();
    makeRoomForTexts();

    // Ship and cargo type: the item's index is its value.
    for (int type = 0; type <= 255; ++type)
        ui->comboBox_2->addItem(QString::number(type));

    currentLanguage = LanguageTexts::English;
    setLanguage(LanguageTexts::English);
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::makeRoomForTexts()
{
    // The widest text each short field is there to show, in whatever font the
    // system gives: the largest serial number, six password digits.
    makeRoomFor(ui->lineEdit_9, QStringLiteral("1048575"));
    for (QLineEdit *password : {ui->lineEdit_12, ui->lineEdit_13, ui->lineEdit_14, ui->lineEdit_15})
        makeRoomFor(password, QStringLiteral("000000"));
}

void MainWindow::installValidators()
{
    ui->lineEdit->setValidator(new DigitsValidator(999999999, this));   // MMSI
    ui->lineEdit_4->setValidator(new DigitsValidator(511, this));       // A
    ui->lineEdit_5->setValidator(new DigitsValidator(511, this));       // B
    ui->lineEdit_6->setValidator(new DigitsValidator(63, this));        // C
    ui->lineEdit_7->setValidator(new DigitsValidator(63, this));        // D
    ui->lineEdit_9->setValidator(new DigitsValidator(1048575, this));   // unit serial number, 20 bits
    ui->lineEdit_15->setValidator(new DigitsValidator(999999, this));   // read/write password
    ui->lineEdit_12->setValidator(new DigitsValidator(999999, this));   // old password
    ui->lineEdit_13->setValidator(new DigitsValidator(999999, this));   // new password
    ui->lineEdit_14->setValidator(new DigitsValidator(999999, this));   // new password again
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
    if (ui->pushButton_3->text() == LanguageTexts::captions(LanguageTexts::Chinese).languageButton) {
        qDebug() << "set 1";
        setLanguage(LanguageTexts::English);
    } else {
        qDebug() << "set 0";
        setLanguage(LanguageTexts::Chinese);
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

void MainWindow::on_checkBox_clicked(bool)
{
}

void MainWindow::on_checkBox_clicked()
{
}

void MainWindow::on_lineEdit_4_textChanged(const QString &)
{
    updateShipLength();
}

void MainWindow::on_lineEdit_5_textChanged(const QString &)
{
    updateShipLength();
}

void MainWindow::on_lineEdit_6_textChanged(const QString &)
{
    updateShipWidth();
}

void MainWindow::on_lineEdit_7_textChanged(const QString &)
{
    updateShipWidth();
}

void MainWindow::updateShipLength()
{
    const int length = decimalValue(ui->lineEdit_4->text()) + decimalValue(ui->lineEdit_5->text());
    ui->lineEdit_10->setText(QString::number(length));
}

void MainWindow::updateShipWidth()
{
    const int width = decimalValue(ui->lineEdit_6->text()) + decimalValue(ui->lineEdit_7->text());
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
