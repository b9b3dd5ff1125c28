"""The battle heard: what the game plays reaches the sound server's null sink,
recorded from its monitor; without any audio device the game runs silent."""

import array
import os
import subprocess
import time
import unittest
import wave
from unittest import mock

from bkm_e2e import ARTIFACTS, Game, GameTestCase, wait_until

RATE = 11025
WINDOW = RATE // 20  # 50 ms
LOUD = 1000  # of 32767; the count-down beep peaks far above, silence is 0
NO_AUDIO_DRIVERS = "mscoree,mshtml=;winepulse.drv,winealsa.drv,wineoss.drv=d"


class Recording:
    """What the sound server's default sink plays, from its monitor, as 16-bit
    mono samples at the device's 11,025 Hz."""

    def __init__(self, name):
        self.name = name
        self.path = os.path.join(ARTIFACTS, f"{name}.raw")
        os.makedirs(ARTIFACTS, exist_ok=True)
        self.out = open(self.path, "wb")
        self.process = subprocess.Popen(
            ["parec", "--device=@DEFAULT_MONITOR@", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--raw", "--latency-msec=20"], stdout=self.out, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.getsize(self.path) > 0, what=f"the recording {name} to begin")

    def wait_recorded(self, seconds):
        """Waits until the recording holds `seconds` of sound."""
        wait_until(lambda: os.path.getsize(self.path) >= seconds * RATE * 2, what=f"{seconds} s of {self.name}")

    def stop(self):
        """Ends the recording; its samples, also kept as a WAV file among the artifacts."""
        self.process.terminate()
        self.process.wait(10)
        self.out.close()
        samples = array.array("h")
        with open(self.path, "rb") as f:
            data = f.read()
        samples.frombytes(data[:len(data) // 2 * 2])
        with wave.open(os.path.join(ARTIFACTS, f"{self.name}.wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(samples.tobytes())
        os.remove(self.path)
        return samples


def loud_windows(samples):
    """For each 50 ms window, whether it is loud."""
    return [max(map(abs, samples[i:i + WINDOW]), default=0) >= LOUD for i in range(0, len(samples), WINDOW)]


def onsets(samples):
    """The times in seconds at which a sound begins after at least 200 ms of quiet."""
    times, quiet = [], 4
    for i, loud in enumerate(loud_windows(samples)):
        if loud and quiet >= 4:
            times.append(i * WINDOW / RATE)
        quiet = 0 if loud else quiet + 1
    return times


class Sound(GameTestCase):
    def setUp(self):
        super().setUp()
        if not os.environ.get("PULSE_SERVER"):
            self.fail("run through scripts/test.sh (needs its sound server with the null sink)")

    def lone_battle(self, game, recording_name):
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write(b"[SETTING]\r\nAppInit=1\r\n")
        game.start()
        game.wait_title(r"Brakmor - beta - IDLE")
        idle = Recording(f"{recording_name}-idle")
        idle.wait_recorded(0.5)
        before = idle.stop()
        battle = Recording(recording_name)
        game.start_lone_battle("beta")
        game.wait_title(r"Brakmor - beta - Running", timeout=10)
        time.sleep(0.8)
        during = battle.stop()
        self.assertEqual(game.close(), 0)
        return before, during

    def test_the_count_down_is_heard_from_the_null_sink(self):
        game = Game.in_new_folder(self)
        before, during = self.lone_battle(game, "sound-count-down")

        self.assertLess(max(map(abs, before)), LOUD, "nothing plays before the battle")
        peak = max(map(abs, during))
        starts = onsets(during)
        print(f"recorded {len(during) / RATE:.1f} s, peak {peak}, sounds begin at {starts} s")
        self.assertGreater(peak, 4 * LOUD, "the count down is not silent")
        # 3, 2, 1, a second apart, and the horn of the start after them.
        self.assertGreaterEqual(len(starts), 3, starts)
        for a, b in zip(starts, starts[1:3]):
            self.assertTrue(0.7 <= b - a <= 1.4, f"beeps {a:.2f} s and {b:.2f} s")
        self.assertFalse(os.path.exists(game.path("bkm_error.log")))

    def test_without_any_audio_device_the_game_runs_silent(self):
        game = Game.in_new_folder(self)
        with mock.patch.dict(os.environ, {"WINEDLLOVERRIDES": NO_AUDIO_DRIVERS}):
            before, during = self.lone_battle(game, "sound-no-device")
        self.assertLess(max(map(abs, before + during)), LOUD)
        self.assertFalse(os.path.exists(game.path("bkm_error.log")), "nothing is logged")


if __name__ == "__main__":
    unittest.main()
