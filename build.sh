#!/usr/bin/env bash
# Build helper for KelmoTools.
#   ./build.sh run    installs what is missing, builds and starts KelmoTools
#   ./build.sh test   installs what is missing, builds and runs every test
#   ./build.sh sanitize  the same tests built with AddressSanitizer and
#                        UndefinedBehaviorSanitizer, in build-sanitize/
#   ./build.sh tsan   the threaded tests built with ThreadSanitizer (clang 16),
#                     in build-tsan/
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libosmesa6-dev
  libjpeg62-turbo-dev libcups2-dev
  fonts-dejavu-core fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth socat xdotool ccache libfaketime
  qt6-translations-l10n
  python3-numpy
  python3-scipy
  poppler-utils
  cups-daemon cups-client
  acl
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# The compiler cache keys on paths below this folder, so clones and
# worktrees of the project share it.
export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

# No debug information: it doubles the build's time and size and nobody
# steps through a test run; configure a build folder of your own with
# -DCMAKE_BUILD_TYPE=Debug for that.
build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}

# Each test suite is one CTest entry (one process); the benchmarks and fuzz
# targets run briefly under the labels bench and fuzz, and the exhaustive
# sweeps carry the label sweep, so that `ctest -LE 'bench|fuzz|sweep'` in a
# build folder is the quick loop. This runs them all.
run_tests() {
  local dir="$1" timeout="${2:-300}"
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
  chmod 700 "$XDG_RUNTIME_DIR"
  cd "$dir"
  ctest --output-on-failure --parallel "$(nproc)" --timeout "$timeout"
}

case "${1:-}" in
  run)
    install_missing
    build build
    exec ./build/app/entry/KelmoTools "${@:2}"
    ;;
  test)
    install_missing
    build build
    run_tests build
    ;;
  sanitize)
    # clang's sanitizers see more than GCC's (a use after return, every
    # float-to-int overflow), and with them the fuzz targets are libFuzzer
    # binaries. A build folder configured with another compiler starts anew.
    PACKAGES+=(clang-16 libclang-rt-16-dev)
    install_missing
    if [ -f build-sanitize/CMakeCache.txt ] \
        && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-16$' build-sanitize/CMakeCache.txt; then
      rm -rf build-sanitize/CMakeCache.txt build-sanitize/CMakeFiles
    fi
    build build-sanitize -DKELMO_SANITIZE=ON -DKELMO_BUILD_BENCH=OFF \
      -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:detect_stack_use_after_return=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    # Instrumented code runs several times slower.
    run_tests build-sanitize 1200
    ;;
  tsan)
    PACKAGES+=(clang-16)
    install_missing
    TSAN_TESTS=(test_data test_device test_devicesetup test_recording test_mainwindow test_views)
    CC=clang-16 CXX=clang++-16 cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMO_TSAN=ON -DKELMO_BUILD_BENCH=OFF
    cmake --build build-tsan --parallel "$(nproc)" --target "${TSAN_TESTS[@]}" test_tools
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/device/tsan.supp}"
    export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The sanitizer's runtime stops when a test starts a process through
    # QProcess (the built program, kelmo-devsim, a print server): those tests
    # are left out by name, the rest of each suite runs.
    declare -A TSAN_SKIP=(
      [test_mainwindow]='-OneCopyWindow.*:OneRunningCopy.*:ReportSheets.APrintTheQueueRefuses*:ReportSheets.AStoppedQueue*'
      [test_tools]='-Devsim.*:DevsimArchiveRoad.*:DevsimCurveRoad.*:Devices/DevsimRoadTest.*'
    )
    for t in "${TSAN_TESTS[@]}" test_tools; do
      "build-tsan/tests/${t#test_}/$t" ${TSAN_SKIP[$t]:+--gtest_filter=${TSAN_SKIP[$t]}}
    done
    ;;
  *)
    echo "usage: $0 run|test|sanitize|tsan" >&2
    exit 2
    ;;
esac
