#!/usr/bin/env bash
# ZUQ benchmarks against GNU dc, bc -l and minimal C++ line calculators (the floors).
# Usage: bench/run.sh   (from any folder; builds build/ in Release when needed)
# Targets:
#   batch        zuq no slower than the C floor (zuq/floor <= 1), within 1.3x the fast floor
#   mixed batch  zuq within 1.3x the fast floor with libm
#   start-up     zuq no slower than dc   (zuq/dc <= 1), within 1.03x /bin/true in pairs
#   long line    at most 8 ns per token, start-up removed; a million tokens within 10% of that
# Sizes can be changed through the environment: BATCH_LINES, START_RUNS, LONG_TERMS, LONG_REPEAT,
# MILLION_TERMS.
# NO_HYPERFINE=1 uses the plain bash timer even when hyperfine is installed; NO_BUILD=1 measures
# the binaries already in build/ as they are; NO_PIN=1 lets the programs run on any CPU.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

BATCH_LINES=${BATCH_LINES:-200000}
START_RUNS=${START_RUNS:-500}
LONG_TERMS=${LONG_TERMS:-25000}   # "1 2 + 3 + ... N +": 2N-1 tokens, never more than 2 on the stack
LONG_REPEAT=${LONG_REPEAT:-20}
MILLION_TERMS=${MILLION_TERMS:-500000}   # the same line with about a million tokens

COMPILE_BENCH=yes
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }
calc() { awk "BEGIN { printf \"%.${2:-2}f\", $1 }"; }   # calc EXPR [DECIMALS]
use_hyperfine() { have hyperfine && [[ -z ${NO_HYPERFINE:-} ]]; }

build() {
  local opts=(-DCMAKE_BUILD_TYPE=Release)
  [[ -f build/CMakeCache.txt ]] || opts+=(-DZUQ_BUILD_TESTS=OFF)
  cmake -S . -B build "${opts[@]}" >/dev/null
  cmake --build build -j"$(nproc)" --target zuq floor_calc fast_floor fast_floor_libm >/dev/null
  # Optional: a compile_bench that does not build is left out of the figures.
  cmake --build build -j"$(nproc)" --target compile_bench >/dev/null 2>&1 || COMPILE_BENCH=no
  cmake --build build -j"$(nproc)" --target op_bench >/dev/null 2>&1 || OP_BENCH=no
}

environment() {
  echo "== Environment =="
  echo "  CPU      $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "  cores    $CORES"
  echo "  kernel   $(uname -sr)"
  echo "  pinned   $PINNED"
  echo "  dc       $(have dc && dc --version | sed -n 1p || echo 'not installed')"
  echo "  bc       $(have bc && bc --version | sed -n 1p || echo 'not installed')"
  if use_hyperfine; then
    echo "  timer    $(hyperfine --version) (median of the runs)"
  else
    echo "  timer    bash loop with date +%s%N (mean of the runs)"
  fi
  echo
}

# seconds RUNS WARMUP COMMAND: seconds per run of COMMAND (a shell text, its output discarded).
# Commands without redirections run without a shell under hyperfine, so start-up is not blurred.
seconds() {
  local runs=$1 warmup=$2 cmd=$3 json=$TMP/hf.json
  if use_hyperfine; then
    local shell=()
    [[ $cmd == *[\<\>\|]* ]] || shell=(-N)
    # Its warnings (outliers, short commands) would clutter the table: shown only when it fails.
    hyperfine "${shell[@]}" --style none --runs "$runs" --warmup "$warmup" \
      --export-json "$json" "$cmd" >"$TMP/hf.log" 2>&1 || { cat "$TMP/hf.log" >&2; return 1; }
    grep -m1 '"median"' "$json" | sed 's/.*: *//; s/,.*//'
  else
    local i t0 t1
    for ((i = 0; i < warmup; i++)); do eval "$cmd" >/dev/null; done
    t0=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do eval "$cmd" >/dev/null; done
    t1=$(date +%s%N)
    calc "($t1 - $t0) / 1e9 / $runs" 9
  fi
}

