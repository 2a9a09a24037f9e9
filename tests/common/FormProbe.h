#pragma once

#include "ConfigRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

// Reaching into the real window by object name, as the window tests do.

// The controls every device operation locks while it talks to the locator.
inline const char *const kOperationControls[]
    = {"pushButton", "pushButton_2", "groupBox", "groupBox_2", "groupBox_3", "checkBox", "pushButton_3"};

template <typename T>
T *formChild(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// Puts a record into the form the way a user would see it (the extended
// group switched on so that its fields are live).
inline void showRecordInWindow(const QWidget *window, const ConfigRecord &r)
{
    auto edit = [window](const char *name) { return formChild<QLineEdit>(window, name); };
    formChild<QGroupBox>(window, "groupBox_2")->setChecked(true);
    formChild<QComboBox>(window, "comboBox")->setCurrentIndex(r.txTimer - 1);
    edit("lineEdit")->setText(QString::number(r.mmsi));
    edit("lineEdit_2")->setText(r.name);
    formChild<QComboBox>(window, "comboBox_2")->setCurrentIndex(r.shipAndCargo);
    edit("lineEdit_3")->setText(r.callSign);
    edit("lineEdit_8")->setText(r.vendorId);
    formChild<QComboBox>(window, "comboBox_3")->setCurrentIndex(r.vendorMode);
    edit("lineEdit_9")->setText(QString::number(r.vendorNum));
    edit("lineEdit_4")->setText(QString::number(r.dimA));
    edit("lineEdit_5")->setText(QString::number(r.dimB));
    edit("lineEdit_6")->setText(QString::number(r.dimC));
    edit("lineEdit_7")->setText(QString::number(r.dimD));
}

// The record the form shows, read from its widgets by name.
inline ConfigRecord recordInWindow(const QWidget *window)
{
    auto text = [window](const char *name) { return formChild<QLineEdit>(window, name)->text(); };
    ConfigRecord r;
    r.txTimer = formChild<QComboBox>(window, "comboBox")->currentIndex() + 1;
    r.mmsi = text("lineEdit").toUInt();
    r.name = text("lineEdit_2");
    r.shipAndCargo = formChild<QComboBox>(window, "comboBox_2")->currentIndex();
    r.callSign = text("lineEdit_3");
    r.vendorId = text("lineEdit_8");
    r.vendorMode = formChild<QComboBox>(window, "comboBox_3")->currentText().toInt();
    r.vendorNum = text("lineEdit_9").toUInt();
    r.dimA = text("lineEdit_4").toInt();
    r.dimB = text("lineEdit_5").toInt();
    r.dimC = text("lineEdit_6").toInt();
    r.dimD = text("lineEdit_7").toInt();
    return r;
}

// Every value the form holds, to compare before and after an operation.
inline QStringList formState(const QWidget *window)
{
    QStringList state;
    for (int i = 1; i <= 15; ++i) {
        const QString name = i == 1 ? QStringLiteral("lineEdit") : QStringLiteral("lineEdit_%1").arg(i);
        state << name + QLatin1Char('=') + window->findChild<QLineEdit *>(name)->text();
    }
    for (const char *name : {"comboBox", "comboBox_2", "comboBox_3"})
        state << QLatin1String(name) + QLatin1Char('=')
                + QString::number(formChild<QComboBox>(window, name)->currentIndex());
    state << QStringLiteral("checkBox=%1").arg(formChild<QCheckBox>(window, "checkBox")->isChecked());
    return state;
}

// The width a line edit has for drawing its text, as the style lays it out:
// the contents rectangle inside the frame, less the text margins and the
// two pixels the line edit keeps clear on either side.
inline int lineEditTextRoom(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth
        = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

// What a line edit shows of its text: the text itself, or one password
// character for each of its characters.
inline QString lineEditShownText(const QLineEdit *edit, const QString &text)
{
    if (edit->echoMode() != QLineEdit::Password)
        return text;
    const QChar mask(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    return QString(text.size(), mask);
}
