"""The faults check_texts.py must find, each in one file of an otherwise sound set."""

import contextlib
import io
import pathlib
import tempfile
import unittest

import check_texts

KEYS_HEADER = """
#define CRATELOOM_L10N_KEYS(TEXT, TEMPLATE) \\
    TEXT(about) \\
    TEXT(delete_) \\
    TEMPLATE(instruction, model) \\
    TEXT(za)
"""

ENGLISH = (
    '{\n'
    '    "about": "ABOUT",\n'
    '    "delete": "DELETE",\n'
    '    "instruction": "ON THE {model}\\ndisplay:\\u2028",\n'
    '    "za": "Z-A"\n'
    '}\n'
)

# A sound translation: every language but English gets it.
SOUND = (
    '{\n'
    '    "about": "ÜBER",\n'
    '    "delete": "LÖSCHEN",\n'
    '    "instruction": "AUF DEM {model}\\nDISPLAY:\\u2028",\n'
    '    "za": "Z-A"\n'
    '}\n'
)

TRANSLATED = [language for language in check_texts.LANGUAGES if language != "en"]
EXCEPTIONS = "# the sort order stays\n" + "".join(f"{language} same: za\n" for language in TRANSLATED)


def with_line(index, line):
    lines = SOUND.splitlines(keepends=True)
    lines[index] = line
    return "".join(lines)


# (case, the German file's bytes, a part of the expected message)
FAULTS = [
    ("missing key", SOUND.replace('    "za": "Z-A"\n', "").replace('DISPLAY:\\u2028",', 'DISPLAY:\\u2028"'),
     "missing keys: za"),
    ("empty text", SOUND.replace('"ÜBER"', '""'), '"about" has an empty text'),
    ("text not a string", SOUND.replace('"ÜBER"', "12"), '"about" must have a text'),
    ("invalid escape", SOUND.replace('"ÜBER"', '"ÜB\\qER"'), "not valid JSON"),
    ("raw line separator", SOUND.replace("\\u2028", "\u2028"), "raw U+2028"),
    ("raw no-break space", SOUND.replace("Z-A", "Z\u00a0A"), "raw U+00A0"),
    ("raw zero-width space", SOUND.replace("Z-A", "Z\u200bA"), "raw U+200B"),
    ("raw no-break hyphen", SOUND.replace("ÜBER", "Wi\u2011Fi"), "raw U+2011"),
    ("a name with a plain hyphen", SOUND.replace('"ÜBER"', '"ÜBER WI-FI"'),
     '"about" writes "WI-FI" with a plain hyphen, where a line may break it: write "WI\\u2011FI"'),
    ("unpaired surrogate", SOUND.replace("Z-A", "Z\\ud800A"), "unpaired surrogate"),
    ("carriage return", SOUND.replace("Z-A", "Z\\rA"), "control characters (U+000D)"),
    ("duplicate key", with_line(1, '    "about": "ÜBER",\n    "about": "ÜBER",\n'), '"about" is given twice'),
    ("unknown key", with_line(1, '    "about": "ÜBER",\n    "abuot": "ÜBER",\n'),
     '"abuot" is not a key of the text table'),
    ("keyword key written as in code", SOUND.replace('"delete"', '"delete_"'), '"delete_" is not a key'),
    ("placeholder missing", SOUND.replace("{model}", "MODEL"), 'must hold "{model}" once'),
    ("placeholder twice", SOUND.replace("{model}", "{model} {model}"), 'must hold "{model}" once'),
    ("placeholder in a fixed text", SOUND.replace("Z-A", "Z-{name}"), '"za" must hold no placeholder'),
    ("keys out of order", SOUND.replace('"about": "ÜBER",\n    "delete": "LÖSCHEN"',
                                        '"delete": "LÖSCHEN",\n    "about": "ÜBER"'),
     'keys out of order: "about" belongs here'),
    ("not an object", '["ABOUT"]\n', "one JSON object"),
]

