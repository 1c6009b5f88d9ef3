// The results side of the benchmarks against SQLite: what both engines must agree on, the CPU
// time of the benchmark thread, the two timing loops (one timed call, or a warm-up pass and
// timed passes) and the summary table that docs/performance.md quotes. Owned by the
// benchmarks; nothing in the product includes it.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace korban::bench {

// What both engines must agree on for one operation, so that a fast wrong answer shows.
struct Checksum {
    std::uint64_t rows = 0;
    std::int64_t codes = 0;
    std::int64_t cents = 0;
    std::uint64_t textBytes = 0;
    void add(std::int64_t code, double amount = 0, std::size_t textSize = 0) {
        ++rows;
        codes += code;
        cents += std::llround(amount * 100.0);
        textBytes += textSize;
    }
    bool operator==(const Checksum&) const = default;
};

enum class Engine { Korban, Sqlite };

// CPU time of this thread so far, split into user and kernel (system call) time. Waiting for a
// core on a shared machine does not inflate it, which makes its ratios the steadiest figure.
struct CpuTimes {
    double user = 0;
    double kernel = 0;
    static CpuTimes now() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return {seconds(u.ru_utime), seconds(u.ru_stime)};
    }
    double secondsSince(const CpuTimes& before) const { return user - before.user + kernel - before.kernel; }
    double kernelShareSince(const CpuTimes& before) const {
        const double all = secondsSince(before);
        return all > 0 ? (kernel - before.kernel) / all : 0;
    }
};

// One engine's figures for one operation, per unit (record, row, seek, table...).
struct Measure {
    double ns = -1;
    double cpuNs = -1;
    double kernelShare = -1;
};

// Both engines' figures for one operation (index: Engine).
struct Figure {
    std::string unit;
    Measure measure[2];
    Checksum sum[2];
    bool checked = false;  // a reading operation: both engines' checksums must agree
    bool complete() const { return measure[0].ns >= 0 && measure[1].ns >= 0; }
};

class Report {
public:
    static Report& get() {
        static Report report;
        return report;
    }

    void record(const std::string& op, const std::string& unit, Engine engine, const Measure& m,
                const Checksum& sum = {}, bool checked = false) {
        if (!figures_.count(op)) order_.push_back(op);
        Figure& f = figures_[op];
        f.unit = unit;
        f.measure[static_cast<int>(engine)] = m;
        f.sum[static_cast<int>(engine)] = sum;
        f.checked = f.checked || checked;
    }

    // An empty figure for an operation that did not run.
    const Figure& figure(const std::string& op) const {
        static const Figure none;
        auto it = figures_.find(op);
        return it == figures_.end() ? none : it->second;
    }

    // The summary table (with `kernelShares`, two more columns: the kernel's share of each
    // engine's CPU time), then whether the engines agreed on each reading operation.
    void print(std::uint64_t rows, bool kernelShares) const {
        std::printf("\nSummary: %llu sale lines; wall time per unit; ratio = SQLite / KORBAN (>1: KORBAN faster)\n\n",
                    static_cast<unsigned long long>(rows));
        std::printf("| Operation | Unit | KORBAN | SQLite | Ratio | Ratio of CPU times |%s\n",
                    kernelShares ? " KORBAN CPU in kernel | SQLite CPU in kernel |" : "");
        std::printf("|---|---|---:|---:|---:|---:|%s\n", kernelShares ? "---:|---:|" : "");
        for (const std::string& op : order_) {
            const Figure& f = figure(op);
            const Measure& k = f.measure[0];
            const Measure& s = f.measure[1];
            std::printf("| %s | %s | %s | %s | %s | %s |", op.c_str(), f.unit.c_str(), time(k.ns).c_str(),
                        time(s.ns).c_str(), ratio(k.ns, s.ns).c_str(), ratio(k.cpuNs, s.cpuNs).c_str());
            if (kernelShares) std::printf(" %s | %s |", share(k.kernelShare).c_str(), share(s.kernelShare).c_str());
            std::printf("\n");
        }
        for (const std::string& op : order_) {
            const Figure& f = figure(op);
            if (!f.checked || !f.complete()) continue;
            if (f.sum[0] == f.sum[1])
                std::printf("\n%s: both engines agree (%llu rows)", op.c_str(), static_cast<unsigned long long>(f.sum[0].rows));
            else
                std::printf("\nWARNING: %s: the engines disagree (KORBAN %llu rows, SQLite %llu rows)", op.c_str(),
                            static_cast<unsigned long long>(f.sum[0].rows), static_cast<unsigned long long>(f.sum[1].rows));
        }
        std::printf("\n");
    }

private:
    static std::string time(double ns) {
        char buf[32];
        if (ns < 0) return "-";
        if (ns >= 1e9) std::snprintf(buf, sizeof buf, "%.2f s", ns / 1e9);
        else if (ns >= 1e6) std::snprintf(buf, sizeof buf, "%.1f ms", ns / 1e6);
        else if (ns >= 10000) std::snprintf(buf, sizeof buf, "%.1f µs", ns / 1000.0);
        else std::snprintf(buf, sizeof buf, "%.0f ns", ns);
        return buf;
    }
    static std::string ratio(double korban, double sqlite) {
        if (korban <= 0 || sqlite <= 0) return "-";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", sqlite / korban);
        return buf;
    }
    static std::string share(double share) {
        if (share < 0) return "-";
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.0f%%", share * 100.0);
        return buf;
    }

    std::vector<std::string> order_;
    std::map<std::string, Figure> figures_;
};

// An operation that changes the files (appends, reindex, pack): one timed call of `body` per
// iteration, which returns the seconds its work took; the time per unit is recorded.
template <typename Body>
void timeOnce(benchmark::State& state, const std::string& op, const std::string& unit, Engine engine, double units,
              Body body) {
    for (auto _ : state) {
        const CpuTimes cpu = CpuTimes::now();
        double seconds = 0;
        try {
            seconds = body();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        const CpuTimes after = CpuTimes::now();
        state.SetIterationTime(seconds);
        const Measure m{seconds * 1e9 / units, after.secondsSince(cpu) * 1e9 / units, after.kernelShareSince(cpu)};
        state.counters["ns_per_" + unit] = m.ns;
        state.counters["kernel_share"] = m.kernelShare;
        Report::get().record(op, unit, engine, m);
    }
}

// A reading operation: one warm-up pass (it also builds the table on first use and fills the
// page cache), then the timed passes; `body` returns its checksum, which both engines' must
// match.
template <typename Body>
void timePasses(benchmark::State& state, const std::string& op, const std::string& unit, Engine engine,
                double unitsPerPass, Body body) {
    using Clock = std::chrono::steady_clock;
    double total = 0;
    Checksum sum;
    CpuTimes cpu;
    try {
        sum = body();
        cpu = CpuTimes::now();
        for (auto _ : state) {
            const auto start = Clock::now();
            sum = body();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(seconds);
            total += seconds;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const CpuTimes after = CpuTimes::now();
    const double units = unitsPerPass * static_cast<double>(state.iterations());
    const Measure m{total * 1e9 / units, after.secondsSince(cpu) * 1e9 / units, after.kernelShareSince(cpu)};
    state.counters["ns_per_" + unit] = m.ns;
    state.counters["rows"] = static_cast<double>(sum.rows);
    state.counters["kernel_share"] = m.kernelShare;
    Report::get().record(op, unit, engine, m, sum, true);
}

}  // namespace korban::bench