# Commands run in pairs, back to back. On a shared machine the speed drifts and differs from core
# to core; a comparison of two separate medians moves with that, the median of comparisons taken
# pair by pair much less. Every other pair runs B first: a process that follows a large one runs
# faster here (the pages the other gave back), which in a fixed order favours the second command.
# pairs RUNS A B: one line per pair, the seconds of A and of B.
pairs() {
  local runs=$1 a=$2 b=$3 i t0 t1 t2
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      t0=$EPOCHREALTIME; eval "$a" >/dev/null; t1=$EPOCHREALTIME; eval "$b" >/dev/null; t2=$EPOCHREALTIME
    else
      t0=$EPOCHREALTIME; eval "$b" >/dev/null; t1=$EPOCHREALTIME; eval "$a" >/dev/null; t2=$EPOCHREALTIME
    fi
    echo "$i $t0 $t1 $t2"
  done | awk '$1 % 2 == 0 { print $3 - $2, $4 - $3; next } { print $4 - $3, $3 - $2 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# paired_difference RUNS A B: the median of (A - B); the shell's own cost is in both and cancels.
paired_difference() { pairs "$@" | awk '{ print $1 - $2 }' | median; }
# paired_ratio RUNS A B: the median of (A / B), for commands long enough that the shell's cost
# does not count.
paired_ratio() { pairs "$@" | awk '{ print $1 / $2 }' | median; }

# row NAME VALUE UNIT [NOTE]
row() { printf '  %-30s %10s %-10s %s\n' "$1" "$2" "$3" "${4:-}" | sed 's/ *$//'; }
head_row() { printf '  %-30s %10s\n' "$1" "$2"; }

# check_results INPUT REFERENCE NAME TOLERANCE: zuq's X after each line of INPUT (HP prompts) against
# the lines of REFERENCE, NAME's results, within TOLERANCE as a relative squared difference: the
# figures mean nothing unless both did the same work.
check_results() {
  local input=$1 reference=$2 name=$3 tolerance=$4 out=$TMP/zuq-results.out bad
  $BIN/zuq <"$input" | sed -n 's/^ZUQ\\HP: \(..*\)$/\1/p' >"$out" ||
    { echo "bench: zuq failed on $(basename "$input")" >&2; exit 1; }
  bad=$(paste "$reference" "$out" |
    awk -v t="$tolerance" '{ d = $1 - $2; if (NF != 2 || d * d > t * $1 * $1) bad++ } END { print bad + 0 }')
  if [[ $bad -eq 0 && $(wc -l <"$out") -eq $BATCH_LINES ]]; then
    echo "  check: zuq's $BATCH_LINES results equal $name's to six digits"
  else
    echo "  WARNING: zuq's results differ from $name's on $bad lines"
  fi
}

# (a) Many short lines on standard input, "a b + c d + /" each.
batch() {
  echo "== Batch: $BATCH_LINES lines \"a b + c d + /\" on stdin =="
  # Small random integers (1..99, so c+d is never 0), fixed seed.
  awk -v n="$BATCH_LINES" 'BEGIN { srand(42); for (i = 0; i < n; i++)
    printf "%d %d + %d %d + /\n", 1 + int(rand() * 99), 1 + int(rand() * 99),
                                  1 + int(rand() * 99), 1 + int(rand() * 99) }' >"$TMP/floor.txt"
  # zuq keeps its stack from line to line; the HP 4-level stack (HPSTACK) never overflows.
  { echo HPSTACK; cat "$TMP/floor.txt"; } >"$TMP/zuq.txt"
  awk '{ printf "6k %s %s + %s %s + / p\n", $1, $2, $4, $5 }' "$TMP/floor.txt" >"$TMP/dc.txt"
  awk '{ printf "(%s+%s)/(%s+%s)\n", $1, $2, $4, $5 }' "$TMP/floor.txt" >"$TMP/bc.txt"

  # The same results as the floor to six digits, or the figures mean nothing. (zuq rounds ties
  # away from zero and writes three exponent digits, as the Microsoft C runtime does.)
  $BIN/floor_calc <"$TMP/floor.txt" >"$TMP/floor.out"
  check_results "$TMP/zuq.txt" "$TMP/floor.out" floor_calc 1e-10

  local zuq floor fast dc="" bc=""
  zuq=$(seconds 5 1 "$BIN/zuq <$TMP/zuq.txt >/dev/null")
  floor=$(seconds 5 1 "$BIN/floor_calc <$TMP/floor.txt >/dev/null")
  fast=$(seconds 5 1 "$BIN/fast_floor <$TMP/floor.txt >/dev/null")
  have dc && dc=$(seconds 5 1 "$BIN/dc <$TMP/dc.txt >/dev/null")
  have bc && bc=$(seconds 5 1 "$BIN/bc -l <$TMP/bc.txt >/dev/null")

  head_row "program" "time"
  row "zuq" "$(calc "$zuq * 1e6 / $BATCH_LINES" 3)" "us/line"
  row "floor_calc" "$(calc "$floor * 1e6 / $BATCH_LINES" 3)" "us/line"
  row "fast_floor" "$(calc "$fast * 1e6 / $BATCH_LINES" 3)" "us/line"
  if [[ -n $dc ]]; then row "dc" "$(calc "$dc * 1e6 / $BATCH_LINES" 3)" "us/line"; else row "dc" "-" "" "not installed"; fi
  if [[ -n $bc ]]; then row "bc -l" "$(calc "$bc * 1e6 / $BATCH_LINES" 3)" "us/line"; else row "bc -l" "-" "" "not installed"; fi
  row "zuq/floor" "$(calc "$zuq / $floor")" "x" "target <= 1"
  row "zuq/floor, run in pairs" "$(calc "$(paired_ratio 10 "$BIN/zuq <$TMP/zuq.txt" "$BIN/floor_calc <$TMP/floor.txt")")" "x" "median of 10 pairs"
  row "zuq/fast floor" "$(calc "$zuq / $fast")" "x" "target <= 1.3"
  row "zuq/fast floor, run in pairs" "$(calc "$(paired_ratio 10 "$BIN/zuq <$TMP/zuq.txt" "$BIN/fast_floor <$TMP/floor.txt")")" "x" "median of 10 pairs"
  [[ -n $bc ]] && row "bc/zuq" "$(calc "$bc / $zuq")" "x" "zuq is this many times faster than bc"
  [[ -n $dc ]] && row "dc/zuq" "$(calc "$dc / $zuq")" "x" "zuq is this many times faster than dc"
  echo
}