# (case, the English file's bytes, the German file's bytes, a part of the expected message):
# the faults of a translation measured against the English text.
TRANSLATION_FAULTS = [
    ("English text left", ENGLISH, SOUND.replace('"ÜBER"', '"ABOUT"'), '"about" is the English text'),
    ("listed as English but translated", ENGLISH, SOUND.replace('"Z-A"', '"Z BIS A"'),
     '"za" differs from the English text, but exceptions.txt lists it as the same'),
    ("lower case", ENGLISH, SOUND.replace("LÖSCHEN", "Löschen"), '"delete" is not in upper case'),
    ("sharp s", ENGLISH, SOUND.replace("ÜBER", "GROß"), '"about" is not in upper case'),
    ("decomposed letter", ENGLISH, SOUND.replace("ÜBER", "U\u0308BER"), '"about" must be in NFC form'),
    ("line feed lost", ENGLISH, SOUND.replace("{model}\\nDISPLAY", "{model} DISPLAY"),
     '"instruction" must keep the line breaks'),
    ("line separator for a line feed", ENGLISH, SOUND.replace("\\nDISPLAY", "\\u2028DISPLAY"),
     '"instruction" must keep the line breaks'),
    ("no-break space added", ENGLISH, SOUND.replace("AUF DEM", "AUF\\u00a0DEM"),
     "it adds U+00A0 NO-BREAK SPACE; a no-break space (\\u00a0, \\u202f) may be added only right before"),
    ("narrow no-break space between words", ENGLISH, SOUND.replace("AUF DEM", "AUF\\u202fDEM"),
     "it adds U+202F NARROW NO-BREAK SPACE; a no-break space"),
    ("line feed lost, named", ENGLISH, SOUND.replace("{model}\\nDISPLAY", "{model} DISPLAY"),
     "it lacks U+000A"),
    ("leading blank", ENGLISH, SOUND.replace('"LÖSCHEN"', '" LÖSCHEN"'),
     '"delete" starts or ends with a blank where the English text does not'),
    ("trailing blank", ENGLISH, SOUND.replace('"LÖSCHEN"', '"LÖSCHEN "'),
     '"delete" starts or ends with a blank where the English text does not'),
    ("quotation marks of another language", ENGLISH, SOUND.replace("LÖSCHEN", '\\"LÖSCHEN\\"'),
     '"delete" must quote as „...“'),
    ("unpaired quotation mark", ENGLISH, SOUND.replace("LÖSCHEN", "„LÖSCHEN"),
     '"delete" must quote as „...“'),
    ("kept word translated", ENGLISH.replace('"DELETE"', '"DELETE BY Wi\\u2011Fi"'),
     SOUND.replace('"LÖSCHEN"', '"PER WLAN LÖSCHEN"'), '"delete" must hold "Wi\u2011Fi"'),
    ("panel button translated", ENGLISH.replace('"DELETE"', '"PRESS [USER]"'),
     SOUND.replace('"LÖSCHEN"', '"DRÜCKEN SIE [BENUTZER]"'), '"delete" must keep the panel buttons'),
    ("blank before a question mark", ENGLISH.replace('"DELETE"', '"DELETE ?"'),
     SOUND.replace('"LÖSCHEN"', '"LÖSCHEN ?"'), '"delete" parts a mark from its word with a blank or a line break'),
    ("blanks inside brackets", ENGLISH.replace('"DELETE"', '"DELETE ( ALL )"'),
     SOUND.replace('"LÖSCHEN"', '"LÖSCHEN ( ALLES )"'), "['( ', ' )']"),
    ("a template text's blank before a mark", ENGLISH, SOUND.replace("DISPLAY:", "DISPLAY :"),
     '"instruction" parts a mark from its word with a blank or a line break'),
]

# (case, the German file's bytes with "instruction" listed under "breaks", a part of the expected
# message): other line breaks are let pass there, a line break before a mark is not.
BREAKS_FAULTS = [
    ("line separator before a mark", SOUND.replace("DISPLAY:", "DISPLAY\\u2028:"), "['\\u2028:']"),
    ("line feed before a mark", SOUND.replace("DISPLAY:", "DISPLAY\\n:"), "['\\n:']"),
    ("blank and line separator before a mark", SOUND.replace("DISPLAY:", "DISPLAY \\u2028:"),
     "parts a mark from its word with a blank or a line break"),
    # The blanks of other widths and the zero-width space, where a line may break too.
    ("thin space before a mark", SOUND.replace("DISPLAY:", "DISPLAY\\u2009:"), "['\\u2009:']"),
    ("en space before a mark", SOUND.replace("DISPLAY:", "DISPLAY\\u2002:"), "['\\u2002:']"),
    ("zero-width space before a mark", SOUND.replace("DISPLAY:", "DISPLAY\\u200b:"), "['\\u200b:']"),
    ("ideographic space before a mark", SOUND.replace("DISPLAY:", "DISPLAY\\u3000:"), "['\\u3000:']"),
]

