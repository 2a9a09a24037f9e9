#pragma once

#include <QIntValidator>

// An integer validator for fields that take a whole number from 0 up to a
// top value. Unlike a plain QIntValidator it refuses a number above the top
// outright ("512" for a top of 511) instead of keeping it as intermediate
// text, refuses more digits than the top has even when they are leading
// zeros ("0000001" for a top of 999999), and refuses anything but the digits
// 0-9 (no sign, no group separator of the locale). With a bottom of 0 every prefix of an admitted
// number is itself admitted, so nothing valid becomes impossible to type.
class DigitsValidator : public QIntValidator
{
    Q_OBJECT

public:
    DigitsValidator(int top, QObject *parent);

    State validate(QString &input, int &pos) const override;
};
