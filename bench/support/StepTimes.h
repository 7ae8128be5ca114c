#pragma once
// The times a benchmark takes of one kind of step, in ms: as the clock on the wall saw them and as
// the processor spent them on this thread, which other work on a shared machine lengthens less.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct StepTimes {
    using Clock = std::chrono::steady_clock;
    std::vector<double> wall, cpu;
    struct Start {
        Clock::time_point wall = Clock::now();
        double cpu = ThreadCpuSeconds();
    };
    void add(const Start& start)
    {
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start.wall).count());
        cpu.push_back((ThreadCpuSeconds() - start.cpu) * 1000);
    }
};

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double Worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}
