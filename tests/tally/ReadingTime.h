#pragma once
// Processor time for the tests of reading Tally's texts: the reading thread's own time, which
// whatever else the machine runs does not stretch, and a robust comparison of two readings.

#include <QtGlobal>

#include <functional>

#include <time.h>

namespace readingtime {

// The processor time this thread has spent, in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Pair {
    qint64 first = -1, second = -1;   // ns for `times` readings each; -1 when a reading failed
    int times = 0;
};

// Both readings are run until they stop getting faster (a checked build's allocator maps fresh
// memory for a while); then each is run as many times as the first takes 20 ms for, and the
// best of three such runs counts. A reading returns false when its result is wrong.
inline Pair compare(const std::function<bool()> &first, const std::function<bool()> &second)
{
    auto run = [](const std::function<bool()> &reading, int times) {
        const qint64 start = threadCpuNs();
        for (int i = 0; i < times; ++i) {
            if (!reading()) { return qint64(-1); }
        }
        return threadCpuNs() - start;
    };
    Pair out;
    qint64 firstOnce = run(first, 1);
    const qint64 secondOnce = run(second, 1);
    if (firstOnce < 0 || secondOnce < 0) { return out; }
    qint64 last = firstOnce + secondOnce;
    for (int round = 0; round < 10; ++round) {
        firstOnce = run(first, 1);
        const qint64 secondNow = run(second, 1);
        if (firstOnce < 0 || secondNow < 0) { return out; }
        const qint64 now = firstOnce + secondNow;
        if (now > last * 9 / 10) { break; }
        last = now;
    }
    out.times = int(qBound(qint64(1), 20000000 / qMax(qint64(1), firstOnce), qint64(1000)));
    for (int i = 0; i < 3; ++i) {
        const qint64 a = run(first, out.times), b = run(second, out.times);
        if (a < 0 || b < 0) { return Pair(); }
        out.first = out.first < 0 ? a : qMin(out.first, a);
        out.second = out.second < 0 ? b : qMin(out.second, b);
    }
    return out;
}

} // namespace readingtime
