// The main window's creation: the time from its constructor to its first
// show having been processed, off screen, for the first window of the run
// and for the windows after it. Prints figures; asserts nothing.

#include "BenchProgramHome.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchProgramHome home;
    std::vector<double> times;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer timer;
        timer.start();
        TfMain form({});
        form.show();
        QCoreApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("first window: %.1f ms\n", times.front());
    std::vector<double> later(times.begin() + 1, times.end());
    std::sort(later.begin(), later.end());
    std::printf("later windows: median %.1f ms, min %.1f ms, max %.1f ms (%zu runs)\n", later[later.size() / 2],
                later.front(), later.back(), later.size());
    return 0;
}
