#pragma once

#include <QList>
#include <QString>

class QLineEdit;

// Widens a line edit where needed so that text, as the field shows it (a
// password as its mask characters), fits in full in the field's own font.
// Fonts grow with larger text settings and on scaled displays; the form's
// widths are the least a field gets, never a reason to cut its text off.
// A fixed-width field stays fixed, at the larger width.
void makeRoomFor(QLineEdit *edit, const QString &text);

// The widest text of length characters that allowed admits, in the edit's
// font: the longest a free-text field may have to show.
QString widestText(const QLineEdit *edit, int length, bool (*allowed)(QChar));

// Gives every edit the width of the widest of them, so that fields the form
// draws as one column stay one width.
void alignWidths(const QList<QLineEdit *> &edits);
