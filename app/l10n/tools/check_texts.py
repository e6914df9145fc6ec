#!/usr/bin/env python3
"""Checks the text files of the App's text table.

Usage: check_texts.py KEYS_HEADER TEXTS_FOLDER

KEYS_HEADER is the key list (keys.h); TEXTS_FOLDER holds one "<language>.json" per language,
a JSON object from key to text. Every file must:
  - be UTF-8 and valid JSON, with valid escapes and no unpaired surrogates;
  - hold every key of the list exactly once, no other key, in the order of the list;
  - give every key a non-empty text;
  - hold the placeholder of a template key ("{model}", "{name}") exactly once, and no
    placeholder in any other text;
  - write invisible characters (no-break space, line and paragraph separators, other
    spacing and format characters, controls) as escapes, so that a reader sees them;
  - hold no control character in a text but the line feed and the tab.
Prints each fault as "file:line: message" and exits with 1 when there is one.
"""

import json
import pathlib
import re
import sys
import unicodedata

LANGUAGES = ("de", "en", "es", "fr", "id", "pt", "vi", "zh")

KEY_ENTRY = re.compile(r"^\s*(TEXT|TEMPLATE)\((\w+)(?:,\s*(\w+))?\)")
PLACEHOLDER = re.compile(r"\{(\w*)\}")


def read_keys(header_path):
    """The keys in list order, as {file name: placeholder or None}."""
    keys = {}
    for line in pathlib.Path(header_path).read_text(encoding="utf-8").splitlines():
        match = KEY_ENTRY.match(line)
        if match:
            kind, name, parameter = match.groups()
            # A key that is a C++ keyword carries a trailing underscore in code only.
            keys[name.rstrip("_")] = parameter if kind == "TEMPLATE" else None
    return keys


def must_be_escaped(character):
    if character == " ":
        return False
    return unicodedata.category(character) in ("Zs", "Zl", "Zp", "Cf", "Cc", "Co", "Cn")


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def check_file(path, keys):
    faults = []

    def fault(line, message):
        faults.append(f"{path}:{line}: {message}")

    try:
        raw = path.read_bytes().decode("utf-8")
    except UnicodeDecodeError as error:
        fault(1, f"not UTF-8 ({error})")
        return faults

    for offset, character in enumerate(raw):
        if character not in "\n\t" and must_be_escaped(character):
            fault(line_of(raw, offset),
                  f"raw U+{ord(character):04X} {unicodedata.name(character, '')}: "
                  f"write it as \\u{ord(character):04x}")

    members = []

    def keep_pairs(pairs):
        members.append(pairs)
        return dict(pairs)

    try:
        document = json.loads(raw, object_pairs_hook=keep_pairs)
    except json.JSONDecodeError as error:
        fault(error.lineno, f"not valid JSON: {error.msg}")
        return faults
    if not isinstance(document, dict) or len(members) != 1:
        fault(1, "must be one JSON object from key to text")
        return faults

    # Lines of the members, for the messages: each member starts its own line.
    key_lines = {}
    for number, line in enumerate(raw.splitlines(), start=1):
        match = re.match(r'\s*"(\w+)"\s*:', line)
        if match:
            key_lines.setdefault(match.group(1), number)

    seen = set()
    for key, text in members[0]:
        line = key_lines.get(key, 1)
        if key in seen:
            fault(line, f'"{key}" is given twice')
            continue
        seen.add(key)
        if key not in keys:
            fault(line, f'"{key}" is not a key of the text table')
            continue
        if not isinstance(text, str):
            fault(line, f'"{key}" must have a text')
            continue
        if not text:
            fault(line, f'"{key}" has an empty text')
            continue
        try:
            text.encode("utf-8")
        except UnicodeEncodeError:
            fault(line, f'"{key}" holds an escape of an unpaired surrogate')
            continue
        controls = sorted({c for c in text if unicodedata.category(c) == "Cc" and c not in "\n\t"})
        if controls:
            names = ", ".join(f"U+{ord(c):04X}" for c in controls)
            fault(line, f'"{key}" holds control characters ({names}); only \\n and \\t belong in a text')
        expected = [keys[key]] if keys[key] else []
        found = PLACEHOLDER.findall(text)
        if found != expected:
            want = f'"{{{keys[key]}}}" once' if keys[key] else "no placeholder"
            fault(line, f'"{key}" must hold {want}, holds {["{" + p + "}" for p in found]}')

    missing = [key for key in keys if key not in seen]
    if missing:
        fault(1, "missing keys: " + ", ".join(missing))
    order = [key for key, _ in members[0]]
    if not missing and len(order) == len(keys) and order != list(keys):
        first = next(i for i, (given, listed) in enumerate(zip(order, keys)) if given != listed)
        fault(key_lines.get(order[first], 1),
              f'keys out of order: "{list(keys)[first]}" belongs here, as in the key list')
    return faults


def main(arguments):
    if len(arguments) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    keys = read_keys(arguments[0])
    if not keys:
        print(f"{arguments[0]}: no keys found", file=sys.stderr)
        return 2
    folder = pathlib.Path(arguments[1])
    faults = []
    for language in LANGUAGES:
        path = folder / f"{language}.json"
        if not path.is_file():
            faults.append(f"{path}: missing")
            continue
        faults += check_file(path, keys)
    extra = sorted(p.name for p in folder.glob("*.json") if p.stem not in LANGUAGES)
    faults += [f"{folder / name}: not a language of the text table" for name in extra]
    for message in faults:
        print(message)
    if faults:
        return 1
    print(f"{len(LANGUAGES)} text files, {len(keys)} keys each: fine")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
