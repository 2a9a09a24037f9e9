/*
 * Moves values between the form's widgets and a ConfigRecord: numeric line edits are parsed by
 * decimalValue and stored through the field catalogue's setter, combo boxes give their indices,
 * and text fields are copied as they are.
 */
#include "FormRecord.h"

#include "ui_mainwindow.h"

#include "FieldCatalogue.h"

namespace {

void setNumber(ConfigRecord &record, RecordField field, const QString &text)
{
    setFieldValue(record, field, decimalValue(text));
}

} // namespace

qint64 decimalValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Empty, non-numeric or too-large text fails the parse, so "", "12a" and an overflowing number
    // all become 0.
    return ok ? value : 0;
}

ConfigRecord recordFromForm(const Ui::MainWindow &ui)
{
    ConfigRecord record;
    // With no current entry the index is -1, which gives 0; the third entry, index 2, gives 3.
    record.txTimer = ui.comboBox->currentIndex() + 1;
    setNumber(record, RecordField::Mmsi, ui.lineEdit->text());
    record.name = ui.lineEdit_2->text();
    record.shipAndCargo = ui.comboBox_2->currentIndex();
    setNumber(record, RecordField::DimA, ui.lineEdit_4->text());
    setNumber(record, RecordField::DimB, ui.lineEdit_5->text());
    setNumber(record, RecordField::DimC, ui.lineEdit_6->text());
    setNumber(record, RecordField::DimD, ui.lineEdit_7->text());
    setNumber(record, RecordField::VendorMode, ui.comboBox_3->currentText());
    setNumber(record, RecordField::VendorNum, ui.lineEdit_9->text());
    record.vendorId = ui.lineEdit_8->text();
    record.callSign = ui.lineEdit_3->text();
    return record;
}

void showRecordInForm(Ui::MainWindow &ui, const ConfigRecord &record)
{
    // An interval or type outside the lists leaves the box without a current entry.
    ui.comboBox->setCurrentIndex(record.txTimer - 1);
    ui.lineEdit->setText(QString::number(record.mmsi));
    // The name is set after the MMSI, so if production mode copies the MMSI into the name, the
    // record's own name still ends up in the field.
    ui.lineEdit_2->setText(record.name);
    ui.comboBox_2->setCurrentIndex(record.shipAndCargo);
    ui.lineEdit_4->setText(QString::number(record.dimA));
    ui.lineEdit_5->setText(QString::number(record.dimB));
    ui.lineEdit_6->setText(QString::number(record.dimC));
    ui.lineEdit_7->setText(QString::number(record.dimD));
    ui.comboBox_3->setCurrentIndex(record.vendorMode);
    ui.lineEdit_9->setText(QString::number(record.vendorNum));
    ui.lineEdit_8->setText(record.vendorId);
    ui.lineEdit_3->setText(record.callSign);
}
