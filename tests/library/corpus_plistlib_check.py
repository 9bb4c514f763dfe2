#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks quarrow-cli rewrite against Python's plistlib on every file of a folder.

For each file that plistlib loads with a dictionary at the top, the rewritten file must
load as an equal value; every other file must make quarrow-cli exit 1 and leave no output.
Usage: corpus_plistlib_check.py QUARROW_CLI FOLDER
"""

import os
import plistlib
import subprocess
import sys
import tempfile


def load(path):
    try:
        with open(path, "rb") as f:
            return plistlib.load(f), None
    except Exception as error:  # plistlib raises several kinds
        return None, error


def main():
    cli, folder = sys.argv[1], sys.argv[2]
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path) or name.endswith(".md"):
                continue
            checked += 1
            expected, _ = load(path)
            out = os.path.join(scratch, "out.xml")
            if os.path.exists(out):
                os.remove(out)
            run = subprocess.run([cli, "rewrite", path, out], capture_output=True, text=True)
            if isinstance(expected, dict):
                if run.returncode != 0:
                    failures.append(f"{name}: rewrite failed: {run.stderr.strip()}")
                    continue
                got, error = load(out)
                if error is not None or got != expected:
                    failures.append(f"{name}: plistlib reads the rewrite differently ({error})")
            else:
                if run.returncode != 1 or not run.stderr.strip() or os.path.exists(out):
                    failures.append(f"{name}: expected exit 1 with a message, got {run.returncode}")
    for failure in failures:
        print(failure)
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
