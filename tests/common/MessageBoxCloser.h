#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

struct ShownBox
{
    QString title;
    QString text;
};

// Closes every modal message box the way a user would: each time one is on
// screen it records its title and text, runs atBox (the state of the window
// while the box is open), and presses its button.
class MessageBoxCloser : public QObject
{
    Q_OBJECT
public:
    explicit MessageBoxCloser(std::function<void()> atBox = {})
        : m_atBox(std::move(atBox))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxCloser::check);
        m_timer.start();
    }

    QList<ShownBox> boxes;

private:
    void check()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes.append({box->windowTitle(), box->text()});
        if (m_atBox)
            m_atBox();
        if (box->isVisible() && !box->buttons().isEmpty())
            box->buttons().first()->click();
    }

    QTimer m_timer;
    std::function<void()> m_atBox;
};
