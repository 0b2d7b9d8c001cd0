// Closest-parameter queries on winding track paths of 1k, 10k and 100k vertices: the segment
// tree against the scan over every segment, side by side, with the tree's answer checked against
// the scan's on every query.
// Goals: the tree at least 50x faster than the scan at 10k vertices and 200x at 100k, and no
// heap allocation per query.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

#include "alloc_counter.h"
#include "engine/spline/vertex_path.h"

namespace {

using engine::Vector3;
using engine::VertexPath;

constexpr std::size_t kQueries = 1024;  // a power of two, cycled through by index

// A track as a designer would lay one out: unit steps, a heading that wanders smoothly and a
// gentle rise and fall, crossing itself now and then.
std::vector<Vector3> WindingTrack(int vertices, std::mt19937& rng) {
    std::normal_distribution<float> bend(0.0f, 0.02f);
    std::vector<Vector3> points;
    points.reserve(static_cast<std::size_t>(vertices));
    Vector3 at{0, 0, 0};
    float heading = 0, turnRate = 0;
    for (int i = 0; i < vertices; ++i) {
        points.push_back(at);
        turnRate = std::clamp(turnRate + bend(rng), -0.08f, 0.08f);
        heading += turnRate;
        at = at + Vector3{std::sin(heading), 0.05f * std::sin(i * 0.01f), std::cos(heading)};
    }
    return points;
}

// Mostly where runners are, within a track's width or two of the path; some anywhere.
std::vector<Vector3> RunnerPositions(const VertexPath& path, std::mt19937& rng) {
    Vector3 low = path.GetPoint(0), high = low;
    for (Vector3 p : path.Points()) {
        low = Vector3::Min(low, p);
        high = Vector3::Max(high, p);
    }
    std::uniform_int_distribution<int> vertex(0, path.NumPoints() - 1);
    std::uniform_real_distribution<float> offset(-15.0f, 15.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Vector3> queries;
    for (std::size_t i = 0; i < kQueries; ++i) {
        if (i % 4 == 3) {
            queries.push_back(low + Vector3::Scale(high - low, {unit(rng), unit(rng), unit(rng)}));
        } else {
            queries.push_back(path.GetPoint(vertex(rng)) +
                              Vector3{offset(rng), offset(rng) * 0.2f, offset(rng)});
        }
    }
    return queries;
}

struct Workload {
    std::unique_ptr<VertexPath> path;
    std::vector<Vector3> queries;
    int mismatches = 0;
};

// Built once per size, and every query is checked against the scan, bit for bit. Never freed:
// engine objects must not outlive the engine's object table at exit.
const Workload& WorkloadFor(int vertices) {
    static auto* cache = new std::map<int, Workload>();
    Workload& w = (*cache)[vertices];
    if (w.path) return w;
    std::mt19937 rng(static_cast<std::uint32_t>(vertices));
    w.path = std::make_unique<VertexPath>(WindingTrack(vertices, rng), false);
    w.queries = RunnerPositions(*w.path, rng);
    for (Vector3 q : w.queries) {
        const float indexed = w.path->GetClosestTimeOnPath(q);
        const float scanned = w.path->GetClosestTimeOnPathByScan(q);
        if (std::bit_cast<std::uint32_t>(indexed) != std::bit_cast<std::uint32_t>(scanned)) {
            ++w.mismatches;
        }
    }
    return w;
}

template <float (VertexPath::*Query)(Vector3) const>
void RunQueries(benchmark::State& state) {
    const Workload& w = WorkloadFor(static_cast<int>(state.range(0)));
    const VertexPath& path = *w.path;
    std::size_t i = 0;
    const long long before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize((path.*Query)(w.queries[i++ & (kQueries - 1)]));
    }
    const double queries = static_cast<double>(state.iterations());
    state.counters["allocs_per_query"] = static_cast<double>(AllocationCount() - before) / queries;
    state.counters["mismatches"] = w.mismatches;
}

void BM_ClosestTimeIndexed(benchmark::State& state) {
    RunQueries<&VertexPath::GetClosestTimeOnPath>(state);
}

void BM_ClosestTimeScan(benchmark::State& state) {
    RunQueries<&VertexPath::GetClosestTimeOnPathByScan>(state);
}

void BM_BuildVertexPath(benchmark::State& state) {
    std::mt19937 rng(1);
    const std::vector<Vector3> track = WindingTrack(static_cast<int>(state.range(0)), rng);
    for (auto _ : state) benchmark::DoNotOptimize(VertexPath(track, false).Length());
}

// The usual console output, then the two ways side by side for each size.
class SideBySideReporter : public benchmark::ConsoleReporter {
public:
    SideBySideReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (run.run_type != Run::RT_Iteration || slash == std::string::npos) continue;
            const double ns = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            Row& row = rows_[std::stoi(name.substr(slash + 1))];
            if (name.starts_with("BM_ClosestTimeIndexed")) row.indexed = ns;
            if (name.starts_with("BM_ClosestTimeScan")) row.scan = ns;
            if (auto it = run.counters.find("mismatches"); it != run.counters.end()) {
                row.mismatches = static_cast<int>(it->second.value);
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%10s %14s %14s %10s %8s %11s\n", "vertices", "indexed ns/q", "scan ns/q",
                    "speedup", "goal", "mismatches");
        for (const auto& [vertices, row] : rows_) {
            if (row.indexed <= 0 || row.scan <= 0) continue;
            const char* goal = vertices >= 100000 ? "200x" : (vertices >= 10000 ? "50x" : "-");
            std::printf("%10d %14.1f %14.1f %9.1fx %8s %11d\n", vertices, row.indexed, row.scan,
                        row.scan / row.indexed, goal, row.mismatches);
        }
    }

private:
    struct Row {
        double indexed = 0, scan = 0;
        int mismatches = 0;
    };
    std::map<int, Row> rows_;
};

}  // namespace

BENCHMARK(BM_ClosestTimeIndexed)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ClosestTimeScan)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BuildVertexPath)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
