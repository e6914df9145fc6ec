#!/usr/bin/env python3
"""Checks the text files of the App's text table.

Usage: check_texts.py KEYS_HEADER TEXTS_FOLDER

KEYS_HEADER is the key list (keys.h); TEXTS_FOLDER holds one "<language>.json" per language,
a JSON object from key to text, and "exceptions.txt" (see below). Every file must:
  - be UTF-8 and valid JSON, with valid escapes and no unpaired surrogates;
  - hold every key of the list exactly once, no other key, in the order of the list;
  - give every key a non-empty text;
  - hold the placeholder of a template key ("{model}", "{name}") exactly once, and no
    placeholder in any other text;
  - write invisible characters (no-break space, line and paragraph separators, other
    spacing and format characters, controls) and the no-break hyphen as escapes, so that a
    reader sees them;
  - hold no control character in a text but the line feed and the tab;
  - write the names a line must not break ("Wi-Fi", as "WI-FI" too) with a no-break hyphen
    (\u2011), in every language.
Every text of a translation (a language other than English) must, measured against the English
text of its key:
  - differ from it, unless exceptions.txt lets it equal the English text (and then equal it);
  - be in Unicode NFC form;
  - be in upper case, apart from placeholders and the words every language keeps;
  - keep those words ("CRATELOOM", "USB", "Wi-Fi", ...) and the panel buttons ("[USER]");
  - keep the line breaks and other invisible characters, unless exceptions.txt says otherwise (a
    no-break space, \u00a0 or the narrow \u202f, that holds a mark to its word may be added);
  - part no mark from its word with a blank or a line break, in every text (those with a name
    slot and those listed under "breaks" too): a line may start with none of ? ! : ; ) » nor end
    with ( or «, so French writes a no-break space (\u00a0, or the narrow \u202f) there, the
    others none; a line may break at every blank of the Unicode category Zs but \u00a0, \u202f
    and the figure space \u2007, at the zero-width space \u200b and at a line break;
  - start or end with a blank only where the English text does;
  - use the quotation marks of its language, in pairs.
exceptions.txt holds lines "<language> <rule>: <key> <key> ...", '#' starting a comment; the
rules are "same" (the text is the English one) and "breaks" (its line breaks differ).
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

EXCEPTIONS = "exceptions.txt"
EXCEPTION_RULES = ("same", "breaks")
EXCEPTION_LINE = re.compile(r"^(\w+)\s+(\w+):(.*)$")
# Names that stay as the English writes them in every language; the case check looks past them.
KEPT_WORDS = ("CRATELOOM", "/EXPANSION", "USB", "Wi\u2011Fi", "2.4GHz")
# The no-break hyphen, which looks like the plain one: written as an escape, and, unlike the
# invisible characters, free to come and go with the words that hold it.
NO_BREAK_HYPHEN = "\u2011"
ESCAPED_NO_BREAK_HYPHEN = "\\u2011"
# Names whose parts a line must not put on two lines, as written with a plain hyphen (in any case).
HELD_NAMES = re.compile(r"(?<![A-Za-z])wi-fi(?![A-Za-z])", re.IGNORECASE)
PANEL_BUTTON = re.compile(r"\[[^\]]*\]")
QUOTE_MARKS = "\"„“”‘’«»"
# Opening and closing quotation mark of each language; the others use the plain '"'.
QUOTES = {"de": "„“", "pt": "“”", "vi": "“”"}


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
    if character == NO_BREAK_HYPHEN:
        return True
    return unicodedata.category(character) in ("Zs", "Zl", "Zp", "Cf", "Cc", "Co", "Cn")


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def shown(character):
    return f"U+{ord(character):04X}"


def kept_word(word):
    return re.compile(r"(?<![A-Za-z])" + re.escape(word) + r"(?![A-Za-z])")


def invisible(text):
    """The characters a text file writes as escapes, in text order."""
    return [c for c in text if c in "\n\t" or (must_be_escaped(c) and c != NO_BREAK_HYPHEN)]


# A mark that belongs to the word before it, and one that belongs to the word after it.
CLOSING_MARKS = "?!:;)»"
OPENING_MARKS = "(«"
# The blanks a line does not break at: the no-break space, the narrow one and the figure space.
NO_BREAK_SPACES = "\u00a0\u202f\u2007"


def breaks_line(character):
    """Whether a line may break at the character: a blank of any width but the no-break ones, the
    zero-width space, a tab, a line feed, a line or paragraph separator."""
    if character in NO_BREAK_SPACES:
        return False
    return unicodedata.category(character) in ("Zs", "Zl", "Zp") or character in "\t\n\u200b"


BREAKABLE = re.escape("".join(chr(code) for code in range(sys.maxunicode + 1) if breaks_line(chr(code))))
LOOSE_MARK = re.compile(f"[{BREAKABLE}]+[{re.escape(CLOSING_MARKS)}]|[{re.escape(OPENING_MARKS)}][{BREAKABLE}]+")
# The no-break spaces that hold a mark to its word: the full one and the narrow one French
# typography sets before ? ! ; (and the full one before : and inside « »).
HOLDING_SPACES = "\u00a0\u202f"
HELD_MARK = re.compile(f"[{HOLDING_SPACES}](?=[{re.escape(CLOSING_MARKS)}])|"
                       f"(?<=[{re.escape(OPENING_MARKS)}])[{HOLDING_SPACES}]")


def invisible_difference(text, source):
    """Why a translation's invisible characters are not the English text's, in words."""
    kept, wanted = kept_invisible(text), kept_invisible(source)
    extra = [c for c in set(kept) if kept.count(c) > wanted.count(c)]
    lacking = [c for c in set(wanted) if wanted.count(c) > kept.count(c)]
    parts = []
    if extra:
        parts.append("it adds " + ", ".join(f"{shown(c)} {unicodedata.name(c, '')}".strip() for c in sorted(extra)))
    if lacking:
        parts.append("it lacks " + ", ".join(f"{shown(c)} {unicodedata.name(c, '')}".strip() for c in sorted(lacking)))
    if not parts:
        parts.append(f"it holds them in another order {[shown(c) for c in kept]}")
    because = ("; a no-break space (\\u00a0, \\u202f) may be added only right before ? ! : ; ) » or after ( «"
               if any(c in HOLDING_SPACES for c in extra) else "")
    return "; ".join(parts) + because


def kept_invisible(text):
    """The invisible characters a translation must keep: all but the no-break spaces that hold a
    mark to its word."""
    return invisible(HELD_MARK.sub("", text))


def read_exceptions(path, keys):
    """{language: {rule: set of keys}} and the faults of the file."""
    exceptions = {language: {rule: set() for rule in EXCEPTION_RULES}
                  for language in LANGUAGES if language != "en"}
    faults = []
    if not path.is_file():
        return exceptions, [f"{path}: missing"]
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        match = EXCEPTION_LINE.match(line)
        if not match:
            faults.append(f"{path}:{number}: not \"<language> <rule>: <keys>\"")
            continue
        language, rule, listed = match.groups()
        if language not in exceptions:
            faults.append(f"{path}:{number}: \"{language}\" is not a translated language")
            continue
        if rule not in EXCEPTION_RULES:
            faults.append(f"{path}:{number}: \"{rule}\" is not a rule ({', '.join(EXCEPTION_RULES)})")
            continue
        for key in listed.split():
            if key not in keys:
                faults.append(f"{path}:{number}: \"{key}\" is not a key of the text table")
            exceptions[language][rule].add(key)
    return exceptions, faults


def check_translation(path, language, texts, english, exceptions, key_lines):
    """The faults of one translation against the English texts."""
    faults = []
    opening, closing = QUOTES.get(language, '""')
    for key, text in texts.items():
        source = english.get(key)
        if not isinstance(text, str) or not text or not isinstance(source, str):
            continue

        def fault(message):
            faults.append(f"{path}:{key_lines.get(key, 1)}: \"{key}\" {message}")

        if key in exceptions["same"]:
            if text != source:
                fault(f"differs from the English text, but {EXCEPTIONS} lists it as the same")
            continue
        if text == source:
            fault(f"is the English text; translate it or list it in {EXCEPTIONS}")
            continue
        if unicodedata.normalize("NFC", text) != text:
            fault("must be in NFC form (precomposed letters, as \"Ệ\" is one character)")
        bare = PLACEHOLDER.sub("", text)
        for word in KEPT_WORDS:
            pattern = kept_word(word)
            bare = pattern.sub("", bare)
            if len(pattern.findall(text)) != len(pattern.findall(source)):
                fault(f'must hold "{word}" as often as the English text does')
        if bare != bare.upper():
            fault("is not in upper case")
        if sorted(PANEL_BUTTON.findall(text)) != sorted(PANEL_BUTTON.findall(source)):
            fault(f"must keep the panel buttons {PANEL_BUTTON.findall(source)}")
        if key not in exceptions["breaks"] and kept_invisible(text) != kept_invisible(source):
            wanted = [shown(c) for c in kept_invisible(source)]
            fault(f"must keep the line breaks and invisible characters of the English text {wanted} "
                  f"({invisible_difference(text, source)}), or be listed under \"breaks\" in {EXCEPTIONS}")
        loose = LOOSE_MARK.findall(text)
        if loose:
            instead = ("a no-break space (\\u00a0, or the narrow \\u202f) before ? ! : ; and inside « », "
                       "no blank inside ( )" if language == "fr"
                       else "no blank there (or a no-break space, \\u00a0)")
            fault(f"parts a mark from its word with a blank or a line break {loose}, so a line may start "
                  f"or end with it: write {instead}")
        if (text[0] == " " and source[0] != " ") or (text[-1] == " " and source[-1] != " "):
            fault("starts or ends with a blank where the English text does not")
        marks = "".join(c for c in text if c in QUOTE_MARKS)
        if marks != (opening + closing) * (len(marks) // 2) or len(marks) % 2:
            fault(f"must quote as {opening}...{closing}")
    return faults


def check_file(path, keys):
    """The faults of one file, and its texts and their lines (empty when it cannot be read)."""
    faults = []

    def fault(line, message):
        faults.append(f"{path}:{line}: {message}")

    try:
        raw = path.read_bytes().decode("utf-8")
    except UnicodeDecodeError as error:
        fault(1, f"not UTF-8 ({error})")
        return faults, {}, {}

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
        return faults, {}, {}
    if not isinstance(document, dict) or len(members) != 1:
        fault(1, "must be one JSON object from key to text")
        return faults, {}, {}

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
        for name in sorted(set(HELD_NAMES.findall(text))):
            fault(line, f'"{key}" writes "{name}" with a plain hyphen, where a line may break it: '
                        f'write "{name.replace("-", ESCAPED_NO_BREAK_HYPHEN)}" (U+2011, the no-break hyphen)')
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
    return faults, document, key_lines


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
    files = {}
    for language in LANGUAGES:
        path = folder / f"{language}.json"
        if not path.is_file():
            faults.append(f"{path}: missing")
            continue
        file_faults, texts, key_lines = check_file(path, keys)
        faults += file_faults
        files[language] = (texts, key_lines)
    exceptions, exception_faults = read_exceptions(folder / EXCEPTIONS, keys)
    faults += exception_faults
    english, _ = files.get("en", ({}, {}))
    for language, (texts, key_lines) in files.items():
        if language != "en" and english:
            faults += check_translation(folder / f"{language}.json", language, texts, english,
                                        exceptions[language], key_lines)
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