# (b) Many short lines that call the x87's functions: SIN, LN, SQRT, Y^X and DUP, one per line.
mixed_batch() {
  echo "== Mixed batch: $BATCH_LINES lines of SIN, LN, SQRT, Y^X, DUP on stdin =="
  # Numbers with two or three decimals, away from the functions' edges (no LN of 0), fixed seed.
  awk -v n="$BATCH_LINES" 'BEGIN { srand(7); for (i = 0; i < n; i++) { k = int(rand() * 5)
    if (k == 0) printf "%.3f SIN\n", 10 * rand()
    else if (k == 1) printf "%.3f LN\n", 0.5 + 100 * rand()
    else if (k == 2) printf "%.3f SQRT\n", 100 * rand()
    else if (k == 3) printf "%.2f %.2f Y^X\n", 0.5 + 9.5 * rand(), 4 * rand()
    else printf "%.2f DUP * %.2f +\n", 10 * rand(), 10 * rand() } }' >"$TMP/mixed.txt"
  { echo HPSTACK; cat "$TMP/mixed.txt"; } >"$TMP/zuq-mixed.txt"

  # zuq computes in 80 bits, the C library in 64: the six digits may differ by one in the last.
  $BIN/fast_floor_libm <"$TMP/mixed.txt" >"$TMP/mixed.out"
  check_results "$TMP/zuq-mixed.txt" "$TMP/mixed.out" fast_floor_libm 4e-10

  local zuq fast
  zuq=$(seconds 5 1 "$BIN/zuq <$TMP/zuq-mixed.txt >/dev/null")
  fast=$(seconds 5 1 "$BIN/fast_floor_libm <$TMP/mixed.txt >/dev/null")
  head_row "program" "time"
  row "zuq" "$(calc "$zuq * 1e6 / $BATCH_LINES" 3)" "us/line"
  row "fast_floor_libm" "$(calc "$fast * 1e6 / $BATCH_LINES" 3)" "us/line"
  row "zuq/fast floor" "$(calc "$zuq / $fast")" "x" "target <= 1.3"
  row "zuq/fast floor, run in pairs" "$(calc "$(paired_ratio 10 "$BIN/zuq <$TMP/zuq-mixed.txt" "$BIN/fast_floor_libm <$TMP/mixed.txt")")" "x" "median of 10 pairs"
  echo
}

