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

SOUND = (
    '{\n'
    '    "about": "ABOUT",\n'
    '    "delete": "DELETE",\n'
    '    "instruction": "ON THE {model}\\ndisplay:\\u2028",\n'
    '    "za": "Z-A"\n'
    '}\n'
)


def with_line(index, line):
    lines = SOUND.splitlines(keepends=True)
    lines[index] = line
    return "".join(lines)


# (case, the German file's bytes, a part of the expected message)
FAULTS = [
    ("missing key", SOUND.replace('    "za": "Z-A"\n', "").replace('display:\\u2028",', 'display:\\u2028"'),
     "missing keys: za"),
    ("empty text", SOUND.replace('"ABOUT"', '""'), '"about" has an empty text'),
    ("text not a string", SOUND.replace('"ABOUT"', "12"), '"about" must have a text'),
    ("invalid escape", SOUND.replace('"ABOUT"', '"AB\\qOUT"'), "not valid JSON"),
    ("raw line separator", SOUND.replace("\\u2028", "\u2028"), "raw U+2028"),
    ("raw no-break space", SOUND.replace("Z-A", "Z\u00a0A"), "raw U+00A0"),
    ("raw zero-width space", SOUND.replace("Z-A", "Z\u200bA"), "raw U+200B"),
    ("unpaired surrogate", SOUND.replace("Z-A", "Z\\ud800A"), "unpaired surrogate"),
    ("carriage return", SOUND.replace("Z-A", "Z\\rA"), "control characters (U+000D)"),
    ("duplicate key", with_line(1, '    "about": "ABOUT",\n    "about": "ABOUT",\n'), '"about" is given twice'),
    ("unknown key", with_line(1, '    "about": "ABOUT",\n    "abuot": "ABOUT",\n'),
     '"abuot" is not a key of the text table'),
    ("keyword key written as in code", SOUND.replace('"delete"', '"delete_"'), '"delete_" is not a key'),
    ("placeholder missing", SOUND.replace("{model}", "MODEL"), 'must hold "{model}" once'),
    ("placeholder twice", SOUND.replace("{model}", "{model} {model}"), 'must hold "{model}" once'),
    ("placeholder in a fixed text", SOUND.replace("Z-A", "Z-{name}"), '"za" must hold no placeholder'),
    ("keys out of order", SOUND.replace('"about": "ABOUT",\n    "delete": "DELETE"',
                                        '"delete": "DELETE",\n    "about": "ABOUT"'),
     'keys out of order: "about" belongs here'),
    ("not an object", '["ABOUT"]\n', "one JSON object"),
]


class CheckTextsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        (self.root / "keys.h").write_text(KEYS_HEADER, encoding="utf-8")
        self.texts = self.root / "texts"
        self.texts.mkdir()
        for language in check_texts.LANGUAGES:
            (self.texts / f"{language}.json").write_text(SOUND, encoding="utf-8")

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
