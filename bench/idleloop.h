#ifndef IDLELOOP_H
#define IDLELOOP_H

// Clocks and the wait for an idle event loop, as the benchmarks time a
// window.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <ctime>
#include <functional>

inline qint64 nanoseconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Times by the clock: the window fills a view on a second thread, which the
// user waits for as much as for this one. Other busy processes would be
// timed too, so the figures want a quiet machine.
class Stopwatch
{
public:
    explicit Stopwatch(clockid_t clock = CLOCK_MONOTONIC) : clock(clock), start(nanoseconds(clock)) {}
    double seconds() const { return (nanoseconds(clock) - start) / 1e9; }

private:
    clockid_t clock;
    qint64 start;
};

// Counts the events the application delivers. A pass of the event loop
// that delivered none handled nothing, however long the machine kept it.
class EventCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
};

// Runs the event loop until one second passes in which no event handling
// took 3 ms or more. Returns the time until that quiet second began, or -1
// when the loop did not become quiet within the limit.
inline double secondsUntilIdle(double limit)
{
    EventCounter events;
    QCoreApplication::instance()->installEventFilter(&events);
    QElapsedTimer clock;
    clock.start();
    qint64 quietSince = 0;
    double result = -1;
    for (;;) {
        events.count = 0;
        const qint64 before = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
        QApplication::processEvents();
        const qint64 busy = nanoseconds(CLOCK_THREAD_CPUTIME_ID) - before;
        const qint64 now = clock.nsecsElapsed();
        if (busy >= 3000000 && events.count > 0)
            quietSince = now;
        if (now - quietSince >= 1000000000) {
            result = quietSince / 1e9;
            break;
        }
        if (now > limit * 1e9)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&events);
    return result;
}

// A step that ends with the event loop idle: the call in this thread's
// time, then the wait by the clock.
inline double untilIdle(const std::function<void()> &step, double limit)
{
    Stopwatch timer;
    step();
    const double call = timer.seconds();
    const double idle = secondsUntilIdle(limit);
    return idle < 0 ? -1 : call + idle;
}

#endif // IDLELOOP_H