# (c) One expression on the command line: process start to exit.
startup() {
  echo "== Start-up: one expression on the command line, $START_RUNS runs each =="
  local zuq tru dc=""
  zuq=$(seconds "$START_RUNS" 20 "$BIN/zuq '4 5 + 6 7 + /'")
  tru=$(seconds "$START_RUNS" 20 "$BIN/true")
  have dc && dc=$(seconds "$START_RUNS" 20 "$BIN/dc -e '4 5 + 6 7 + / p'")
  head_row "program" "time"
  row "zuq '4 5 + 6 7 + /'" "$(calc "$zuq * 1e3" 3)" "ms/start"
  row "/bin/true" "$(calc "$tru * 1e3" 3)" "ms/start"
  if [[ -n $dc ]]; then row "dc -e '4 5 + 6 7 + / p'" "$(calc "$dc * 1e3" 3)" "ms/start"; else row "dc" "-" "" "not installed"; fi
  row "zuq/true" "$(calc "$zuq / $tru")" "x"
  row "zuq/true, run in pairs" "$(calc "$(paired_ratio "$START_RUNS" "$BIN/zuq '4 5 + 6 7 + /'" "$BIN/true")" 3)" "x" \
    "target <= 1.03 (median of $START_RUNS pairs)"
  if [[ -n $dc ]]; then
    row "zuq/dc" "$(calc "$zuq / $dc")" "x" "target <= 1"
    local diff
    diff=$(paired_difference "$START_RUNS" "$BIN/zuq '4 5 + 6 7 + /'" "$BIN/dc -e '4 5 + 6 7 + / p'")
    row "zuq - dc, run in pairs" "$(calc "$diff * 1e6" 1)" "us" "median of $START_RUNS pairs; below 0: zuq is faster"
  fi
  echo
}

