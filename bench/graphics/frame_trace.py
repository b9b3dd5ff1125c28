"""What one frame of the normal view (with the panel and the mini map) asks of
Wine, counted from traces of the frame scenario, whose frames are marked by a
look for the file "bkm-frame-mark":

  the Win32 calls a frame makes (WINEDEBUG=+relay), by library and function,
  and the GDI objects and device contexts made and released;
  the system calls a frame makes (strace): those to the X server (writev,
  recvmsg, poll), those to the Wine server (write, read), and the look-ups
  of the X resources that libX11 makes afresh each time while the display
  has no resource database (uname and the ~/.Xdefaults files it opens).

  frame_trace.py BUILD_DIR    (the windows build: its package and scenario)

Run inside the Wine session; it takes a minute or two.
"""

import collections
import os
import re
import subprocess
import sys
import tempfile

MARK = "bkm-frame-mark"
MADE = re.compile(r"\.(Create\w+|GetDC|GetDCEx|BeginPaint)$")
RELEASED = re.compile(r"\.(DeleteObject|DeleteDC|ReleaseDC|EndPaint)$")


def scenario(build, frames):
    return ["wine", os.path.join(build, "bench/graphics/graphics_frame_scenario.exe"),
            os.path.join(build, "package/Brakmor"), str(frames)]


def per_frame(spans):
    """The frames (two spans each) and the counts of all of them together."""
    total = collections.Counter()
    for span in spans:
        total.update(span)
    return len(spans) / 2, total


def frames_of(lines, entry):
    """Counters of the entries between marks, the first few frames left out."""
    frames, current = [], None
    for line in lines:
        if MARK in line:
            if current is not None and sum(current.values()):
                frames.append(current)
            current = collections.Counter()
            continue
        if current is not None:
            name = entry(line)
            if name:
                current[name] += 1
    return frames[3:]


def relay(build, folder):
    log = os.path.join(folder, "relay.log")
    with open(log, "w") as f:
        subprocess.run(scenario(build, 12), env=dict(os.environ, WINEDEBUG="+relay"), stdout=subprocess.DEVNULL,
                       stderr=f, check=True)

    def entry(line):
        m = re.search(r"Call ([\w.]+)\.(\w+)\(", line)
        return f"{m.group(1).lower()}.{m.group(2)}" if m else None

    with open(log, errors="replace") as f:
        # The mark shows in the call and in its return: a frame is two spans.
        n, total = per_frame(frames_of(f, entry))
    libraries = collections.Counter()
    for name, count in total.items():
        libraries[name.split(".")[0]] += count
    made = sum(c for k, c in total.items() if MADE.search(k))
    released = sum(c for k, c in total.items() if RELEASED.search(k))
    print(f"Win32 calls a frame ({n:.0f} frames): {sum(total.values()) / n:.0f}; by library: "
          + ", ".join(f"{k} {v / n:.0f}" for k, v in libraries.most_common()))
    print(f"  objects and device contexts made a frame: {made / n:.0f}, released: {released / n:.0f}")
    print("  " + ", ".join(f"{k.split('.', 1)[1]} {v / n:.0f}" for k, v in total.most_common()
                           if k.startswith(("gdi32.", "user32.")) and v / n >= 1))


def system_calls(build, folder):
    log = os.path.join(folder, "strace.log")
    subprocess.run(["strace", "-f", "-o", log, "-e",
                    "trace=uname,openat,newfstatat,writev,recvmsg,poll,write,read,sendmsg"]
                   + scenario(build, 40), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def entry(line):
        m = re.match(r"\d+\s+(\w+)\(", line)
        if not m:
            return None
        if m.group(1) == "openat" and ".Xdefaults" in line:
            return "openat ~/.Xdefaults*"
        return m.group(1)

    with open(log, errors="replace") as f:
        # Each mark is looked for twice, a few calls apart: a frame is two spans.
        n, total = per_frame(frames_of(f, entry))
    print(f"system calls a frame ({n:.0f} frames): " + ", ".join(f"{k} {v / n:.0f}" for k, v in total.most_common()))
    print(f"  X resource look-ups a frame (uname, one each): {total['uname'] / n:.0f}; "
          f"Wine server requests (write): {total['write'] / n:.0f}; X requests sent (writev): {total['writev'] / n:.0f}")


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="bkm-perf-trace-") as folder:
        relay(build, folder)
        system_calls(build, folder)


if __name__ == "__main__":
    main()
