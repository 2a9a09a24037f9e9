/*
 * Lets the user pick the production ledger (the default file, another SQLite file, or a shared
 * PostgreSQL URL) and a station name, and shows the next MMSI that ledger would offer. check()
 * opens the chosen ledger through the LedgerThread the caller passed in, reads its range and next
 * free MMSI, and either shows that number or the open failure. It runs once as soon as the
 * dialog's loop starts, on the Check button and on OK, and OK closes the dialog only when it
 * succeeds. After a successful check the ledger is left open on that thread for the caller, and
 * choice() reads the widgets back into a ProductionLedgerChoice.
 */
#include "ProductionDialog.h"

#include "DefaultLedger.h"
#include "LedgerThread.h"
#include "ProductionTexts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

ProductionDialog::ProductionDialog(const ProductionLedgerChoice &choice, LedgerThread &ledger,
                                   quint8 language, QWidget *parent)
    : QDialog(parent)
    , m_ledger(ledger)
    , m_language(language)
{
    const ProductionTexts::DialogCaptions c = ProductionTexts::dialogCaptions(language);
    setWindowTitle(c.title);
    setObjectName(QStringLiteral("productionDialog"));

    auto *intro = new QLabel(c.intro);
    intro->setWordWrap(true);
    // The default option shows the default ledger path in the platform's separators; only the text
    // differs, the path itself is resolved again when the ledger opens.
    m_default = new QRadioButton(c.defaultLedger.arg(QDir::toNativeSeparators(defaultLedgerPath())));
    m_default->setObjectName(QStringLiteral("defaultLedgerButton"));
    m_file = new QRadioButton(c.otherFile);
    m_file->setObjectName(QStringLiteral("fileLedgerButton"));
    // Shown with native separators; choice() converts the edited text back with
    // fromNativeSeparators.
    m_fileEdit = new QLineEdit(QDir::toNativeSeparators(choice.file));
    m_fileEdit->setObjectName(QStringLiteral("ledgerFileEdit"));
    auto *browseButton = new QPushButton(c.browse);
    m_shared = new QRadioButton(c.sharedLedger);
    m_shared->setObjectName(QStringLiteral("sharedLedgerButton"));
    m_urlEdit = new QLineEdit(choice.url);
    m_urlEdit->setObjectName(QStringLiteral("ledgerUrlEdit"));
    m_urlEdit->setPlaceholderText(c.sharedHint);
    m_stationEdit = new QLineEdit(choice.station);
    m_stationEdit->setObjectName(QStringLiteral("stationEdit"));
    // The placeholder matches what stationName() uses when the field is left blank.
    m_stationEdit->setPlaceholderText(QSysInfo::machineHostName());
    m_nextFreeLabel = new QLabel(QStringLiteral("-"));
    m_nextFreeLabel->setObjectName(QStringLiteral("nextFreeLabel"));
    auto *checkButton = new QPushButton(c.check);
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("ledgerProblemLabel"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00020"));
    // Hidden until a check fails, and hidden again by the next successful one.
    m_problem->hide();

    // The three radio buttons share one parent, so checking one unchecks the others and exactly
    // one stays selected.
    switch (choice.kind) {
    case ProductionLedgerChoice::Kind::Default: m_default->setChecked(true); break;
    case ProductionLedgerChoice::Kind::File: m_file->setChecked(true); break;
    case ProductionLedgerChoice::Kind::Shared: m_shared->setChecked(true); break;
    }

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileEdit, 1);
    fileRow->addWidget(browseButton);
    auto *nextRow = new QHBoxLayout;
    nextRow->addWidget(m_nextFreeLabel, 1);
    nextRow->addWidget(checkButton);
    auto *form = new QFormLayout;
    form->addRow(c.station, m_stationEdit);
    form->addRow(c.nextFree, nextRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(c.ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(c.cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_default);
    layout->addWidget(m_file);
    layout->addLayout(fileRow);
    layout->addWidget(m_shared);
    layout->addWidget(m_urlEdit);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    connect(browseButton, &QPushButton::clicked, this, &ProductionDialog::browse);
    connect(checkButton, &QPushButton::clicked, this, &ProductionDialog::check);
    // Typing in a path or a URL selects its option, so choice() reports the kind whose field was
    // edited last.
    connect(m_fileEdit, &QLineEdit::textEdited, this, [this] { m_file->setChecked(true); });
    connect(m_urlEdit, &QLineEdit::textEdited, this, [this] { m_shared->setChecked(true); });
    // The button box's accepted signal goes to the overridden accept(), so OK runs check() before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &ProductionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProductionDialog::reject);
    setMinimumWidth(480);
    // What the ledger holds now, as soon as the dialog is on screen.
    QTimer::singleShot(0, this, &ProductionDialog::check);
}

ProductionLedgerChoice ProductionDialog::choice() const
{
    ProductionLedgerChoice choice;
    // File is tested before Shared; with neither checked the choice is the default ledger.
    choice.kind = m_file->isChecked() ? ProductionLedgerChoice::Kind::File
        : m_shared->isChecked()       ? ProductionLedgerChoice::Kind::Shared
                                      : ProductionLedgerChoice::Kind::Default;
    // Whitespace is trimmed from all three fields, so a blank entry reaches location() and
    // stationName() as empty.
    choice.file = QDir::fromNativeSeparators(m_fileEdit->text().trimmed());
    choice.url = m_urlEdit->text().trimmed();
    choice.station = m_stationEdit->text().trimmed();
    return choice;
}

void ProductionDialog::browse()
{
    // A save dialog lets the user name a ledger file that does not exist yet, and
    // DontConfirmOverwrite skips the overwrite prompt because picking an existing ledger is the
    // usual case.
    const QString file = QFileDialog::getSaveFileName(this, m_file->text(), m_fileEdit->text(),
                                                      QStringLiteral("SQLite (*.sqlite *.db);;* (*)"),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    // A cancelled file dialog returns an empty name and leaves the edit and the selected option as
    // they were.
    if (file.isEmpty())
        return;
    m_fileEdit->setText(QDir::toNativeSeparators(file));
    m_file->setChecked(true);
}

bool ProductionDialog::check()
{
    const ProductionTexts::DialogCaptions c = ProductionTexts::dialogCaptions(m_language);
    // Uses the current widget state, not the choice the dialog opened with, so editing the fields
    // and pressing Check tries the new location.
    LedgerResult result = openChosenLedger(m_ledger, choice());
    bool ranged = false;
    if (result.ok()) {
        result = m_ledger.call([&](Ledger &ledger) {
            quint32 first = 0, last = 0;
            // range() only reports whether the ledger has a range; nextToOffer writes straight
            // into m_nextFree, which nextFree() hands to the caller after OK.
            const LedgerResult known = ledger.range(&first, &last, &ranged);
            return known.ok() ? ledger.nextToOffer(&m_nextFree) : known;
        });
    }
    if (!result.ok()) {
        // A ledger that failed is closed, so the next check or Write opens it afresh.
        m_ledger.close();
        m_nextFreeLabel->setText(QStringLiteral("-"));
        m_problem->setText(c.cannotOpen.arg(result.message));
        m_problem->show();
        return false;
    }
    m_problem->hide();
    // With m_nextFree at -1 the label tells a ledger whose range is set but used up (rangeUsedUp)
    // from one with no range yet (noneYet).
    m_nextFreeLabel->setText(m_nextFree >= 0 ? QString::number(m_nextFree)
                                 : ranged    ? c.rangeUsedUp
                                             : c.noneYet);
    return true;
}

void ProductionDialog::accept()
{
    // When the check fails the dialog stays open with the reason shown.
    if (check())
        QDialog::accept();
}
