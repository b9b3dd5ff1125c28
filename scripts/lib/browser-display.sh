# Sourced by scripts/play.sh: a private X display that a browser shows, for
# machines without a display of their own. Xvfb with openbox, x11vnc serving
# it to this machine only, and websockify serving noVNC's page and bridging it
# to the VNC server.
#   browser_display_start   exports DISPLAY; sets BROWSER_DISPLAY_URL
#   browser_display_stop    stops everything started here, and what was
#                           added to BROWSER_DISPLAY_CHILDREN
# Each runs in a session of its own (setsid, without a fork: the script's
# children are no group leaders), so that Ctrl+C in the terminal reaches the
# script alone and the display outlives the program that it shows until the
# program has closed.

BROWSER_DISPLAY_CHILDREN=()

# The first free TCP port from $1 on 127.0.0.1.
browser_display_free_port() {
  local port=$1
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
  echo "$port"
}

browser_display_wait_port() {
  local i
  for i in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "play: nothing answers on port $1" >&2
  return 1
}

browser_display_start() {
  local display
  for display in $(seq 60 99); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
  done
  setsid Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  BROWSER_DISPLAY_CHILDREN+=("$!")
  export DISPLAY=":$display"
  local i
  for i in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
  setsid openbox >/dev/null 2>&1 &
  BROWSER_DISPLAY_CHILDREN+=("$!")
  # The game's first windows come up once the window manager manages the display.
  for i in $(seq 1 300); do
    wmctrl -m </dev/null >/dev/null 2>&1 && break
    sleep 0.1
  done

  local vnc_port web_port listen=${BKM_PLAY_LISTEN:-127.0.0.1}
  vnc_port=$(browser_display_free_port 5900)
  web_port=${BKM_PLAY_PORT:-$(browser_display_free_port 6080)}
  local auth=(-nopw)
  if [ "$listen" != 127.0.0.1 ] && [ "$listen" != localhost ]; then
    if [ -z "${BKM_PLAY_PASSWORD:-}" ]; then
      echo "play: BKM_PLAY_LISTEN=$listen lets other machines in; set BKM_PLAY_PASSWORD too" >&2
      return 1
    fi
    # In a file of our own, never on a command line that others can read.
    BROWSER_DISPLAY_SECRETS=$(mktemp -d)
    x11vnc -storepasswd "$BKM_PLAY_PASSWORD" "$BROWSER_DISPLAY_SECRETS/passwd" >/dev/null 2>&1
    auth=(-rfbauth "$BROWSER_DISPLAY_SECRETS/passwd")
  fi
  setsid x11vnc -display "$DISPLAY" -localhost -rfbport "$vnc_port" -forever -shared "${auth[@]}" -quiet \
    >/dev/null 2>&1 &
  BROWSER_DISPLAY_CHILDREN+=("$!")
  browser_display_wait_port "$vnc_port" || return 1
  setsid websockify --web /usr/share/novnc "$listen:$web_port" "127.0.0.1:$vnc_port" >/dev/null 2>&1 &
  BROWSER_DISPLAY_CHILDREN+=("$!")
  browser_display_wait_port "$web_port" || return 1
  local host=$listen
  [ "$host" = 127.0.0.1 ] && host=localhost
  [ "$host" = 0.0.0.0 ] && host=$(hostname -f 2>/dev/null || hostname)
  BROWSER_DISPLAY_URL="http://$host:$web_port/vnc.html?autoconnect=1&resize=scale"
}

browser_display_stop() {
  local pid
  for pid in "${BROWSER_DISPLAY_CHILDREN[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${BROWSER_DISPLAY_CHILDREN[@]}"; do wait "$pid" 2>/dev/null || true; done
  BROWSER_DISPLAY_CHILDREN=()
  [ -n "${BROWSER_DISPLAY_SECRETS:-}" ] && rm -rf "$BROWSER_DISPLAY_SECRETS"
  return 0
}
