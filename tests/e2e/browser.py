"""Debian's headless chromium driven over its DevTools pipe: a page opened,
given real time to run (a VNC client has to connect and draw), and
photographed. The pipe (file descriptors 3 and 4, messages ending in a zero
byte) needs nothing beyond Python's own library."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time


def find_chromium():
    return shutil.which(os.environ.get("BKM_CHROMIUM", "chromium"))


def _as_descriptors_3_and_4(reading, writing):
    # Through fresh copies: a descriptor already numbered 3 or 4 would keep
    # its close-on-exec flag through a dup2 onto itself.
    reading, writing = os.dup(reading), os.dup(writing)
    os.dup2(reading, 3)
    os.dup2(writing, 4)


class Browser:
    def __init__(self, width=1280, height=850):
        chromium = find_chromium()
        if chromium is None:
            raise RuntimeError("chromium is not on PATH (scripts/setup.sh installs it)")
        self.profile = tempfile.mkdtemp(prefix="bkm-chromium-")
        args = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", f"--user-data-dir={self.profile}",
                f"--window-size={width},{height}", "--remote-debugging-pipe"]
        # Chromium's sandbox refuses to start as root; players' machines do not run it so.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        self.process = subprocess.Popen(
            args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            # The pipe's ends become descriptors 3 and 4 after the fork; closing
            # the others first would close those too.
            close_fds=False,
            preexec_fn=lambda: _as_descriptors_3_and_4(to_browser_read, from_browser_write))
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._pending = b""

    def call(self, method, session=None, timeout=20.0, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read(deadline)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def _read(self, deadline):
        while b"\0" not in self._pending:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("chromium went away")
            self._pending += chunk
        message, self._pending = self._pending.split(b"\0", 1)
        return json.loads(message)

    def screenshot(self, url, path, seconds):
        """Opens `url`, lets it run for `seconds` of real time and saves what
        the page shows as a PNG at `path`."""
        target = self.call("Target.createTarget", url=url)["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        time.sleep(seconds)
        data = self.call("Page.captureScreenshot", session=session, format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            os.close(fd)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
