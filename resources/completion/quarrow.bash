# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for quarrow-cli and quarrow.
#
# The commands and each command's options come from the program's own --help, so they stay in
# step with it. An option's value is completed by the name --help gives it: FILE, IN and OUT
# complete files, DIR folders, PERSISTENT_ID the playlist ids and NAME the artist names that
# 'quarrow-cli list' prints for the libraries named so far on the command line, and a name of
# choices (ids|readable) one of them.

# Prints one line per option of the program (or of its command): the option and its value name.
_quarrow_options()
{
    QT_QPA_PLATFORM=offscreen "$@" --help 2>/dev/null |
        sed -n '/^Options:/,/^$/s/^  \(-[A-Za-z0-9], \)\{0,1\}\(--[A-Za-z0-9][A-Za-z0-9-]*\)\( <\([^>]*\)>\)\{0,1\}.*/\2 \4/p'
}

# Removes one level of shell quoting from a word as typed, without evaluating it.
_quarrow_dequote()
{
    local word=$1 out='' i c
    case $word in
    \'*)
        word=${word#\'}
        printf '%s' "${word%\'}"
        return
        ;;
    \"*)
        word=${word#\"}
        word=${word%\"}
        ;;
    esac
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $c == \\ ]] && ((i + 1 < ${#word})); then
            ((i++))
            c=${word:i:1}
        fi
        out+=$c
    done
    printf '%s' "$out"
}

# Adds the lines of standard input that start with the typed word (unquoted) to COMPREPLY;
# readline quotes them as it does file names. Not for the end of a pipe: COMPREPLY would be
# set in a subshell.
_quarrow_reply_lines()
{
    local typed line
    typed=$(_quarrow_dequote "$cur")
    while IFS= read -r line; do
        [[ -n $line && $line == "$typed"* ]] && COMPREPLY+=("$line")
    done
    compopt -o filenames 2>/dev/null
}

# Runs 'quarrow-cli list' on the libraries and settings given so far on the command line.
_quarrow_list()
{
    local program=$1 i word value arguments=()
    for ((i = 2; i < cword; i++)); do
        word=${words[i]}
        case $word in
        --source | --target | --settings)
            ((i + 1 < cword)) || continue
            value=$(_quarrow_dequote "${words[i + 1]}")
            arguments+=("$word" "${value/#\~/$HOME}")
            ((i++))
            ;;
        --source=* | --target=* | --settings=*)
            value=$(_quarrow_dequote "${word#*=}")
            arguments+=("${word%%=*}" "${value/#\~/$HOME}")
            ;;
        esac
    done
    timeout 20 "$program" list --quiet "${arguments[@]}" 2>/dev/null
}

# Completes a value of an option or a command by its name in --help.
_quarrow_value()
{
    local program=$1 kind=$2
    case ${kind,,} in
    file | in | out) _filedir ;;
    dir) _filedir -d ;;
    persistent_id)
        _quarrow_reply_lines < <(_quarrow_list "$program" |
            sed -n '/^Playlists (/,/^Artists (/s/.*  (\([0-9A-Fa-f]\{1,\}\))$/\1/p')
        ;;
    name)
        # The row of the tracks without an artist is ticked with --without-artist, not by a name.
        _quarrow_reply_lines < <(_quarrow_list "$program" |
            sed -n '/^Artists (/,${/  (--without-artist)$/d;s/^  \[[ x]\] //p}')
        ;;
    *'|'*) mapfile -t COMPREPLY < <(compgen -W "${kind//|/ }" -- "$cur") ;;
    esac
}

_quarrow_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    local program=${words[0]/#\~/$HOME} i command=''
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            break
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$(_quarrow_options "$program" | cut -d' ' -f1)" -- "$cur")
        else
            local commands
            commands=$("$program" --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\)  .*/\1/p')
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        fi
        return
    fi

    local options option kind
    options=$(_quarrow_options "$program" "$command")
    if [[ $prev == --* ]]; then
        while read -r option kind; do
            if [[ $option == "$prev" ]]; then
                [[ -n $kind ]] && { _quarrow_value "$program" "$kind"; return; }
                break
            fi
        done <<<"$options"
    fi
    $split && return

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(cut -d' ' -f1 <<<"$options")" -- "$cur")
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    # A command whose usage line names arguments after [options] takes files there.
    if "$program" "$command" --help 2>/dev/null | grep -q '^Usage: .*\[options\] [A-Z]'; then
        _filedir
    fi
}

_quarrow()
{
    local cur prev words cword split
    _init_completion -s || return

    local program=${words[0]/#\~/$HOME} options option kind
    options=$(_quarrow_options "$program")
    if [[ $prev == --* ]]; then
        while read -r option kind; do
            if [[ $option == "$prev" ]]; then
                [[ -n $kind ]] && { _quarrow_value "$program" "$kind"; return; }
                break
            fi
        done <<<"$options"
    fi
    $split && return
    mapfile -t COMPREPLY < <(compgen -W "$(cut -d' ' -f1 <<<"$options")" -- "$cur")
}

complete -F _quarrow_cli quarrow-cli
complete -F _quarrow quarrow
