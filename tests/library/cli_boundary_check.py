#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks quarrow-cli info and rewrite on libraries whose long texts cross the reader's 1 MiB blocks.

Each library holds a track name, a key, a CDATA section and a comment of several thousand
multibyte characters; padding before them moves every byte of a character onto the boundary in
turn. Every rewrite must load in plistlib as the same value as its source, and a fault whose
token starts before the boundary must be reported where it is.
Usage: cli_boundary_check.py QUARROW_CLI
"""

import os
import plistlib
import subprocess
import sys
import tempfile

BLOCK = 1 << 20
HEAD = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
    '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
    '<plist version="1.0">\n<dict>\n'
)
CHARACTERS = ["\u00e9", "\u6625", "\U0001f3b8"]


def library(padding, text):
    """Returns the bytes of a library whose long texts start shortly before the first boundary."""
    track = (
        "\t<key>Tracks</key>\n\t<dict>\n\t\t<key>7</key>\n\t\t<dict>\n"
        "\t\t\t<key>Track ID</key><integer>7</integer>\n"
        f"\t\t\t<key>Name</key><string>{text}</string>\n"
        f"\t\t\t<key>Artist</key><string><![CDATA[{text}]]></string>\n"
        f"\t\t\t<key>{text}</key><string>a<!-- {text} -->b</string>\n"
        "\t\t</dict>\n\t</dict>\n"
        "\t<key>Playlists</key>\n\t<array/>\n</dict>\n</plist>\n"
    )
    head = HEAD.encode() + b" " * padding
    return head + track.encode()


def run(cli, *arguments):
    return subprocess.run([cli, *arguments], capture_output=True, text=True)


def main():
    cli = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "library.xml")
        output = os.path.join(scratch, "rewritten.xml")
        for character in CHARACTERS:
            text = character * (12000 // len(character.encode()))
            # The texts start about 8 KB before the boundary, past every look-ahead of the reader.
            base = BLOCK - 8000 - len(HEAD.encode())
            for shift in range(12):
                name = f"U+{ord(character):04X} shifted {shift}"
                data = library(base + shift, text)
                with open(source, "wb") as f:
                    f.write(data)
                info = run(cli, "info", source)
                if info.returncode != 0 or info.stdout.splitlines()[:3] != ["tracks: 1", "playlists: 0", "artists: 1"]:
                    failures.append(f"{name}: info says {info.stdout!r} {info.stderr!r}")
                    continue
                rewrite = run(cli, "rewrite", source, output)
                if rewrite.returncode != 0:
                    failures.append(f"{name}: rewrite fails: {rewrite.stderr!r}")
                    continue
                with open(output, "rb") as f:
                    written = plistlib.load(f)
                if written != plistlib.loads(data):
                    failures.append(f"{name}: the rewrite holds another library")

        # A malformed integer whose text starts before the boundary and ends after it.
        before = BLOCK - 100
        head = HEAD.encode() + b" " * (before - len(HEAD.encode())) + b"<key>n</key><integer>"
        data = head + b" " * 200 + b"12x</integer>\n</dict>\n</plist>\n"
        with open(source, "wb") as f:
            f.write(data)
        line = head.count(b"\n") + 1
        expected = f"quarrow-cli: {source}: a malformed value at line {line} (offset {len(head)})\n"
        info = run(cli, "info", source)
        if info.returncode != 1 or info.stderr != expected:
            failures.append(f"a fault across the boundary is reported as {info.stderr!r}, not {expected!r}")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("quarrow-cli reads long texts across its blocks")
    return 0


if __name__ == "__main__":
    sys.exit(main())
