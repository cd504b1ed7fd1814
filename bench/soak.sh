#!/usr/bin/env bash
# The long soak with faults: the soak test of the slow suite over a synthetic site of
# 200,000 pages (or the number given) behind the fault-injecting server of the tests
# (2 % 500, 1 % reset, 1 % stall past the read time-out, 0.5 % cut-short bodies). Prints
# the answers per fault, the velmora process's resident memory every second, and fails
# when a record differs from what the server did or a resume after kill -9 does not
# converge to the same records.
#   bench/soak.sh [pages] [build folder]   (defaults: 200000, build/default)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
pages=${1:-200000}
build=${2:-$here/build/default}

cmake --build "$build" --target velmora project_slow_tests
VELMORA_SOAK_PAGES=$pages "$build/tests/project_slow_tests" --gtest_filter='CliSoak.*'
