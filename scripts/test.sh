#!/usr/bin/env bash
# Sets up what is needed, builds, and runs every test: the native core under the
# sanitizers, the fuzzers' smoke runs, the Windows-side tests under Wine and the
# end-to-end scenarios with the real BKM.exe on a private display. Ends with one
# summary over every tier; the exit status is 0 only when every build and every
# test passed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh" || exit 1
source "$here/lib/build.sh"
source "$here/lib/wine-session.sh"

summary=()  # arguments of test_summary.py, one step or tier after another

build() {  # PRESET [extra cmake arguments...]
  local start=$SECONDS status=0
  build_preset "$@" || status=1
  summary+=(--step "build $1" "$((SECONDS - start))" "$status")
  return $status
}

run_tier() {  # NAME PRESET [ctest arguments...]
  local name=$1 preset=$2
  shift 2
  local start=$SECONDS status=0 junit="$REPO/build/$preset/test-results.xml"
  rm -f "$junit"
  echo "== $name"
  (cd "$REPO" && ctest --preset "$preset" -j "$JOBS" --output-junit "$junit" "$@") || status=$?
  summary+=(--tier "$name" "$junit" "$((SECONDS - start))" "$status")
}

not_run() {  # NAME
  summary+=(--tier "$1" - 0 1)
}

native=0 fuzz=0 windows=0
build native && native=1
build fuzz && fuzz=1
# The Windows build embeds the data the native build generates.
if [ $native -eq 1 ]; then
  build windows -DBKM_DATA_DIR="$REPO/build/native/data" && windows=1
fi

# The lobby server's Debian package, built optimised and checked.
start=$SECONDS
"$here/lobby-package.sh" && package=0 || package=1
summary+=(--step "lobby package" "$((SECONDS - start))" "$package")

if [ $native -eq 1 ]; then run_tier "native" native; else not_run "native"; fi
if [ $fuzz -eq 1 ]; then run_tier "fuzz smoke" fuzz; else not_run "fuzz smoke"; fi
if [ $windows -eq 1 ]; then
  start=$SECONDS
  trap wine_session_stop EXIT
  if wine_session_start "$REPO/build/windows"; then
    summary+=(--step "wine prefix and display" $((SECONDS - start)) 0)
    run_tier "wine and end to end" windows
  else
    summary+=(--step "wine prefix and display" $((SECONDS - start)) 1)
    not_run "wine and end to end"
  fi
  wine_session_stop
  trap - EXIT
else
  not_run "wine and end to end"
fi

python3 "$here/lib/test_summary.py" "${summary[@]}"
