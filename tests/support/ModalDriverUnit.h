#pragma once
// Drives a modal window from a test: the step runs once a visible window of
// class T is the active modal window (polled every 10 ms, given up after
// the timeout). Schedule it before the call that opens the window:
//
//     WhenModal<TFormLpu>([](TFormLpu* form) { ...; form->ActionOkExecute(); });
//     QVERIFY(frame.SelectFromDirectory());
//
// A step that leaves the window open again (a dialog that re-opens after a
// refused OK) schedules the next step before it closes the window.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

template <class T>
void WhenModal(std::function<void(T*)> step, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, step, timeoutMs] {
        T* w = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool ready = w && w->isVisible();
        if (!ready && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (ready)
            step(w);
    });
    timer->start();
}
