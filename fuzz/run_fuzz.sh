#!/usr/bin/env bash
# Builds one libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it for a given time.
#   fuzz/run_fuzz.sh <target> <seconds> [build folder] [extra libFuzzer options...]
# e.g. fuzz/run_fuzz.sh docreader 600
# The corpus grows in <build folder>/fuzz-corpus/<target>, seeded from fuzz/seeds/<target>;
# crashing inputs are written to <build folder>/fuzz-artifacts/<target>/.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 <target> <seconds> [build folder] [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${3:-$source_dir/build/fuzz}
shift $(( $# >= 3 ? 3 : 2 ))

# The "fuzz" preset: clang, the libraries instrumented for coverage, ASan and UBSan.
if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$source_dir" && cmake --preset fuzz -B "$build" >/dev/null)
fi
cmake --build "$build" --target "${target}_fuzz" -j2

corpus=$build/fuzz-corpus/$target
artifacts=$build/fuzz-artifacts/$target
mkdir -p "$corpus" "$artifacts"
seeds=()
[ -d "$source_dir/fuzz/seeds/$target" ] && seeds+=("$source_dir/fuzz/seeds/$target")
dict=()
[ -f "$source_dir/fuzz/$target.dict" ] && dict+=("-dict=$source_dir/fuzz/$target.dict")

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "${dict[@]}" "$@" "$corpus" "${seeds[@]}"
