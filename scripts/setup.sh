#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build and the tests need, and
# generates the Japanese locale that Wine's code page 932 comes from. Quiet and
# quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libasio-dev libcpp-httplib-dev libsqlite3-dev chromium
  g++-mingw-w64-x86-64-posix wine wine64
  xvfb xauth xdotool openbox imagemagick fonts-ipafont-gothic locales
  pulseaudio pulseaudio-utils
  python3 iproute2
  x11vnc novnc websockify unzip
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Japanese for the programs under Wine; English for the scenario that runs the
# editor and the game on a Windows whose ANSI code page is not Japanese.
for locale_name in ja_JP en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$locale_name\.utf-\?8$"; then
    echo "setup: generating the $locale_name.UTF-8 locale"
    as_root localedef -i "$locale_name" -f UTF-8 "$locale_name.UTF-8"
  fi
done
