#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace octavel::testing {

// Runs `act` on the modal widget of type Widget as soon as one is up, once. It is looked for
// every few milliseconds, since the event loops that a run or a box bring may start first.
template <typename Widget> void whenModalShows(std::function<void(Widget*)> act)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        if (auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(widget);
        }
    });
    poll->start(5);
}

} // namespace octavel::testing
