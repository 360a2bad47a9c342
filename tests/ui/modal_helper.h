#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace octavel::testing {

// Long enough for any machine, however slow; a dialog not up by then never comes.
constexpr int kModalDeadlineMilliseconds = 30000;

// Runs `act` on the modal widget of type Widget as soon as one is up, once. It is looked for
// every few milliseconds, since the event loops that a run or a box bring may start first.
// Should none come in time, the test fails, and whatever modal widget is up instead is closed,
// so that a fault fails the test instead of hanging it.
template <typename Widget> void whenModalShows(std::function<void(Widget*)> act)
{
    auto* poll = new QTimer(qApp);
    const QDeadlineTimer deadline(kModalDeadlineMilliseconds);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* widget = qobject_cast<Widget*>(modal)) {
            poll->stop();
            poll->deleteLater();
            act(widget);
        } else if (deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
            QTest::qFail("the awaited modal widget never showed", __FILE__, __LINE__);
            if (modal) {
                modal->close();
            }
        }
    });
    poll->start(5);
}

} // namespace octavel::testing
