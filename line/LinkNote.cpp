/*
 * Maps each LinkFault of a result to one sentence that names the port and what the locator did,
 * and to an empty string for None. Open problems and field differences are spelled out in the
 * text.
 */
#include "LinkNote.h"

#include "WireSizes.h"

#include <QStringList>

QString linkNote(const LinkResult &r)
{
    switch (r.fault) {
    case LinkFault::None: return QString();
    case LinkFault::NoPorts: return QStringLiteral("no serial port found");
    case LinkFault::NoLocator: return QStringLiteral("no locator answered on %1").arg(r.port);
    case LinkFault::PortUnusable:
        // openProblemsReport() turns the unopened ports and their reasons into text.
        return QStringLiteral("port %1 cannot be opened: %2").arg(r.port, openProblemsReport(r.problems));
    case LinkFault::WrongPassword:
        return QStringLiteral("the locator on %1 refused the password").arg(r.port);
    case LinkFault::WrongOldPassword:
        return QStringLiteral("the locator on %1 refused the old password").arg(r.port);
    case LinkFault::PasswordUnclear:
        return QStringLiteral("the locator on %1 answered with status %2").arg(r.port, r.status);
    case LinkFault::NoReadAnswer:
        return QStringLiteral("the locator on %1 did not answer the read request").arg(r.port);
    case LinkFault::ShortRecord:
        return QStringLiteral("the locator on %1 sent an incomplete record (%2 of %3 bytes)")
            .arg(r.port)
            .arg(r.replyBytes)
            .arg(WireSize::kReadReply);
    case LinkFault::NotConfirmed:
        return QStringLiteral("the locator on %1 did not confirm the frame; it may or may not hold it")
            .arg(r.port);
    case LinkFault::ReadBackFailed: {
        // This recurses on a copy whose fault is replaced by readBackFault, so the inner sentence
        // names the same port and the step that failed. For example, NoReadAnswer gives "sent and
        // confirmed, but not read back: the locator on COM3 did not answer the read request".
        LinkResult inner = r;
        inner.fault = r.readBackFault;
        return QStringLiteral("sent and confirmed, but not read back: ") + linkNote(inner);
    }
    case LinkFault::Mismatch: {
        QStringList parts;
        for (const FieldDifference &d : r.differences) {
            // A field whose text differs shows the value got before the one wanted. A field whose
            // text reads the same but whose bytes differ is marked "in other bytes".
            parts << (d.wanted != d.got ? QStringLiteral("%1 \"%2\" instead of \"%3\"")
                                              .arg(fieldKey(d.field), d.got, d.wanted)
                                        : QStringLiteral("%1 in other bytes").arg(fieldKey(d.field)));
        }
        if (r.otherBitsDiffer)
            parts << QStringLiteral("changed bits outside every field");
        // Parts are joined with commas: two differing fields and stray bits give three parts.
        return QStringLiteral("the locator on %1 holds %2 after the write")
            .arg(r.port, parts.join(QStringLiteral(", ")));
    }
    }
    // Reached only for a value outside the enumeration.
    return QString();
}