# (d) One line of about 50,000 tokens on stdin: the compiler's and the code's cost per token.
long_line() {
  local i tokens=$((2 * LONG_TERMS - 1))
  echo "== Long line: \"1 2 + 3 + ... $LONG_TERMS +\", $tokens tokens on stdin =="
  awk -v n="$LONG_TERMS" 'BEGIN { printf "1"; for (i = 2; i <= n; i++) printf " %d +", i; print "" }' \
    >"$TMP/long.txt"
  echo 1 >"$TMP/short.txt"
  for ((i = 0; i < LONG_REPEAT; i++)); do printf 'CLST '; cat "$TMP/long.txt"; done >"$TMP/repeat.txt"
  local million=$((2 * MILLION_TERMS - 1))
  awk -v n="$MILLION_TERMS" 'BEGIN { printf "1"; for (i = 2; i <= n; i++) printf " %d +", i; print "" }' \
    >"$TMP/million.txt"

  local got want
  got=$($BIN/zuq <"$TMP/long.txt" | sed -n 's/^ZUQ: \(..*\)$/\1/p' | tail -1)
  want=$(awk -v n="$LONG_TERMS" 'BEGIN { printf "%G", n * (n + 1) / 2 }')
  # zuq writes three exponent digits and rounds ties away from zero (3.12513E+008): compare as
  # numbers to six digits.
  if awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; exit !(a != "" && d * d <= 1e-10 * b * b) }'; then
    echo "  check: result $got"
  else
    echo "  WARNING: result $got, expected $want"
  fi

  local long short rep once steady huge
  long=$(seconds 100 5 "$BIN/zuq <$TMP/long.txt >/dev/null")
  short=$(seconds 200 10 "$BIN/zuq <$TMP/short.txt >/dev/null")
  rep=$(seconds 10 1 "$BIN/zuq <$TMP/repeat.txt >/dev/null")
  once=$(calc "$(paired_difference 200 "$BIN/zuq <$TMP/long.txt" "$BIN/zuq <$TMP/short.txt") * 1e9 / $tokens")
  steady=$(calc "$(paired_difference 20 "$BIN/zuq <$TMP/repeat.txt" "$BIN/zuq <$TMP/long.txt") * 1e9 / ($LONG_REPEAT - 1) / ($tokens + 1)")
  huge=$(calc "$(paired_difference 20 "$BIN/zuq <$TMP/million.txt" "$BIN/zuq <$TMP/short.txt") * 1e9 / $million")
  head_row "measure" "value"
  row "process, the long line" "$(calc "$long * 1e3" 3)" "ms"
  row "process, the line \"1\"" "$(calc "$short * 1e3" 3)" "ms" "start-up through stdin"
  row "long line, start-up removed" "$once" "ns/token" "target <= 8 (median of 200 pairs long/short)"
  row "$million tokens, start-up removed" "$huge" "ns/token" "median of 20 pairs"
  row "  over the long line" "$(calc "$huge / $once")" "x" "target <= 1.1 (linear in tokens)"
  row "process, $LONG_REPEAT long lines" "$(calc "$rep * 1e3" 3)" "ms"
  row "each further long line" "$steady" "ns/token" "compile+run once the code buffer has grown"
  if [[ $COMPILE_BENCH == yes && -x build/compile_bench ]]; then
    echo "  in-process (build/compile_bench, best of 50):"
    echo "    $(build/compile_bench "$LONG_TERMS")"
  fi
  echo
}

[[ -n ${NO_BUILD:-} ]] || build
# (e) Operations inside a compiled line next to the same instructions in a C++ loop.
operations() {
  [[ ${OP_BENCH:-yes} == yes && -x build/op_bench ]] || return 0
  echo "== Operations: ns per operation in a line of 2000, compiled vs a C++ loop; target ratio <= 1.5 =="
  build/op_bench | sed 's/^/  /'
  echo
}

# Every program is timed from a copy made now, the peers too: here a program file that has not
# run for a while starts up to 120 us slower than a fresh copy of it (how its pages sit in the
# page cache), which would count against it once per run.
BIN=$TMP/bin
mkdir -p "$BIN"
cp build/zuq build/floor_calc build/fast_floor build/fast_floor_libm "$(type -P true)" "$BIN"/
for peer in dc bc; do have "$peer" && cp "$(type -P "$peer")" "$BIN"/; done

# Every program runs on one CPU, the last this script may use, after the build: a process that
# the scheduler moves between CPUs mid-run (or starts on a busy one) pays for it, and the more so
# the longer it runs, which blurs the long line's figures most. NO_PIN=1 leaves it to the scheduler.
CORES=$(nproc)
PINNED=no
if [[ -z ${NO_PIN:-} ]] && have taskset; then
  cpu=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')
  taskset -pc "$cpu" $$ >/dev/null && PINNED="CPU $cpu"
fi

environment
batch
mixed_batch
startup
long_line
operations
