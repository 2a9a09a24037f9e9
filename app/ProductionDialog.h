#pragma once

#include "ProductionLedgerChoice.h"

#include <QDialog>

class LedgerThread;
class QLabel;
class QLineEdit;
class QRadioButton;

// Shown when production mode is switched on: which ledger the line writes
// to (this PC's, another file, or one shared by several PCs), under which
// station name, and the next free MMSI there. OK opens the ledger; a ledger
// that cannot be opened keeps the dialog open with the reason.
class ProductionDialog : public QDialog
{
    Q_OBJECT
public:
    ProductionDialog(const ProductionLedgerChoice &choice, LedgerThread &ledger, quint8 language,
                     QWidget *parent = nullptr);

    ProductionLedgerChoice choice() const;
    // After OK: the MMSI to offer next (-1: nothing given yet, or none left).
    qint64 nextFree() const { return m_nextFree; }

    void accept() override;

private:
    // Opens the chosen ledger and shows its next free MMSI; false with the
    // reason shown when it cannot be opened.
    bool check();
    void browse();

    LedgerThread &m_ledger;
    quint8 m_language;
    QRadioButton *m_default;
    QRadioButton *m_file;
    QRadioButton *m_shared;
    QLineEdit *m_fileEdit;
    QLineEdit *m_urlEdit;
    QLineEdit *m_stationEdit;
    QLabel *m_nextFreeLabel;
    QLabel *m_problem;
    qint64 m_nextFree = -1;
};
