# Sourced by the scripts: a private Wine prefix in the build tree, kept warm,
# and a private Xvfb display with openbox, so that nothing depends on the
# machine's own prefix or display.
#   wine_session_start BUILD_DIR   exports WINEPREFIX, DISPLAY, LANG, ...
#   wine_session_stop

wine_session_start() {
  local build_dir=$1
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  export WINEDEBUG=-all WINEPREFIX="$build_dir/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64

  local display
  for display in $(seq 71 99); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
  done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  WINE_SESSION_XVFB=$!
  export DISPLAY=":$display"
  local i
  for i in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
  openbox >/dev/null 2>&1 &
  WINE_SESSION_OPENBOX=$!

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # Keep the server warm; redirected, or it holds the caller's pipe open.
  wineserver -p </dev/null >/dev/null 2>&1
  # Start the prefix's own services now, so that they do not inherit the
  # output pipe of the first test that runs.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

wine_session_stop() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${WINE_SESSION_OPENBOX:-}" ] && kill "$WINE_SESSION_OPENBOX" 2>/dev/null || true
  [ -n "${WINE_SESSION_XVFB:-}" ] && kill "$WINE_SESSION_XVFB" 2>/dev/null || true
  wait 2>/dev/null || true
}
