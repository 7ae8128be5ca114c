#pragma once
// Drives a modal window from a test: create a ModalDriver with what to do with the window,
// then run the code that shows it. The action runs on the first modal widget that appears;
// any modal window still open after the time-out (by default the tests' patience) is rejected
// and the driver reports timedOut(), so a test that waits on a modal window fails instead of
// hanging.
#include "TestClock.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> action, int timeoutMs = PatienceMs) : m_action(std::move(action))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            m_poll.stop();
            m_ran = true;
            m_action(w);
        });
        m_poll.start();
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            m_poll.stop();
            while (QWidget* w = QApplication::activeModalWidget()) {
                m_timedOut = true;
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->close();
                if (QApplication::activeModalWidget() == w)
                    w->hide();
            }
        });
        m_watchdog.start(timeoutMs);
    }

    // Whether the action ran on a modal window.
    bool ran() const { return m_ran; }
    // Whether a modal window had to be closed by the time-out.
    bool timedOut() const { return m_timedOut; }

private:
    std::function<void(QWidget*)> m_action;
    QTimer m_poll;
    QTimer m_watchdog;
    bool m_ran = false;
    bool m_timedOut = false;
};
