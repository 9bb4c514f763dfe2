#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# quarrow-cli info and rewrite from the outside: their output, exit statuses and messages,
# and that a failed rewrite leaves the target file as it was.
# Usage: cli_check.sh QUARROW_CLI DATA_FOLDER
set -u
cli=$1
data=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$cli" info "$data/small-library.plist") || fail "info exits non-zero on a good file"
[ "$out" = "$(printf 'tracks: 3\nplaylists: 2\nartists: 2\nmusic folder: none\nrule: none\nfiles: 0 found, 0 not found')" ] ||
    fail "info prints: $out"

"$cli" info "$data/array-root.plist" > "$scratch/out" 2> "$scratch/err"
[ $? -eq 1 ] || fail "info on an array root does not exit 1"
[ ! -s "$scratch/out" ] || fail "info on an array root prints to stdout"
[ "$(wc -l < "$scratch/err")" -eq 1 ] || fail "info on an array root does not print one line"
grep -q "^quarrow-cli: $data/array-root.plist: the top-level value is not a dictionary at line 3 (offset 61)\$" "$scratch/err" ||
    fail "info on an array root says: $(cat "$scratch/err")"

"$cli" info "$scratch/missing.xml" 2> "$scratch/err"
[ $? -eq 1 ] || fail "info on a missing file does not exit 1"
grep -q "^quarrow-cli: $scratch/missing.xml: no such file\$" "$scratch/err" || fail "info on a missing file says: $(cat "$scratch/err")"

"$cli" rewrite "$data/small-library.plist" "$scratch/copy.xml" || fail "rewrite exits non-zero"
cmp -s "$data/small-library.plist" "$scratch/copy.xml" || fail "rewrite of a file in iTunes layout changes its bytes"

echo keep > "$scratch/keep.xml"
"$cli" rewrite "$data/array-root.plist" "$scratch/keep.xml" 2> "$scratch/err"
[ $? -eq 1 ] || fail "rewrite of a bad file does not exit 1"
[ "$(cat "$scratch/keep.xml")" = keep ] || fail "rewrite of a bad file touched the target"
mkdir "$scratch/folder.xml"
"$cli" rewrite "$data/small-library.plist" "$scratch/folder.xml" 2> "$scratch/err"
[ $? -eq 1 ] || fail "rewrite onto a folder does not exit 1"
[ -s "$scratch/err" ] || fail "rewrite onto a folder gives no message"

"$cli" info --help > "$scratch/out" || fail "info --help exits non-zero"
grep -q "FILE" "$scratch/out" || fail "info --help does not name its argument"
"$cli" rewrite --help > "$scratch/out" || fail "rewrite --help exits non-zero"
"$cli" info > /dev/null 2>&1
[ $? -eq 2 ] || fail "info without a file does not exit 2"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "quarrow-cli info and rewrite behave"
