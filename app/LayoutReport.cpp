#include "LayoutReport.h"

#include <QEvent>
#include <QLayout>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

const char kVariable[] = "LOCATOR_WRITER_LAYOUT_REPORT";

void writeLine(QTextStream &out, const QWidget &widget)
{
    const QPoint topLeft = widget.mapToGlobal(QPoint(0, 0));
    out << widget.objectName() << ' ' << topLeft.x() << ' ' << topLeft.y() << ' ' << widget.width() << ' '
        << widget.height() << '\n';
}

// A text change asks for new layouts through posted events, the innermost
// widget's first, which may not all have been handled yet (they have not on
// Windows after a language switch): lay out every widget now, each after
// the widgets inside it, so the report never tells the old geometry.
void layOutNow(QWidget &window)
{
    const QList<QWidget *> widgets = window.findChildren<QWidget *>(); // parents before children
    for (auto widget = widgets.crbegin(); widget != widgets.crend(); ++widget) {
        if ((*widget)->layout())
            (*widget)->layout()->activate();
    }
    if (window.layout())
        window.layout()->activate();
}

void writeReport(QWidget &window, const QString &fileName)
{
    if (!window.isVisible())
        return;
    layOutNow(window);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) // "\n" on Windows too, for the test scripts
        return;
    QTextStream out(&file);
    writeLine(out, window);
    for (const QWidget *child : window.findChildren<QWidget *>()) {
        if (!child->objectName().isEmpty() && child->isVisibleTo(&window))
            writeLine(out, *child);
    }
    out.flush();
    file.commit();
}

// Rewrites the report once the events that change the geometry have been
// handled: a burst of them (show, move, resize, new title) gives one report.
class LayoutReporter : public QObject
{
public:
    LayoutReporter(QWidget &window, const QString &fileName)
        : QObject(&window)
        , m_window(window)
        , m_fileName(fileName)
    {
        m_pending.setSingleShot(true);
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, [this] { writeReport(m_window, m_fileName); });
        window.installEventFilter(this);
        m_pending.start(); // for a window shown already
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize
            || type == QEvent::WindowTitleChange || type == QEvent::LayoutRequest)
            m_pending.start();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &m_window;
    const QString m_fileName;
    QTimer m_pending;
};

} // namespace

bool reportLayoutWhenAsked(QWidget &window)
{
    const QString fileName = qEnvironmentVariable(kVariable);
    if (fileName.isEmpty())
        return false;
    new LayoutReporter(window, fileName);
    return true;
}
