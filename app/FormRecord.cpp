#include "FormRecord.h"

#include "ui_mainwindow.h"

#include <limits>

namespace {

qint64 decimalValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// A value the record field cannot hold saturates to a value out of every
// admitted range, never wraps into one.
template <typename Field>
Field saturated(qint64 value)
{
    if (value > qint64(std::numeric_limits<Field>::max()))
        return std::numeric_limits<Field>::max();
    if (value < qint64(std::numeric_limits<Field>::min()))
        return std::numeric_limits<Field>::is_signed ? std::numeric_limits<Field>::min()
                                                     : std::numeric_limits<Field>::max();
    return Field(value);
}

template <typename Field>
Field fieldValue(const QString &text)
{
    return saturated<Field>(decimalValue(text));
}

} // namespace

ConfigRecord recordFromForm(const Ui::MainWindow &ui)
{
    ConfigRecord record;
    record.txTimer = ui.comboBox->currentIndex() + 1;
    record.mmsi = fieldValue<quint32>(ui.lineEdit->text());
    record.name = ui.lineEdit_2->text();
    record.shipAndCargo = ui.comboBox_2->currentIndex();
    record.dimA = fieldValue<int>(ui.lineEdit_4->text());
    record.dimB = fieldValue<int>(ui.lineEdit_5->text());
    record.dimC = fieldValue<int>(ui.lineEdit_6->text());
    record.dimD = fieldValue<int>(ui.lineEdit_7->text());
    record.vendorMode = fieldValue<int>(ui.comboBox_3->currentText());
    record.vendorNum = fieldValue<quint32>(ui.lineEdit_9->text());
    record.vendorId = ui.lineEdit_8->text();
    record.callSign = ui.lineEdit_3->text();
    return record;
}

void showRecordInForm(Ui::MainWindow &ui, const ConfigRecord &record)
{
    // An interval or type outside the lists leaves the box without a current entry.
    ui.comboBox->setCurrentIndex(record.txTimer - 1);
    ui.lineEdit->setText(QString::number(record.mmsi));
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
