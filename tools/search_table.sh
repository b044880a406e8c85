#!/usr/bin/env bash
# Prints the search table of the search benchmark: each peer, the bound and
# the project's three forms by text size, and the cells over each goal, the
# worst of three runs on one CPU.
#
#   tools/search_table.sh [build-dir] [more arguments for the benchmark]
#
# The build needs -DTESK_BUILD_BENCH=ON. BENCH_CPU picks the CPU (default: the
# one least busy over two seconds), BENCH_RUNS the runs (default 3). Further
# arguments go to the benchmark, e.g. --cells='^(64|2048)/' or --times.
set -u

build=${1:-build}
[ $# -gt 0 ] && shift
program="$build/bench/bench_quickstrings"
if [ ! -x "$program" ]; then
    echo "no $program (configure with -DTESK_BUILD_BENCH=ON and build it)" >&2
    exit 2
fi

# Each CPU's busy share over two seconds, from /proc/stat.
busy_shares() {
    local before after
    before=$(grep '^cpu[0-9]' /proc/stat)
    sleep 2
    after=$(grep '^cpu[0-9]' /proc/stat)
    paste <(echo "$before") <(echo "$after") | awk '{
        n = (NF - 2) / 2; idle0 = $5 + $6; idle1 = $(n + 6) + $(n + 7); t0 = 0; t1 = 0
        for (i = 2; i <= n + 1; ++i) { t0 += $i; t1 += $(i + n + 1) }
        d = t1 - t0; printf "%s %.0f\n", substr($1, 4), (d > 0 ? 100 * (1 - (idle1 - idle0) / d) : 0) }'
}
shares=$(busy_shares)
cpu=${BENCH_CPU:-$(echo "$shares" | sort -k2 -n | head -1 | cut -d' ' -f1)}
echo "Search table on CPU $cpu, $(date -u '+%Y-%m-%d %H:%M UTC'); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Busy per CPU over two seconds: $(echo "$shares" | awk '{ printf "%s:%s%% ", $1, $2 }')"
taskset -c "$cpu" "$program" --benchmark_filter='^$' --tables=search --runs="${BENCH_RUNS:-3}" "$@" 2>/dev/null |
    sed -n '/^Search table/,$p'
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
