// Times both layouts on a random tree of 2,000 nodes (fixed seed) without cross links, then
// with 200 and with 500 random ones, and prints the best and the median of a few runs, in
// wall-clock and in processor seconds (the second is steadier on a busy machine).
// Aim: the hierarchical layout under 1 s with 200 cross links.
#include "layouts.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace layout;

namespace {

constexpr int kNodes = 2000;
constexpr int kRuns = 3;

LayoutGraph RandomTree(int crossLinks)
{
    QRandomGenerator random(20240601);
    LayoutGraph g;
    for (int i = 0; i < kNodes; ++i)
        g.Nodes.append({900.0 + random.bounded(1500), 450.0 + random.bounded(450)});
    for (int i = 1; i < kNodes; ++i)
        g.Edges.append({random.bounded(i), i});
    for (int k = 0; k < crossLinks; ++k) {
        const int a = random.bounded(kNodes);
        int b = random.bounded(kNodes - 1);
        g.Edges.append({a, b >= a ? b + 1 : b});
    }
    return g;
}

}

int main()
{
    std::printf("%-14s %11s %10s %10s %10s\n", "layout", "cross links", "best s", "median s", "best cpu s");
    for (int crossLinks : {0, 200, 500}) {
        const LayoutGraph g = RandomTree(crossLinks);
        for (auto [style, name] : {std::pair{LayoutStyle::Hierarchical, "hierarchical"}, std::pair{LayoutStyle::Tree, "tree"}}) {
            std::vector<double> seconds, cpu;
            for (int run = 0; run < kRuns; ++run) {
                QElapsedTimer timer;
                timer.start();
                const std::clock_t started = std::clock();
                const LayoutResult r = Arrange(style, g);
                cpu.push_back(double(std::clock() - started) / CLOCKS_PER_SEC);
                seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
                if (r.TopLeft.size() != g.Nodes.size())
                    return 1;
            }
            std::sort(seconds.begin(), seconds.end());
            std::sort(cpu.begin(), cpu.end());
            std::printf("%-14s %11d %10.3f %10.3f %10.3f\n", name, crossLinks, seconds.front(), seconds[seconds.size() / 2], cpu.front());
            std::fflush(stdout);
        }
    }
    return 0;
}
