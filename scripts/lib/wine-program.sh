# Sourced by scripts/play.sh: one of the Windows programs under Wine, started
# and stopped as a player would.
#   wine_program_start LOG PROGRAM [ARGS...]   sets WINE_PROGRAM_PID
#   wine_program_stop [SECONDS]                closes it, waits for it to end
#
# The program runs in a session of its own, so that Ctrl+C in the terminal
# reaches the script alone: a program that Wine ends on SIGINT saves nothing
# (the game writes Brakmor.ini when its main window closes). Its output goes
# to the end of LOG: the terminal keeps to what the player needs, not the messages of
# Wine's sound drivers.

WINE_PROGRAM_PID=""

wine_program_start() {  # LOG PROGRAM [ARGS...]
  local log=$1
  shift
  # Not a group leader here, so setsid makes the session without a fork:
  # $! is the program itself.
  setsid wine "$@" </dev/null >>"$log" 2>&1 &
  WINE_PROGRAM_PID=$!
}

# The X windows of the program that the window manager shows, as wmctrl
# names them, the main window (the one named first) before the others.
wine_program_windows() {  # MAIN_TITLE_PREFIX
  wmctrl -l -p 2>/dev/null | awk -v pid="$WINE_PROGRAM_PID" -v main="$1" '
    $3 == pid { title = ""; for (i = 5; i <= NF; i++) title = title (i > 5 ? " " : "") $i
                if (index(title, main) == 1) print $1; else others = others " " $1 }
    END { if (others != "") print substr(others, 2) }' | tr ' ' '\n'
}

# Closes the main window as its close box does (the window manager asks the
# window to close), then, while a dialog holds it, every window of the
# program, one round a second; after SECONDS (20) a hard stop. Returns the
# program's exit status.
wine_program_stop() {  # [SECONDS]
  local pid=$WINE_PROGRAM_PID seconds=${1:-20} status=0 round window
  [ -n "$pid" ] || return 0
  ( for round in $(seq 1 "$seconds"); do
      if [ "$round" -eq 1 ]; then
        window=$(wine_program_windows "${WINE_PROGRAM_MAIN_TITLE:-}" | head -n 1)
        [ -n "$window" ] && wmctrl -i -c "$window" 2>/dev/null
      else
        # A modal dialog keeps the main window from closing: close it too.
        for window in $(wine_program_windows "${WINE_PROGRAM_MAIN_TITLE:-}" | tac); do
          wmctrl -i -c "$window" 2>/dev/null
        done
      fi
      sleep 1
    done
    echo "play: the program did not end within $seconds s; stopping it" >&2
    kill -KILL "$pid" 2>/dev/null ) &
  local closer=$!
  wait "$pid" || status=$?
  kill "$closer" 2>/dev/null
  wait "$closer" 2>/dev/null
  WINE_PROGRAM_PID=""
  return $status
}
