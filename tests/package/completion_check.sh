#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of quarrow-cli and quarrow as a user's Tab runs it: bash-completion loaded,
# the line split into words, the completion function called, COMPREPLY compared.
# Usage: completion_check.sh COMPLETION_FILE QUARROW_CLI DEMO_LIBRARY [QUARROW]
set -u
completion=$1
cli=$2
library=$3
window=${4:-}

bash_completion=/usr/share/bash-completion/bash_completion
if [[ ! -f $bash_completion ]]; then
    echo "bash-completion is not installed; skipped"
    exit 77
fi
# shellcheck source=/dev/null
source "$bash_completion"
# shellcheck source=/dev/null
source "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/music folder" "$scratch/other"
touch "$scratch/music library.xml" "$scratch/settings.ini"
cd "$scratch" || exit 1

failures=0

# Splits a line into COMP_WORDS as readline does: at blanks outside quotes and backslash
# escapes, with "=" a word of its own; the quotes and backslashes stay in the words.
split_words() {
    local line=$1 word='' quote='' i c
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $quote ]]; then
            word+=$c
            [[ $c == "$quote" ]] && quote=''
        elif [[ $c == \\ ]]; then
            word+=${line:i:2}
            ((i++))
        elif [[ $c == [\"\'] ]]; then
            word+=$c
            quote=$c
        elif [[ $c == ' ' || $c == = ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=''
            [[ $c == = ]] && COMP_WORDS+=('=')
        else
            word+=$c
        fi
    done
    COMP_WORDS+=("$word")
}

# complete PROGRAM LINE: the candidates for the last word of LINE (a line ending in a space
# completes a new, empty word), sorted, one a line.
complete_line() {
    local program=$1 line=$2 function
    function=$(complete -p "${program##*/}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    split_words "$line"
    COMP_WORDS[0]=$program
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$program ${line#* }"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "${program##*/}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local name=$1 program=$2 line=$3 want=$4 got
    got=$(complete_line "$program" "$line")
    if [[ $got != "$want" ]]; then
        echo "FAIL: $name: '$line' completes to:"
        printf '  %s\n' "${got:-(nothing)}"
        echo "  instead of:"
        printf '  %s\n' "${want:-(nothing)}"
        failures=$((failures + 1))
    fi
}

# expect_options NAME PROGRAM LINE "WANTED..." "UNWANTED...": options that other commands may
# gain are not listed in full, only those that must and must not be offered.
expect_options() {
    local name=$1 program=$2 line=$3 got option
    got=$(complete_line "$program" "$line")
    for option in $4; do
        if ! grep -qx -- "$option" <<<"$got"; then
            echo "FAIL: $name: '$line' does not offer $option; it offers:"
            printf '  %s\n' "${got:-(nothing)}"
            failures=$((failures + 1))
        fi
    done
    for option in $5; do
        if grep -qx -- "$option" <<<"$got"; then
            echo "FAIL: $name: '$line' offers $option, which is not an option of that command"
            failures=$((failures + 1))
        fi
    done
}

lines() { printf '%s\n' "$@" | sort; }

demo="--source $library --target $scratch/none.xml"
expect "commands" "$cli" "quarrow-cli " "$(lines info rewrite list extract playlists resync)"
expect "a command's start" "$cli" "quarrow-cli re" "$(lines rewrite resync)"
expect "the program's options" "$cli" "quarrow-cli --v" "--version"
expect_options "a command's options" "$cli" "quarrow-cli extract --s" "--source --sync --settings" "--json"
expect_options "options of another command" "$cli" "quarrow-cli list --" \
    "--source --target --json --settings --quiet --help --help-all" "--sync --playlist --artist"
expect "a file for --source" "$cli" "quarrow-cli list --source mu" "$(lines "music folder" "music library.xml")"
expect "a file after --source=" "$cli" "quarrow-cli list --source=mu" "$(lines "music folder" "music library.xml")"
expect "a folder for --sync" "$cli" "quarrow-cli extract --sync mu" "music folder"
expect "the choices of --copy-names" "$cli" "quarrow-cli extract --copy-names " "$(lines ids readable)"
expect "a choice's start" "$cli" "quarrow-cli extract --copy-names r" "readable"
expect "a folder for --to" "$cli" "quarrow-cli playlists --to mu" "music folder"
expect_options "the playlists' options" "$cli" "quarrow-cli playlists --n" "--nfc --nfd" "--no-sync --no-m3u8"
expect "files for info" "$cli" "quarrow-cli info se" "settings.ini"
expect "no files for list" "$cli" "quarrow-cli list --json " ""
expect "no value after an option without one" "$cli" "quarrow-cli extract --no-sync --q" "--quiet"
expect "playlist ids of the named library" "$cli" "quarrow-cli extract $demo --playlist 7" \
    "$(lines 729D38E7A6AB0282)"
expect "playlist ids for the server's playlists" "$cli" "quarrow-cli playlists $demo --playlist 7" \
    "$(lines 729D38E7A6AB0282)"
expect "every playlist id" "$cli" "quarrow-cli extract $demo --playlist " "$(lines 3702D8FD24CC95A7 \
    5FCD86E3824B14A5 179031607E7F772F 729D38E7A6AB0282 4F9BC865F72DD8BA EA7C2831BF6B1FFF)"
expect "artist names, unquoted" "$cli" "quarrow-cli extract $demo --artist L" "Léa Moreau"
expect "artist names after a quote" "$cli" "quarrow-cli extract $demo --artist \"Zo" "Zoë & the Paper Boats"
expect "artist names after an escaped space" "$cli" "quarrow-cli extract $demo --artist The\\ L" \
    "The Lanterns of Orrin"
cat >"$scratch/no-artist.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict>
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Artist</key><string>Zed</string></dict>
<key>2</key><dict><key>Track ID</key><integer>2</integer></dict>
</dict></dict></plist>
XML
expect "no artist name for the tracks without one" "$cli" \
    "quarrow-cli extract --source $scratch/no-artist.xml --target $scratch/none.xml --artist " "Zed"
expect "no artists from a library that cannot be read" "$cli" \
    "quarrow-cli extract --source $scratch/settings.ini --artist " ""

if [[ -n $window ]]; then
    expect_options "the window's options" "$window" "quarrow --s" "--settings --source" "--sync"
    expect "a file for the window's --target" "$window" "quarrow --target se" "settings.ini"
fi

if ((failures > 0)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "completion: all cases passed"
