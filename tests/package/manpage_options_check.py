#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Holds a manual page to the program it documents.

Every option that --help lists must have an entry in the page (with the same short form and
value), and the page must list no option that --help does not. For a program with commands,
this holds for each command: its options belong in the page's subsection of that command, and
the page's subsections must be the program's commands. The settings the page describes must be
keys the sources define; with --all-settings, every key must be there.

Usage: manpage_options_check.py PAGE PROGRAM [--commands] [--settings-from DIR] [--all-settings]
       manpage_options_check.py --self-test PAGE PROGRAM   (PAGE with commands, such as quarrow-cli.1)
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

# Options that QCommandLineParser gives every command; the page documents them once, under OPTIONS.
COMMON_OPTIONS = {"--help", "--help-all"}

# "  -q, --quiet  ...", "  --source <FILE>  ...", "  -n <N>  ...": the names, then the value.
OPTION_LINE = re.compile(r"^  ((?:--?[A-Za-z0-9][\w-]*)(?:, --?[A-Za-z0-9][\w-]*)*)(?: <([^>]+)>)?(?:\s|$)")
PAGE_OPTION = re.compile(r"((?:--?[A-Za-z0-9][\w-]*)(?:, --?[A-Za-z0-9][\w-]*)*)(?: (\S+))?")
COMMAND_LINE = re.compile(r"^  ([a-z][\w-]*)\s{2,}\S")
# A settings key as core/interfaces.h declares one.
SETTING_KEY = re.compile(r'constexpr\s+std::string_view\s+kSetting\w*\s*=\s*"([^"]+)"')


class Option:
    def __init__(self, names, value=None):
        names = names.split(", ")
        longs = [n for n in names if n.startswith("--")]
        self.name = longs[0] if longs else names[0]
        shorts = [n for n in names if n != self.name]
        self.short = ", ".join(shorts) if shorts else None
        self.value = value

    def spelt(self):
        text = f"{self.short}, {self.name}" if self.short else self.name
        return f"{text} <{self.value}>" if self.value else text

    def roff(self):
        name = self.name.replace("-", "\\-")
        if self.short:
            short = self.short.replace("-", "\\-").replace(", ", '" ", " ')
            value = f' " " \\fI{self.value}\\fP' if self.value else ""
            return f'.BR {short} ", " {name}{value}'
        return f'.BI {name} " {self.value}"' if self.value else f".B {name}"


def run_help(program, command=None):
    arguments = [program] + ([command] if command else []) + ["--help"]
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANGUAGE="en", LC_ALL="C.UTF-8")
    result = subprocess.run(arguments, capture_output=True, text=True, env=environment, check=False)
    if result.returncode != 0:
        sys.exit(f"FAIL: '{' '.join(arguments[1:])}' exits with {result.returncode}: {result.stderr.strip()}")
    return result.stdout.splitlines()


def block(lines, heading):
    """The lines under a heading such as 'Options:' up to the next blank line."""
    out, inside = [], False
    for line in lines:
        if line.strip() == heading:
            inside = True
        elif inside and not line.strip():
            break
        elif inside:
            out.append(line)
    return out


def help_options(lines, help_command):
    options = {}
    for line in block(lines, "Options:"):
        match = OPTION_LINE.match(line)
        if match:
            option = Option(match[1], match[2])
            options[option.name] = option
    # Every help lists --help; without it the help was not read, and an empty comparison would pass.
    if "--help" not in options:
        sys.exit(f"FAIL: no --help among the options that '{help_command}' prints; is its 'Options:' list "
                 f"still laid out as QCommandLineParser lays it out?")
    return options


def roff_arguments(text):
    """Splits a macro line's arguments as roff does: on spaces, keeping quoted ones whole."""
    return [a[1:-1] if a.startswith('"') else a for a in re.findall(r'"[^"]*"|\S+', text)]


def plain(text):
    text = re.sub(r"\\f[BIRP]|\\f\(..|\\&|\\\|", "", text)
    return text.replace("\\-", "-").replace("\\e", "\\")


