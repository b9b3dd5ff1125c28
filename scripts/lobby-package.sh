#!/usr/bin/env bash
# Builds bkm-lobby optimised and its Debian package (build/lobby-release/
# bkm-lobby_VERSION_amd64.deb), then checks what the package holds: the
# program, the settings as a kept configuration file, the systemd unit that
# starts that program with those settings, and the libraries it needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/build.sh"
dir="$REPO/build/lobby-release"
mkdir -p "$dir"
(cd "$REPO" && cmake --preset lobby-release) >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j "$JOBS" --target bkm-lobby >"$dir/build.log" 2>&1 || { tail -40 "$dir/build.log"; exit 1; }
rm -f "$dir"/bkm-lobby_*.deb
(cd "$dir" && cpack -G DEB) >"$dir/cpack.log" 2>&1 || { cat "$dir/cpack.log"; exit 1; }
deb=$(ls "$dir"/bkm-lobby_*.deb)

fail() { echo "lobby-package: $*" >&2; exit 1; }
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/bkm-lobby ./etc/bkm-lobby.conf ./usr/lib/systemd/system/bkm-lobby.service; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in $deb"
done
dpkg-deb -f "$deb" Depends | grep -q libsqlite3 || fail "the dependencies do not name SQLite"
dpkg-deb -f "$deb" Depends | grep -q libasan && fail "the package holds a sanitized build"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/bkm-lobby.conf || fail "the settings are no conffile"
unit=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/system/bkm-lobby.service)
grep -q '^ExecStart=/usr/bin/bkm-lobby --config /etc/bkm-lobby.conf ' <<<"$unit" || fail "the unit starts another program"
# The packaged program starts with the packaged settings.
tmp=$(mktemp -d /tmp/lobby-hardening-package.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
"$tmp/usr/bin/bkm-lobby" --version | grep -q '^bkm-lobby ' || fail "the packaged program does not run"
"$tmp/usr/bin/bkm-lobby" --config "$tmp/etc/bkm-lobby.conf" --help >/dev/null || fail "the packaged settings are not read"
echo "lobby-package: $deb ($(dpkg-deb -f "$deb" Version), depends on $(dpkg-deb -f "$deb" Depends))"
