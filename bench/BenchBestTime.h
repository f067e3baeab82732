#pragma once

// The best wall time of a few runs of some work, in seconds.

#include <QElapsedTimer>

#include <algorithm>

template <class Work>
double BestSecondsOf(int runs, Work work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}
