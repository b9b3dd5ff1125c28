"""How long a practice battle lasts: a real BKM.exe host under Wine on the
default map (beta, the shipped settings), its player idle, and three bkm-bot
clients spread over the map's two teams (--teams 2: the host and one bot
against two bots). The host starts BKM_BATTLES battles (default 10) one after
another from the menu; each must start without a question and end by itself
within BKM_BATTLE_LIMIT seconds (default 180). Run by battle_length_scenario.sh,
which provides the build, the Wine prefix and the display.

Prints the length of each battle (from Running to Game result in the host's
title), their median and longest, and how many ended by themselves in time;
exits 1 when a battle asked a question or did not end in time.
"""

import os
import statistics
import subprocess
import sys

from scenario_support import Keep  # noqa: E402  (and the harness on the path)
from bkm_e2e import ARTIFACTS, PATIENCE, Game, dialog_exists, probe, wait_until, watch_titles  # noqa: E402

BOT = os.environ["BKM_BOT"]
BATTLES = int(os.environ.get("BKM_BATTLES", "10"))
LIMIT = float(os.environ.get("BKM_BATTLE_LIMIT", "180"))
BOTS = 3
ID_START_BATTLE, ID_END_BATTLE = 40005, 40004
IDNO = 7
QUESTIONS = ("確認", "続行確認")
RESULT = "Brakmor - beta - Game result"



def one_battle(game):
    """Starts a battle and returns its length in seconds, or None when it did
    not end by itself within LIMIT (it is then ended from the menu). A
    question at the start fails the scenario."""
    game.command(ID_START_BATTLE)
    try:
        changes = watch_titles([game.window()], "Brakmor - beta - Count down 3...", timeout=5)
    except AssertionError:
        asked = [caption for caption in QUESTIONS if dialog_exists(caption)]
        for caption in asked:
            probe("click", caption, IDNO)
        raise SystemExit(f"the battle did not start: {asked or 'no count down'}")
    changes = watch_titles([game.window()], RESULT, timeout=(LIMIT + 10) / PATIENCE)
    running = next(t for t, _, title in changes if title.endswith("Running"))
    ended = next(t for t, _, title in changes if title == RESULT)
    return ended - running


def run(game):
    with open(game.path("Brakmor.ini"), "wb") as f:
        f.write(b"[SETTING]\r\nAppInit=1\r\nPlayerName=idle\r\n")
    game.start()
    game.wait_title(r"Brakmor - beta - IDLE")
    game.create_room("beta")

    os.makedirs(ARTIFACTS, exist_ok=True)
    log = open(os.path.join(ARTIFACTS, "battle-length-bots.log"), "w")
    bots = subprocess.Popen([BOT, "--host", "127.0.0.1", "--count", str(BOTS), "--teams", "2"],
                            stdout=log, stderr=subprocess.STDOUT)
    lengths = []
    try:
        # Bot 1 keeps the team the host gave it (1); bots 2 and 3 ask for 0 and 1.
        wait_until(lambda: open(log.name).read().count("asks for team") == 2, timeout=30,
                   what="the bots in the room on their teams")
        for battle in range(1, BATTLES + 1):
            try:
                length = one_battle(game)
            except AssertionError:
                length = None
                game.command(ID_END_BATTLE)
                game.wait_title(RESULT)
            lengths.append(length)
            shown = f"{length:.1f} s" if length is not None else f"not over after {LIMIT:.0f} s"
            print(f"battle {battle}: {shown}", flush=True)
        game.close()
        bots.wait(20)
    finally:
        if bots.poll() is None:
            bots.terminate()
            bots.wait(10)
        log.close()

    ended = [s for s in lengths if s is not None and s <= LIMIT]
    print(f"battles of 3 bots and one idle player on beta: {len(ended)} of {len(lengths)} ended by themselves "
          f"within {LIMIT:.0f} s; lengths " + ", ".join(f"{s:.1f}" if s is not None else "-" for s in lengths) +
          (f" s; median {statistics.median(ended):.1f} s, longest {max(ended):.1f} s" if ended else ""))
    return 0 if len(ended) == len(lengths) else 1


def main():
    keep = Keep()
    game = Game.in_new_folder(keep, name="battle-length-host")
    try:
        return run(game)
    finally:
        keep.close()


if __name__ == "__main__":
    sys.exit(main())