# (case, a line of exceptions.txt, a part of the expected message)
EXCEPTION_FAULTS = [
    ("language without translation", "en same: about", '"en" is not a translated language'),
    ("unknown language", "ja same: about", '"ja" is not a translated language'),
    ("unknown rule", "de loose: about", '"loose" is not a rule'),
    ("unknown key", "de same: abuot", '"abuot" is not a key of the text table'),
    ("not a rule line", "de about", 'not "<language> <rule>: <keys>"'),
]


class CheckTextsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        (self.root / "keys.h").write_text(KEYS_HEADER, encoding="utf-8")
        self.texts = self.root / "texts"
        self.texts.mkdir()
        self.write_sound_set()

    def write_sound_set(self, english=ENGLISH, translated=SOUND):
        (self.texts / "en.json").write_text(english, encoding="utf-8")
        for language in TRANSLATED:
            (self.texts / f"{language}.json").write_text(translated, encoding="utf-8")
        (self.texts / "exceptions.txt").write_text(EXCEPTIONS, encoding="utf-8")

    def tearDown(self):
        self.folder.cleanup()

    def run_check(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            code = check_texts.main([str(self.root / "keys.h"), str(self.texts)])
        return code, output.getvalue()

    def test_sound_files_pass(self):
        code, output = self.run_check()
        self.assertEqual(code, 0, output)

    def test_each_fault_is_found_and_named(self):
        for case, german, expected in FAULTS:
            with self.subTest(case):
                (self.texts / "de.json").write_text(german, encoding="utf-8")
                code, output = self.run_check()
                self.assertEqual(code, 1, output)
                self.assertIn("de.json", output)
                self.assertIn(expected, output)

    def test_each_fault_of_a_translation_is_found_and_named(self):
        for case, english, german, expected in TRANSLATION_FAULTS:
            with self.subTest(case):
                self.write_sound_set(english)
                (self.texts / "de.json").write_text(german, encoding="utf-8")
                code, output = self.run_check()
                self.assertEqual(code, 1, output)
                german_faults = [line for line in output.splitlines() if "de.json" in line]
                self.assertEqual(len(german_faults), 1, output)
                self.assertIn(expected, german_faults[0])

    def test_a_line_break_before_a_mark_is_refused_in_a_listed_text(self):
        for case, german, expected in BREAKS_FAULTS:
            with self.subTest(case):
                self.write_sound_set()
                with (self.texts / "exceptions.txt").open("a", encoding="utf-8") as file:
                    file.write("de breaks: instruction\n")
                (self.texts / "de.json").write_text(german, encoding="utf-8")
                code, output = self.run_check()
                self.assertEqual(code, 1, output)
                german_faults = [line for line in output.splitlines() if "de.json" in line]
                self.assertEqual(len(german_faults), 1, output)
                self.assertIn('"instruction" parts a mark from its word', german_faults[0])
                self.assertIn(expected, german_faults[0])

    def test_a_name_with_a_plain_hyphen_is_refused_in_english_too(self):
        self.write_sound_set(ENGLISH.replace('"DELETE"', '"BY Wi-Fi"'))
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        self.assertIn('en.json:3: "delete" writes "Wi-Fi" with a plain hyphen', output)

    def test_what_a_translation_may_do(self):
        cases = [
            # (case, English file, file of the language, its language or "*" for all, line added
            # to exceptions.txt)
            ("kept words and panel buttons stay as written",
             ENGLISH.replace('"DELETE"', '"PRESS [USER] BY Wi\\u2011Fi"'),
             SOUND.replace('"LÖSCHEN"', '"[USER] PER Wi\\u2011Fi DRÜCKEN"'), "*", ""),
            ("a blank the English text has", ENGLISH.replace('"DELETE"', '"DELETE "'),
             SOUND.replace('"LÖSCHEN"', '"LÖSCHEN "'), "*", ""),
            ("other line breaks where listed", ENGLISH, SOUND.replace("\\nDISPLAY", " DISPLAY"), "de",
             "de breaks: instruction"),
            ("the English text where listed", ENGLISH, SOUND.replace('"ÜBER"', '"ABOUT"'), "fr",
             "fr same: about  # a comment"),
            ("German quotation marks", ENGLISH, SOUND.replace("LÖSCHEN", "„LÖSCHEN“"), "de", ""),
            ("Portuguese quotation marks", ENGLISH, SOUND.replace("LÖSCHEN", "“EXCLUIR”"), "pt", ""),
            ("plain quotation marks in Chinese", ENGLISH, SOUND.replace("LÖSCHEN", '\\"删除\\"'), "zh", ""),
            ("a no-break space that holds a mark to its word", ENGLISH.replace('"DELETE"', '"DELETE ?"'),
             SOUND.replace('"LÖSCHEN"', '"SUPPRIMER\\u00a0?"'), "fr", ""),
            ("no blank before a mark", ENGLISH.replace('"DELETE"', '"DELETE ?"'),
             SOUND.replace('"LÖSCHEN"', '"LÖSCHEN?"'), "de", ""),
            ("a narrow no-break space that holds a mark to its word",
             ENGLISH.replace('"DELETE"', '"DELETE ?"'), SOUND.replace('"LÖSCHEN"', '"SUPPRIMER\\u202f?"'), "fr", ""),
            ("a no-break space before a mark in a template text", ENGLISH,
             SOUND.replace("DISPLAY:", "DISPLAY\\u00a0:"), "fr", ""),
            ("a narrow no-break space before a mark in a listed text", ENGLISH,
             SOUND.replace("\\nDISPLAY:", " DISPLAY\\u202f:"), "fr", "fr breaks: instruction"),
            ("a figure space, which does not break, before a mark in a listed text", ENGLISH,
             SOUND.replace("\\nDISPLAY:", " DISPLAY\\u2007:"), "de", "de breaks: instruction"),
        ]
        for case, english, translated, language, exception in cases:
            with self.subTest(case):
                if language == "*":
                    self.write_sound_set(english, translated)
                else:
                    self.write_sound_set(english)
                    (self.texts / f"{language}.json").write_text(translated, encoding="utf-8")
                with (self.texts / "exceptions.txt").open("a", encoding="utf-8") as file:
                    file.write(exception + "\n")
                code, output = self.run_check()
                self.assertEqual(code, 0, output)

    def test_each_fault_of_the_exceptions_is_found_and_named(self):
        for case, line, expected in EXCEPTION_FAULTS:
            with self.subTest(case):
                (self.texts / "exceptions.txt").write_text(EXCEPTIONS + line + "\n", encoding="utf-8")
                code, output = self.run_check()
                self.assertEqual(code, 1, output)
                self.assertIn(f"exceptions.txt:{len(TRANSLATED) + 2}: ", output)
                self.assertIn(expected, output)

    def test_missing_exceptions(self):
        (self.texts / "exceptions.txt").unlink()
        code, output = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("exceptions.txt: missing", output)

    def test_bytes_that_are_not_utf8(self):
        (self.texts / "de.json").write_bytes(SOUND.encode("utf-8").replace(b"Z-A", b"Z\xffA"))
        code, output = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("not UTF-8", output)

    def test_a_missing_language_and_a_stray_file(self):
        (self.texts / "vi.json").unlink()
        (self.texts / "ja.json").write_text(SOUND, encoding="utf-8")
        code, output = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("vi.json: missing", output)
        self.assertIn("ja.json: not a language of the text table", output)

    def test_a_fault_names_its_line(self):
        (self.texts / "fr.json").write_text(SOUND.replace('"Z-A"', '""'), encoding="utf-8")
        _, output = self.run_check()
        self.assertIn("fr.json:5: ", output)


if __name__ == "__main__":
    unittest.main()