def tag_text(line):
    """What a .TP tag line shows, as text."""
    macro, _, rest = line.partition(" ")
    arguments = roff_arguments(rest)
    if macro in (".B", ".I"):
        return plain(" ".join(arguments))
    if re.fullmatch(r"\.[BIR][BIR]", macro):
        return plain("".join(arguments))
    return plain(line)


def page_entries(path):
    """Maps (section, subsection) to the .TP tags under it, in the page's order."""
    entries, section, subsection, tag_next = {}, None, None, False
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            line = line.rstrip("\n")
            if line.startswith('.\\"'):
                continue
            if line.startswith(".SH "):
                section, subsection = plain(line[4:]).strip('"'), None
                entries.setdefault((section, None), [])
            elif line.startswith(".SS "):
                subsection = plain(line[4:]).strip('"')
                entries.setdefault((section, subsection), [])
            elif line == ".TP":
                tag_next = True
            elif tag_next:
                tag_next = False
                entries.setdefault((section, subsection), []).append((number, tag_text(line)))
    return entries


def page_options(tags, where, problems):
    options = {}
    for number, text in tags:
        if not text.startswith("-"):
            continue
        match = PAGE_OPTION.fullmatch(text)
        if not match:
            problems.append(f"line {number}: the entry '{text}' in {where} is not an option as --help spells one")
            continue
        option = Option(match[1], match[2])
        options[option.name] = option
    return options


def compare(page_name, where, help_command, in_help, in_page, problems):
    for name, option in in_help.items():
        documented = in_page.get(name)
        if documented is None:
            problems.append(f"{page_name}: '{help_command}' lists {option.spelt()}, but {where} of the page has no "
                            f"entry for it; add one there:\n      .TP\n      {option.roff()}\n      What it does.")
        elif (documented.short, documented.value) != (option.short, option.value):
            problems.append(f"{page_name}: {where} shows '{documented.spelt()}', but '{help_command}' lists "
                            f"'{option.spelt()}'")
    for name, option in in_page.items():
        if name not in in_help:
            problems.append(f"{page_name}: {where} of the page has an entry for {option.spelt()}, which "
                            f"'{help_command}' does not list")


def read_sources(folder):
    texts = []
    for sub in ("library", "core", "platform", "window", "cli"):
        for root, _, files in os.walk(os.path.join(folder, sub)):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    with open(os.path.join(root, name), encoding="utf-8") as source:
                        texts.append(source.read())
    return "\n".join(texts)


