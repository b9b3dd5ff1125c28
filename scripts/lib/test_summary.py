"""The test command's closing block: the time of each build, each tier's
passed and failed tests (from the JUnit file CTest wrote) and time, every
failed test by name, and one last line over all tiers.

  test_summary.py [--step NAME SECONDS STATUS]... [--tier NAME JUNIT SECONDS STATUS]...

STATUS is the exit status of the build step or of CTest; a tier whose JUNIT is
"-" did not run. Exits 1 when anything failed.
"""

import argparse
import os
import sys
import xml.etree.ElementTree as ET


def read_junit(path):
    """(passed, failed, skipped, failed names) as CTest counts them: a test that
    could not start ("Not Run") fails; one skipped by its own choice
    (SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION) or disabled does not."""
    passed, failed, skipped, names = 0, 0, 0, []
    for case in ET.parse(path).getroot().iter("testcase"):
        status = case.get("status")
        skip = case.find("skipped")
        reason = skip.get("message", "") if skip is not None else ""
        if status == "run":
            passed += 1
        elif status == "disabled" or (status == "notrun" and reason.startswith("SKIP_")):
            skipped += 1
        else:
            failed += 1
            names.append(case.get("name") + (f" (not run: {reason})" if status == "notrun" else ""))
    return passed, failed, skipped, names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--step", nargs=3, action="append", default=[], metavar=("NAME", "SECONDS", "STATUS"))
    parser.add_argument("--tier", nargs=4, action="append", default=[],
                        metavar=("NAME", "JUNIT", "SECONDS", "STATUS"))
    args = parser.parse_args()

    width = max([len(name) for name, *_ in args.step + args.tier] + [5])
    total_seconds = sum(int(s[1]) for s in args.step) + sum(int(t[2]) for t in args.tier)
    problems = []
    print("== summary")
    for name, seconds, status in args.step:
        verdict = "ok" if status == "0" else "FAILED"
        if status != "0":
            problems.append(f"{name} failed")
        print(f"{name:<{width}}  {verdict:<25}  {int(seconds):5d} s")

    all_passed = all_failed = 0
    for name, junit, seconds, status in args.tier:
        if junit == "-":
            problems.append(f"{name} not run")
            print(f"{name:<{width}}  {'NOT RUN (build failed)':<25}  {int(seconds):5d} s")
            continue
        if not os.path.exists(junit):
            problems.append(f"{name} gave no results")
            print(f"{name:<{width}}  {'NO RESULTS (CTest ' + status + ')':<25}  {int(seconds):5d} s")
            continue
        passed, failed, skipped, names = read_junit(junit)
        if status != "0" and failed == 0:
            problems.append(f"CTest of {name} exited with {status}")
        all_passed += passed
        all_failed += failed
        note = f" ({skipped} skipped)" if skipped else ""
        print(f"{name:<{width}}  {passed:5d} passed {failed:5d} failed  {int(seconds):5d} s{note}")
        for failed_name in names:
            print(f"    FAILED {failed_name}")
    print(f"{'total':<{width}}  {'':<25}  {total_seconds:5d} s")
    print(f"{all_passed} passed, {all_failed} failed" + "".join(f"; {p}" for p in problems))
    return 1 if all_failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
