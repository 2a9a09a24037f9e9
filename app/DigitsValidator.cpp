#include "DigitsValidator.h"

DigitsValidator::DigitsValidator(int top, QObject *parent)
    : QIntValidator(0, top, parent)
{ }

QValidator::State DigitsValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    for (const QChar c : input) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
    }
    // More digits than the top has: leading zeros included, so a password
    // field never holds a seventh digit that would be dropped when sent.
    if (input.size() > QString::number(top()).size())
        return Invalid;
    bool ok = false;
    const qlonglong value = input.toLongLong(&ok);
    if (!ok || value > top())
        return Invalid;
    return Acceptable;
}
