#pragma once

#include "LanguageTexts.h"

#include <QString>

// The texts of production mode on the ledger, in both languages: the
// ledger dialog's captions and the boxes of a Write in production mode. A
// language is the window's flag: 0 selects Chinese, any other value English.
namespace ProductionTexts {

struct DialogCaptions
{
    QString title;
    QString intro;
    QString defaultLedger; // %1: the file
    QString otherFile;
    QString browse;
    QString sharedLedger;
    QString sharedHint;
    QString station;
    QString nextFree;
    QString noneYet; // a ledger that has given no MMSI yet
    QString rangeUsedUp;
    QString check;
    QString cannotOpen; // %1: why
    QString ok;
    QString cancel;
};

DialogCaptions dialogCaptions(quint8 language);

// Where and when an MMSI was given, for the boxes.
struct GivenAt
{
    QString time; // local date and time
    QString station;
    QString port;
};

LanguageTexts::MessageText ledgerUnavailable(const QString &why, quint8 language);
LanguageTexts::MessageText mmsiTaken(qint64 mmsi, const GivenAt &given, qint64 nextFree, quint8 language);
LanguageTexts::MessageText outsideRange(qint64 mmsi, qint64 first, qint64 last, quint8 language);
LanguageTexts::MessageText alreadyProgrammed(qint64 mmsi, const GivenAt &given, quint8 language);
LanguageTexts::MessageText interruptedWriteVerified(qint64 mmsi, quint8 language);
LanguageTexts::MessageText notConfirmed(qint64 mmsi, quint8 language);
LanguageTexts::MessageText notVerified(qint64 mmsi, quint8 language);
LanguageTexts::MessageText readBackDifferent(qint64 mmsi, const QString &fields, quint8 language);
LanguageTexts::MessageText notRecorded(qint64 mmsi, const QString &why, quint8 language);

} // namespace ProductionTexts
