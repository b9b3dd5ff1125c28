"""A room on the internet: a BKM.exe host under Wine, bots and a BKM.exe
client, each peer in a network namespace of its own behind a faulty link (one
client 300 +- 50 ms away, one with 20 % loss, one cut off, one that stops
reading, then the host stopped). The short form; bench/net/net_faults.sh
runs the long cuts (tests/e2e/net_faults.py)."""

import sys
import unittest

from bkm_e2e import GameTestCase
from net_faults import BOT, SHORT, RoomOnTheNet


class RoomOnTheNetTest(GameTestCase):
    def test_the_room_holds_under_the_faults_of_the_internet(self):
        if not BOT:
            self.fail("needs BKM_BOT, the native bkm-bot")
        scenario = RoomOnTheNet(self, SHORT)
        try:
            scenario.run()
        finally:
            scenario.end_peers()
            if hasattr(scenario, "bots"):
                print(scenario.report(), file=sys.stderr)
        failed = [f"{what}: {figure}" for what, held, figure in scenario.checks if held is False]
        self.assertFalse(failed, "\n".join(failed))


if __name__ == "__main__":
    unittest.main()
