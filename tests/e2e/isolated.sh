#!/bin/sh
# Runs one scenario (the command line given) in a network namespace of its own
# when the machine allows it (root, and unshare works), so that the rooms of
# two test runs on one machine do not meet on TCP 4913; otherwise runs it as it
# is, in the machine's network.
#
# Wine makes a program's sockets in the Wine server, not in the program, so
# the scenario needs a Wine server of its own inside the namespace: a private
# mount namespace hides the test run's server (an empty folder over its socket
# folder) and a fresh server starts for the prefix. The X display is still
# reached through its socket under /tmp/.X11-unix, which neither namespace
# separates.
set -u

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" -ne 0 ] || [ -z "${WINEPREFIX:-}" ] || ! command -v ip >/dev/null 2>&1 ||
     ! unshare -n -m true 2>/dev/null; then
    echo "e2e: in the machine's network (not root, or no unshare)" >&2
    exec "$@"
  fi
  exec unshare -n -m sh "$0" --inside "$@"
fi
shift

# The folders where a Wine process looks for the prefix's server: Debian's Wine
# names one under /tmp in the prefix's file "wineserver", upstream Wine's is
# /tmp/.wine-UID. An empty folder over each that exists hides the test run's.
hidden=0
hide() {  # FOLDER
  [ -d "$1" ] || return 0
  mount -t tmpfs -o mode=0700 tmpfs "$1" || exit 1
  hidden=1
}
if [ -f "$WINEPREFIX/wineserver" ]; then
  name=$(cat "$WINEPREFIX/wineserver")
  case $name in
    "" | */* | .*) ;;
    *) hide "/tmp/$name" ;;
  esac
fi
hide "/tmp/.wine-$(id -u)"
if [ $hidden -eq 0 ]; then
  echo "e2e: no Wine server folder for $WINEPREFIX; start the Wine session first (scripts/lib/wine-session.sh)" >&2
  exit 1
fi
ip link set lo up || exit 1
echo "e2e: in a network namespace of its own, with a Wine server of its own" >&2
# For scenarios that build a network of namespaces in this one.
export BKM_E2E_ISOLATED=1

# As the test command does for its own server (scripts/lib/wine-session.sh):
# kept warm, with the prefix's services started before the scenario, and
# crashes that end at once. Warm for a minute after the last Wine process, not
# for ever: a scenario that CTest kills for its time leaves no server behind.
wineserver -p60 </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
"$@"
status=$?
wineserver -k >/dev/null 2>&1
exit $status
