#pragma once

#include "ProductionLedgerChoice.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class LedgerThread;
struct ConfigRecord;

namespace Ui {
class MainWindow;
}

// The tool's one window: the form, its input rules, the language switch, the
// rules that tie fields together, and the device operations behind the
// buttons (in MainWindowOperations.cpp). Slots named on_<object>_<signal> are
// connected to the form's widgets by name.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The ledger production mode uses, given on the command line: it takes
    // the place of the one remembered, for this run only.
    void useLedger(const ProductionLedgerChoice &choice);

private slots:
    // Device operations (MainWindowOperations.cpp).
    void on_pushButton_clicked();   // Read
    void on_pushButton_2_clicked(); // Write
    void on_pushButton_5_clicked(); // clear password
    void on_pushButton_4_clicked(); // set password

    // Field rules.
    void on_checkBox_stateChanged(int arg1);
    // Empty on purpose: stateChanged does the work; both stay in the window's
    // slot table, connected by name to the box's clicked signal.
    void on_checkBox_clicked(bool checked);
    void on_checkBox_clicked();
    void on_lineEdit_textChanged(const QString &arg1);
    void on_lineEdit_4_textChanged(const QString &arg1);
    void on_lineEdit_5_textChanged(const QString &arg1);
    void on_lineEdit_6_textChanged(const QString &arg1);
    void on_lineEdit_7_textChanged(const QString &arg1);

    // Language.
    void on_pushButton_3_clicked();
    void setLanguage(unsigned char language);

private:
    void installValidators();
    void makeRoomForTexts();
    void updateShipLength();
    void updateShipWidth();
    // Locks or unlocks the controls that could start another action while a
    // device operation talks to the locator: Read, Write, the three groups,
    // production mode and the language button, in that order.
    void setOperationControlsEnabled(bool enabled);
    // setOperationControlsEnabled as the switch an operation's run holds.
    std::function<void(bool)> operationControlsSwitch();

    // Production mode on the ledger (MainWindowProduction.cpp): the dialog
    // that chooses the ledger when the mode is switched on (false when it is
    // cancelled), and a Write that reserves its MMSI first and records what
    // became of the unit.
    bool chooseProductionLedger();
    void writeOnLedger(const ConfigRecord &record, quint8 language);

    quint8 currentLanguage = 1; // 0 = Chinese, anything else = English
    Ui::MainWindow *ui;
    ProductionLedgerChoice m_ledgerChoice;
    bool m_ledgerGiven = false; // on the command line: not remembered
    std::unique_ptr<LedgerThread> m_ledger;
};
