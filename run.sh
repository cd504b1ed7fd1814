#!/usr/bin/env bash
# Entry point for people and CI:
#   ./run.sh demo    scan the bundled example site and save its offline copy
#   ./run.sh test    install what is missing, build, run every test
#   ./run.sh gui     open the desktop window
set -euo pipefail
cd "$(dirname "$0")"

cmd=${1:-}
case "$cmd" in
  test)
    scripts/install-deps
    cmake --preset default -DVELMORA_WERROR=ON >/dev/null
    cmake --build --preset default
    ctest --preset default
    ;;
  demo)
    echo "run.sh demo: the headless scan is not available yet in this build." >&2
    exit 2
    ;;
  gui)
    echo "run.sh gui: the desktop window is not available yet in this build." >&2
    exit 2
    ;;
  *)
    echo "usage: ./run.sh demo | test | gui" >&2
    exit 2
    ;;
esac
