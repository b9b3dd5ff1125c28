# Sourced by the scripts: a private Wine prefix in the build tree, kept warm,
# a private Xvfb display with openbox, and a private sound server with a null
# sink, so that nothing depends on the machine's own prefix, display or sound.
#   wine_session_start BUILD_DIR   exports WINEPREFIX, DISPLAY, LANG, PULSE_SERVER, ...
#   wine_session_stop
#   wine_quiet_crashes             a crash ends its program at once (done by the start)

wine_session_start() {
  local build_dir=$1
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  export WINEDEBUG=-all WINEPREFIX="$build_dir/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64

  local display="" candidate owner
  for candidate in $(seq 71 99); do
    if [ -e "/tmp/.X11-unix/X$candidate" ] || [ -e "/tmp/.X$candidate-lock" ]; then continue; fi
    Xvfb ":$candidate" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    WINE_SESSION_XVFB=$!
    # Two sessions starting at once may pick the same number; the display is
    # this session's once its lock file names this server and its socket is there.
    for _ in $(seq 1 50); do
      kill -0 "$WINE_SESSION_XVFB" 2>/dev/null || break
      owner=""
      read -r owner 2>/dev/null <"/tmp/.X$candidate-lock" || true
      if [ "$owner" = "$WINE_SESSION_XVFB" ] && [ -e "/tmp/.X11-unix/X$candidate" ]; then
        display=$candidate
        break
      fi
      # Another server holds the number: this one will give up.
      if [ -n "$owner" ] && [ "$owner" != "$WINE_SESSION_XVFB" ] && kill -0 "$owner" 2>/dev/null; then break; fi
      sleep 0.1
    done
    [ -n "$display" ] && break
    kill "$WINE_SESSION_XVFB" 2>/dev/null || true
    wait "$WINE_SESSION_XVFB" 2>/dev/null || true
    WINE_SESSION_XVFB=""
  done
  if [ -z "$display" ]; then
    echo "wine session: no display of :71 to :99 could be started" >&2
    return 1
  fi
  export DISPLAY=":$display"
  openbox >/dev/null 2>&1 &
  WINE_SESSION_OPENBOX=$!
  wine_session_wait_for_wm || return 1
  wine_sound_start || return 1

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # Keep the server warm; redirected, or it holds the caller's pipe open.
  wineserver -p </dev/null >/dev/null 2>&1
  wine_quiet_crashes
}

# Until the window manager manages the display, a window that closes blocks
# for seconds and keys typed without a window are lost: the first program
# must not start before it (openbox takes a while on a loaded machine).
wine_session_wait_for_wm() {
  local _
  for _ in $(seq 1 300); do
    wmctrl -m </dev/null >/dev/null 2>&1 && return 0
    kill -0 "$WINE_SESSION_OPENBOX" 2>/dev/null || break
    sleep 0.1
  done
  echo "wine session: the window manager did not start on $DISPLAY" >&2
  return 1
}

# A program that crashes ends at once, with its backtrace on standard error,
# rather than behind the debugger's crash dialog until its test times out.
# The first Wine process of a server: it also starts the prefix's own services
# now, so that they do not inherit the output pipe of the first test that runs.
wine_quiet_crashes() {
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1 || true
}

# A PulseAudio server of the session's own whose one sink is a null sink: it
# plays in real time, so the programs' wave-out device exists and what they
# play can be recorded from the sink's monitor. Its socket is a file in a
# folder of its own under /tmp, reached also from the end-to-end scenarios'
# own network and mount namespaces.
wine_sound_start() {
  WINE_SESSION_PULSE_DIR=$(mktemp -d /tmp/bkm-pulse.XXXXXX) || return 1
  local socket="$WINE_SESSION_PULSE_DIR/native"
  # -n: only the modules named here; HOME and the runtime folder its own, so
  # that it neither reads nor writes the user's.
  HOME="$WINE_SESSION_PULSE_DIR" XDG_RUNTIME_DIR="$WINE_SESSION_PULSE_DIR" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
      -L "module-null-sink sink_name=bkm_null" \
      -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
      </dev/null >"$WINE_SESSION_PULSE_DIR/server.log" 2>&1 &
  WINE_SESSION_PULSE=$!
  export PULSE_SERVER="unix:$socket"
  for _ in $(seq 1 100); do
    pactl info </dev/null >/dev/null 2>&1 && return 0
    kill -0 "$WINE_SESSION_PULSE" 2>/dev/null || break
    sleep 0.1
  done
  echo "wine session: the sound server did not start:" >&2
  cat "$WINE_SESSION_PULSE_DIR/server.log" >&2
  return 1
}

wine_session_stop() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${WINE_SESSION_PULSE:-}" ] && kill "$WINE_SESSION_PULSE" 2>/dev/null || true
  [ -n "${WINE_SESSION_OPENBOX:-}" ] && kill "$WINE_SESSION_OPENBOX" 2>/dev/null || true
  [ -n "${WINE_SESSION_XVFB:-}" ] && kill "$WINE_SESSION_XVFB" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${WINE_SESSION_PULSE_DIR:-}" ] && rm -rf "$WINE_SESSION_PULSE_DIR" || true
}
