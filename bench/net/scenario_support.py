"""What the end-to-end bench scenarios share with the test harness."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))


class Keep:
    """Stands in for a test case: keeps the clean-ups for the end."""

    def __init__(self):
        self.cleanups = []

    def addCleanup(self, function, *args):
        self.cleanups.append((function, args))

    def fail(self, message):
        raise SystemExit(message)

    def close(self):
        for function, args in reversed(self.cleanups):
            try:
                function(*args)
            except Exception as e:  # one clean-up failing leaves the others to run
                print(f"clean-up {function.__name__}: {e}", file=sys.stderr)
