"""The room on the internet with the long cuts: a BKM.exe host under Wine,
bots and a BKM.exe client, each peer in a network namespace of its own behind
a faulty link (tests/e2e/net_faults.py): one client 300 +- 50 ms away, one
with 20 % loss, one cut off for 60 s, one that stops reading for 150 s, then
the host cut off from everybody. Prints the table of what each peer saw and
whether each point held. Run by net_faults.sh, which provides the build, the
Wine prefix, the display and the namespace."""

import sys

from scenario_support import Keep  # noqa: E402  (and the harness on the path)
from net_faults import LONG, SHORT, RoomOnTheNet  # noqa: E402


def main():
    keep = Keep()
    scenario = RoomOnTheNet(keep, SHORT if "--short" in sys.argv else LONG)
    try:
        scenario.run()
    finally:
        scenario.end_peers()
        if hasattr(scenario, "bots"):
            print(scenario.report())
        keep.close()
    return 0 if all(held is not False for _, held, _ in scenario.checks) else 1


if __name__ == "__main__":
    sys.exit(main())
