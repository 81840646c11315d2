#!/usr/bin/env bash
# Runs the tests that need a real window (a test program, build/tests/koru_window_tests
# unless another is named; further arguments go to it) under an X server without a
# screen (Xvfb, 1920 x 1080) and a small window manager that frames windows
# (openbox), both started here on a display no one uses and stopped at the end.
# Where no X server can start, it says why and skips the tests; under CI (CI
# set) it says why and fails instead, and so does a test that skips, so that a
# CI run never passes with the window tests not run.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=${1:-build/tests/koru_window_tests}
[ $# -gt 0 ] && shift

# Says why the tests cannot run; under CI that fails the run.
cannot_run() {
  if [ -n "${CI:-}" ]; then
    echo "window tests cannot run, and under CI they must: $1" >&2
    exit 1
  fi
  echo "window tests skipped: $1"
  exit 0
}

for program in Xvfb openbox; do
  if ! command -v "$program" >/dev/null 2>&1; then
    cannot_run "$program is not installed (scripts/deps.sh installs it)"
  fi
done

work=$(mktemp -d)
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT

# Waits up to ten seconds for `test $1 $2` to hold of a file that the program
# started last makes, giving up early if that program has ended.
wait_for() {
  for _ in $(seq 100); do
    test "$1" "$2" && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Xvfb picks a free display itself and writes its number when it is ready, so
# that runs side by side never meet.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! wait_for -s "$work/display"; then
  cannot_run "no X server could start: $(tail -n 2 "$work/xvfb.log" | tr '\n' ' ')"
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# The window manager's own settings, not a user's; it says when it has started.
XDG_CONFIG_HOME="$work/config" openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
if ! wait_for -e "$work/wm-ready"; then
  cannot_run "the window manager did not start: $(tail -n 2 "$work/openbox.log" | tr '\n' ' ')"
fi

echo "window tests on X display $DISPLAY with openbox"
# Under CI a test program that skips a test (or runs none) fails.
if [ -n "${CI:-}" ]; then export KORU_NO_SKIPS=1; fi
"$tests" "$@"