def check_man_warnings(page, problems):
    man = shutil.which("man")
    if not man:
        print("man is not installed; the page's roff is not checked for warnings")
        return
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_STDERR="1")
    result = subprocess.run([man, "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                            capture_output=True, text=True, env=environment, check=False)
    for line in result.stderr.splitlines():
        problems.append(f"{os.path.basename(page)}: man --warnings: {line}")
    if result.returncode != 0 and not result.stderr:
        problems.append(f"{os.path.basename(page)}: man exits with {result.returncode}")


def self_test(page, program):
    """Breaks the page in the ways a new option does and checks that each is named exactly."""
    import tempfile
    with open(page, encoding="utf-8") as source:
        text = source.read()
    entry = '.TP\n.BI \\-\\-output " FILE"\n'
    extract = text.index(".SS extract")
    if text.find(entry, extract) < 0:
        sys.exit("FAIL: the self-test needs the page's .SS extract to document --output")
    cases = [
        ("an option that the page lacks", text[:extract] + text[extract:].replace(entry, ".PP\n", 1),
         ["'quarrow-cli extract --help' lists --output <FILE>, but COMMANDS > .SS extract of the page has no entry",
          '.BI \\-\\-output " FILE"']),
        ("an option that the program lacks",
         text[:extract] + text[extract:].replace(entry, '.TP\n.B \\-\\-bogus\nNothing.\n' + entry, 1),
         ["COMMANDS > .SS extract of the page has an entry for --bogus, which 'quarrow-cli extract --help' does "
          "not list"]),
        ("a value that differs", text[:extract] + text[extract:].replace(entry, entry.replace("FILE", "PATH"), 1),
         ["COMMANDS > .SS extract shows '--output <PATH>', but 'quarrow-cli extract --help' lists "
          "'--output <FILE>'"]),
        ("a command that the page lacks", text.replace(".SS resync", ".SS resynk"),
         ["lists the command resync, but the page has no subsection '.SS resync' under COMMANDS",
          "the page has a subsection '.SS resynk' under COMMANDS"]),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        broken = os.path.join(folder, os.path.basename(page))
        for name, changed, wanted in cases:
            with open(broken, "w", encoding="utf-8") as out:
                out.write(changed)
            result = subprocess.run([sys.executable, os.path.abspath(__file__), broken, program, "--commands"],
                                    capture_output=True, text=True, check=False)
            missing = [w for w in wanted if w not in result.stdout]
            if result.returncode == 0 or missing:
                print(f"FAIL: {name}: exit {result.returncode}, the report lacks {missing}:\n{result.stdout}")
                failures += 1
    if failures:
        return 1
    print("the check names every broken entry exactly")
    return 0


def main():
    if sys.argv[1:2] == ["--self-test"] and len(sys.argv) == 4:
        return self_test(sys.argv[2], sys.argv[3])
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("--commands", action="store_true", help="the program has commands, each with its --help")
    parser.add_argument("--settings-from", metavar="DIR", help="the source tree that defines the settings keys")
    parser.add_argument("--all-settings", action="store_true", help="every key must be in the page's SETTINGS")
    arguments = parser.parse_args()

    page_name = os.path.basename(arguments.page)
    program_name = os.path.basename(arguments.program)
    entries = page_entries(arguments.page)
    problems = []

    top_help = run_help(arguments.program)
    compare(page_name, "OPTIONS", f"{program_name} --help", help_options(top_help, f"{program_name} --help"),
            page_options(entries.get(("OPTIONS", None), []), "OPTIONS", problems), problems)

    if arguments.commands:
        commands = [m[1] for m in map(COMMAND_LINE.match, block(top_help, "Commands:")) if m]
        if not commands:
            problems.append(f"'{program_name} --help' lists no commands")
        sections = [sub for (section, sub) in entries if section == "COMMANDS" and sub]
        for command in commands:
            where = f"COMMANDS > .SS {command}"
            if command not in sections:
                problems.append(f"{page_name}: '{program_name} --help' lists the command {command}, but the page "
                                f"has no subsection '.SS {command}' under COMMANDS")
                continue
            help_command = f"{program_name} {command} --help"
            in_help = {n: o for n, o in help_options(run_help(arguments.program, command), help_command).items()
                       if n not in COMMON_OPTIONS}
            in_page = page_options(entries[("COMMANDS", command)], where, problems)
            compare(page_name, where, help_command, in_help, in_page, problems)
        for section in sections:
            if section not in commands:
                problems.append(f"{page_name}: the page has a subsection '.SS {section}' under COMMANDS, but "
                                f"'{program_name} --help' lists no such command")

    if arguments.settings_from:
        sources = read_sources(arguments.settings_from)
        keys = set(SETTING_KEY.findall(sources))
        listed = {text for _, text in entries.get(("SETTINGS", None), [])}
        # Every described key must be one the sources use, as a kSetting constant or as a text.
        for key in sorted(k for k in listed - keys if f'"{k}"' not in sources):
            problems.append(f"{page_name}: SETTINGS describes '{key}', which the sources never use")
        if arguments.all_settings:
            for key in sorted(keys - listed):
                problems.append(f"{page_name}: the setting '{key}' is not described under SETTINGS; add one there:"
                                f"\n      .TP\n      .B {key}\n      What it holds, and its default.")

    check_man_warnings(arguments.page, problems)

    for problem in problems:
        print("FAIL:", problem)
    if problems:
        return 1
    print(f"{page_name}: the page and '{program_name} --help' agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
