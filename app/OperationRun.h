#pragma once

#include "LanguageTexts.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressBar;
class QTimer;
class QWidget;
class Serial;

// One modal box of an operation's outcome: about-style, one OK button,
// parented to the window.
void showMessage(QWidget *window, const LanguageTexts::MessageText &message);

// Sets the bar's value without the immediate repaint of
// QProgressBar::setValue: the bar is painted with the window's next paint,
// so a slot does not paint before it sends (or joins what the window still
// owes to a run that has just ended).
void setProgressLater(QProgressBar &bar, int value);

// One device operation of the window, from the moment it locks the controls
// to the moment it unlocks them. It owns the operation's serial channel and
// keeps the window alive and in one piece while the channel waits inside a
// nested event loop:
//  - a close of the window during the run is held back: the running wait is
//    cut short, no further request is sent and no further box is shown, and
//    the window closes once the run has finished;
//  - so is the application's quit event (the last window closed elsewhere,
//    a session ending), which is posted again at the end;
//  - a direct QCoreApplication::quit() cannot be held back; the run notices
//    it when it starts and after each request and each box (the only times
//    events are delivered), and ends without sending or showing more.
// The window's paints are held back while the run works towards a request
// or a box, and let go while the channel waits on an idle line (the quiet
// period after a reply) and while a box is open: the controls locked, the
// progress and the controls unlocked by the previous run are painted then,
// in one go, and no paint delays a request, a reply or a box. A paint held
// for 100 ms (the run waits on something else) is let go all the same.
class OperationRun : public QObject
{
    Q_OBJECT
public:
    using ControlsSwitch = std::function<void(bool enabled)>;

    // Locks the controls (setControlsEnabled(false)) and creates the channel.
    OperationRun(QWidget *window, ControlsSwitch setControlsEnabled);
    ~OperationRun() override; // finish(), unless done already

    OperationRun(const OperationRun &) = delete;
    OperationRun &operator=(const OperationRun &) = delete;

    // queryDevice over the run's channel, 3 attempts: the reply whose first
    // byte is expectedPrefix, or "FALSE". The first request that is answered
    // fixes the port: later requests of the run go to that port only, so
    // that data never reaches a unit other than the one that accepted the
    // password. Once the run has stopped, "FALSE" without sending anything.
    QString query(const QString &command, const QString &expectedPrefix);

    // Shows the box unless the run has stopped; returns when it is closed.
    void report(const LanguageTexts::MessageText &message);

    // The window is closing or the application ending: the operation sends
    // nothing more, shows nothing more and leaves the form alone. A plain
    // question: it delivers no events.
    bool isStopped() const;

    // Releases the channel (no port stays open), unlocks the controls and
    // carries out a close or quit that was held back. Idempotent.
    void finish();

    // Releases the channel before the run ends (Read fills the form after).
    void releaseChannel();

    // The port the run's first answer came from; empty before that.
    QString locatorPort() const { return m_locatorPort; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Lets a quit that is pending arrive: delivers a posted quit event to the
    // filter and asks whether QCoreApplication::quit() has been called, which
    // takes a short nested event loop. Called where events may have come.
    void noticeQuit();
    void stop();
    void cutWaitShort();
    void letWindowPaint();
    static bool applicationQuitting();

    QPointer<QWidget> m_window;
    ControlsSwitch m_setControlsEnabled;
    std::unique_ptr<Serial> m_channel;
    QString m_locatorPort;             // where the run's first answer came from
    QTimer *m_cutter = nullptr;        // keeps any further wait of the channel short once stopped
    QTimer *m_paintDeadline = nullptr; // lets a held paint go when no channel wait does
    bool m_closeHeld = false;
    bool m_quitHeld = false;
    bool m_quitting = false;
    bool m_reporting = false;
    bool m_finished = false;
    bool m_holdPaints = false;   // the window's update requests are held back
    bool m_paintPending = false; // one was held back and is still owed
};
