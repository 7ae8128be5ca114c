#pragma once
// The timing loop of the benchmarks: the best wall time of several runs, which a busy machine
// inflates least.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// The best of runs runs of body, in milliseconds; prepare runs before each, untimed.
inline double BestMs(int runs, const std::function<void()>& prepare, const std::function<void()>& body)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        body();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}
