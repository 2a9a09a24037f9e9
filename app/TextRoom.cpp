/*
 * Sizes line edits by the style's own measure. makeRoomFor builds the frame option the edit draws
 * with and asks the style for the full width of text, margins and cursor, then only ever raises
 * the edit's limits. widestText gives a worst-case sample string to hand to it, and alignWidths
 * evens out a group afterwards, so it reads the widths only once every edit has had its
 * makeRoomFor.
 */
#include "TextRoom.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// Pixels a line edit keeps clear left and right of its text.
constexpr int kSideMargin = 2;
} // namespace

void makeRoomFor(QLineEdit *edit, const QString &text)
{
    QString shown = text;
    // fill keeps the length, so each character of the text becomes one mask character.
    if (edit->echoMode() == QLineEdit::Password)
        shown.fill(QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit)));

    // The frame as the line edit draws it.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth
        = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;

    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins textMargins = edit->textMargins();
    const QMargins contentsMargins = edit->contentsMargins();
    const int cursor = edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, edit);
    const int inner = metrics.horizontalAdvance(shown) + 2 * kSideMargin + cursor + textMargins.left()
        + textMargins.right() + contentsMargins.left() + contentsMargins.right();
    const int width
        = edit->style()
              ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, metrics.height()), edit)
              .width();
    // Only raising: a field whose form width is already larger keeps it. Raising the maximum too
    // keeps the minimum no greater than the maximum.
    if (edit->minimumWidth() < width)
        edit->setMinimumWidth(width);
    if (edit->maximumWidth() < width)
        edit->setMaximumWidth(width);
}

QString widestText(const QLineEdit *edit, int length, bool (*allowed)(QChar))
{
    const QFontMetrics metrics = edit->fontMetrics();
    QChar widest(QLatin1Char(' '));
    // Only printable ASCII (0x20 to 0x7E) is tried. A tie keeps the earlier character, and when
    // allowed admits none, the text is spaces.
    for (ushort code = 0x20; code < 0x7F; ++code) {
        const QChar c(code);
        if (allowed(c) && metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    }
    return QString(length, widest);
}

void alignWidths(const QList<QLineEdit *> &edits)
{
    // Only minimum widths are compared; maximums are raised to match so that no minimum exceeds
    // its maximum.
    int width = 0;
    for (const QLineEdit *edit : edits)
        width = qMax(width, edit->minimumWidth());
    for (QLineEdit *edit : edits) {
        edit->setMinimumWidth(qMax(edit->minimumWidth(), width));
        edit->setMaximumWidth(qMax(edit->maximumWidth(), width));
    }
}
