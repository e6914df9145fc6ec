#!/usr/bin/env python3
"""Writes the Corvane preset voice list: ../corvane/preset_voice_list_corvane.cpp (the records,
the address table and the two folder trees) and ../corvane/preset_voice_elements.inc (the element
entries of every voice).

The keyboard's real preset list is not available here. This builds a stand-in that keeps what
is known of it exactly: the bank layout with the number of voices on every bank LSB, the folder
layout with the number of voices in every folder, the element-count histogram and the kinds of
key-range layout with their counts, the kits' keys and listing orders, the rules of names, paths
and labels, and the voices, labels and listing orders known one by one (QUOTED_*, the kit table
in corvane_drum_kits.py and LEAF_ORDERS). The rest -- names, which program and folder each
keyboard voice has, element lists and key ranges, the other listing orders -- is invented from a
fixed seed, so a rerun writes the same files byte for byte.

Run it with /usr/bin/python3 after changing it; the build does not run it. With --check it
only compares its output with the files in the repository.
"""

import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvane_drum_kits as drum_kits  # noqa: E402
import corvane_names as names  # noqa: E402
import preset_list_writer as writer  # noqa: E402
import preset_model  # noqa: E402

SEED = 1797

NORMAL_ROOT, DRUM_ROOT = "EKB_LEGACY", "DRUM_KIT"
FULL = (writer.LOWEST_NOTE, writer.HIGHEST_NOTE)

# Category folders: voices directly below the normal root, voices below "Legacy".
CATEGORIES = (
    ("Piano", 1, 17), ("E.Piano", 10, 33), ("Organ", 54, 54), ("Accordion", 12, 18),
    ("Strings", 15, 36), ("Brass", 38, 68), ("Woodwind", 19, 37), ("Choir", 3, 28),
    ("A.Guitar", 10, 21), ("E.Guitar", 2, 56), ("Bass", 40, 53), ("Percussion", 16, 6),
    ("Pad", 71, 62), ("Synth", 99, 135),
)
# General-MIDI families, eight programs each: voices below "GM&QVZ" and below "GM2".
GM_FAMILIES = (
    ("Piano", 38, 24), ("ChromaticPerc", 20, 12), ("Organ", 36, 17), ("Guitar", 29, 24),
    ("Bass", 42, 16), ("Strings", 12, 10), ("Ensemble", 34, 17), ("Brass", 32, 19),
    ("Reed", 13, 8), ("Pipe", 8, 8), ("Synth.Lead", 36, 16), ("Synth.Pad", 29, 10),
    ("Synth.Effect", 56, 11), ("Ethnic", 21, 10), ("Percussive", 23, 13), ("SoundEffect", 50, 41),
)
DRUM_FOLDERS = ("DrumKit", "Legacy_DrumKit")

# Voices per bank LSB.
GM_LSB_COUNTS = {  # bank MSB 0, LSB 1 to 101: the variations below "GM&QVZ"
    1: 10, 3: 3, 6: 4, 8: 7, 12: 3, 14: 2, 16: 7, 17: 2, 18: 13, 19: 4, 20: 4, 24: 6, 25: 3,
    27: 7, 28: 2, 32: 18, 33: 4, 34: 3, 35: 12, 36: 1, 37: 3, 38: 1, 40: 27, 41: 15, 42: 4, 43: 6,
    45: 11, 64: 40, 65: 24, 66: 14, 67: 7, 68: 3, 69: 2, 70: 2, 71: 2, 72: 1, 96: 16, 97: 10,
    98: 4, 99: 1, 100: 1, 101: 1,
}
KEYBOARD_LSB_COUNTS = {
    0: {104: 3, 105: 4, 106: 4, 107: 4, 108: 6, 109: 6, 110: 5, 111: 6, 112: 100, 113: 66,
        114: 51, 115: 43, 116: 35, 117: 29, 118: 29, 119: 27, 120: 21, 121: 15, 122: 13, 123: 14,
        124: 11, 125: 9, 126: 9, 127: 7},
    104: {0: 65, 1: 43, 2: 36, 3: 28, 4: 31, 5: 23, 6: 18, 7: 13, 8: 12, 9: 14, 10: 17, 11: 13,
          12: 12, 13: 13, 14: 8, 15: 11, 16: 10, 17: 9, 18: 6, 19: 9, 20: 10, 21: 6, 22: 6, 23: 5,
          24: 5, 25: 7, 26: 4, 27: 5, 28: 6, 29: 5, 30: 3, 31: 3, 32: 4, 33: 4, 34: 4, 35: 4,
          36: 2, 37: 3, 38: 2, 39: 1, 40: 2, 41: 2, 42: 2, 43: 2, 44: 2, 45: 2, 46: 1, 47: 2,
          48: 2, 49: 2, 50: 2, 51: 1},
}
KEYBOARD_VOICES = {0: (79, 438), 104: (311, 186)}   # (directly in a category, below "Legacy")
DIRECT_ONLY = {104: {20, 23, 26} | set(range(28, 52)), 0: set()}
LEGACY_ONLY = {0: {125, 126}, 104: set()}
MSB64_VOICES, MSB64_LAST_PROGRAM = 42, 115

# GM2: the highest bank LSB of each program's variations, by family in program order (Piano's
# are fixed by its known listing order; the others are dealt to the family's programs).
GM2_HIGHEST_LSB = {
    "Piano": (2, 1, 1, 1, 3, 4, 3, 1), "ChromaticPerc": (2, 1, 1), "Organ": (3, 2, 2, 2),
    "Guitar": (5, 3, 2, 2, 1, 1, 1, 1), "Bass": (3, 2, 1, 1, 1), "Strings": (1, 1),
    "Ensemble": (3, 2, 1, 1, 1, 1), "Brass": (4, 3, 2, 1, 1), "Reed": (), "Pipe": (),
    "Synth.Lead": (3, 2, 1, 1, 1), "Synth.Pad": (1, 1), "Synth.Effect": (1, 1, 1),
    "Ethnic": (1, 1), "Percussive": (3, 1, 1), "SoundEffect": (9, 5, 5, 4, 3, 3, 2, 2),
}

# Programs of the keyboard's own voices, by category; and the few voices of a category that lie
# elsewhere: (category, directly, below "Legacy", programs).
KEYBOARD_PROGRAMS = {
    "Piano": (0, 1, 2, 3, 6), "E.Piano": (4, 5, 7),
    "Percussion": tuple(range(8, 16)) + (47, 108) + tuple(range(112, 120)),
    "Organ": tuple(range(16, 21)), "Accordion": (21, 22, 23), "A.Guitar": (24, 25, 104, 105, 106, 107),
    "E.Guitar": tuple(range(26, 32)), "Bass": tuple(range(32, 40)),
    "Strings": tuple(range(40, 47)) + (48, 49, 51, 110), "Choir": (52, 53, 54),
    "Brass": tuple(range(56, 64)), "Woodwind": tuple(range(64, 80)) + (109, 111),
    "Synth": tuple(range(80, 87)) + tuple(range(96, 101)) + (102, 103, 120, 121, 123, 124),
    "Pad": tuple(range(88, 96)),
}
KEYBOARD_OUTLIERS = (("Organ", 1, 0, (7,)), ("Brass", 2, 3, (55,)), ("Bass", 6, 8, (87,)))

# Voices known one by one: (msb, lsb, program) -> (folder below the normal root, name or None,
# element ranges as note names or None).
Q = None
L1 = ("C-2:G8",)
QUOTED = {
    (0, 0, 1): (Q, "BrightPiano", L1),
    (121, 0, 0): (Q, "GrandPiano", ("C-2:G8",) * 3),
    (0, 0, 46): (Q, "OrchestralHarp", ("C-2:B2", "E3:D#4", "E4:G8", "C3:D#3")),
    (0, 0, 48): (Q, "Strings1", ("C-2:G6", "C-2:G3", "C-2:G3", "G#6:G8", "G#6:G8")),
    (0, 40, 98): (Q, "GlockenChime", ("C-2:G8",) * 2),
    (0, 64, 66): (Q, "TenorSax2", ("C-2:C5", "C#5:G8")),
    (64, 0, 48): (Q, "Dog", Q),
    (0, 1, 0): (Q, Q, Q),
    (0, 112, 0): ("Legacy/Piano", "GrandPiano", Q),
    (0, 112, 1): ("Legacy/Piano", "BrightPiano", Q),
    (0, 112, 28): ("Legacy/E.Guitar", "MutedGuitar", L1),
    (0, 119, 28): ("Legacy/E.Guitar", "MutedGuitar", L1),
    (0, 112, 65): ("Legacy/Woodwind", "AltoSax", L1),
    (0, 114, 65): ("Legacy/Woodwind", "AltoSax", ("C-2:C6", "C#6:G8")),
    (0, 113, 6): ("Piano", Q, Q),
    (0, 120, 88): ("Legacy/Pad", "PanHeaven", ("C-2:G8",) * 4 + ("C-2:B5", "C6:G8") * 2),
    (0, 116, 50): ("Legacy/Pad", Q, Q),
    (104, 4, 101): ("Pad", Q, Q),
    (104, 0, 122): ("Legacy_DrumKit", "SeaShore", ("C-2:B6", "C7:G8")),
    (104, 0, 125): ("Legacy_DrumKit", "Helicopter", L1),
    (104, 0, 126): ("Legacy_DrumKit", "Applause1", L1),
    (104, 1, 126): ("Legacy_DrumKit", "Applause2", L1),
    (104, 0, 127): ("Legacy_DrumKit", "GunShot", ("C-2:B4", "C5:G8")),
}
# Listing orders that are known; the leaves not named here and not in ASCENDING_LEAVES list in an
# order of their own.
LEAF_ORDERS = {
    (NORMAL_ROOT, "Legacy_DrumKit"): ((104, 0, 122), (104, 0, 125), (104, 0, 126), (104, 1, 126),
                                      (104, 0, 127)),
    (NORMAL_ROOT, "GM2", "Piano"): tuple((121, lsb, pc) for lsb, pc in (
        (0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (0, 2), (1, 2), (0, 3), (1, 3), (0, 4), (0, 5),
        (1, 4), (1, 5), (2, 4), (2, 5), (3, 4), (3, 5), (4, 5), (0, 6), (1, 6), (2, 6), (3, 6),
        (0, 7), (1, 7))),
    (DRUM_ROOT, "DrumKit"): tuple((msb, 0, pc) for msb, pc in (
        (126, 106), (126, 46), (127, 69), (127, 66), (127, 67), (127, 68), (127, 70), (127, 71),
        (127, 72), (126, 20), (127, 91), (127, 41), (127, 89), (127, 90), (127, 86), (127, 87),
        (127, 88), (127, 8), (127, 32), (127, 0), (127, 58), (127, 59), (127, 57), (127, 56),
        (127, 27), (127, 25), (127, 60), (127, 61), (127, 4), (126, 67), (126, 40), (126, 43),
        (126, 44), (127, 48), (126, 110), (126, 109))),
    (DRUM_ROOT, "Legacy_DrumKit"): tuple((msb, 0, pc) for msb, pc in (
        (127, 1), (127, 40), (127, 16), (127, 24), (126, 49), (126, 35), (126, 8))),
}
ASCENDING_LEAVES = {(NORMAL_ROOT, "Piano"), (NORMAL_ROOT, "Choir"), (NORMAL_ROOT, "GM&QVZ", "Pipe"),
                    (NORMAL_ROOT, "GM2", "Reed"), (NORMAL_ROOT, "GM2", "Pipe")}

# Names: 222 names borne by more than one normal voice, 521 voices in all.
SHARED_NAMES, SHARED_NAME_VOICES = 222, 521
SHARED_PATHS = 15
GM_NAMESAKES = 45      # voices of the keyboard banks named after the general-MIDI program they play
# Element counts of the normal voices, and the kinds of key-range layout.
ELEMENT_COUNTS = {1: 456, 2: 758, 3: 180, 4: 181, 5: 63, 6: 71, 7: 20, 8: 25}
LAYOUTS = {  # kind: voices (with full-range layers where the kind allows both)
    "layers": 1518, "split": 25, "split+layers": 10, "repeated": 7, "repeated+layers": 4,
    "overlap": 91, "overlap+layers": 61, "gaps+layers": 38,
}
UNORDERED = 63
NARROWEST = 4

# Related general-MIDI families of each category: where a third voice of one name may stand.
CATEGORY_FAMILIES = {
    "Piano": ("Piano",), "E.Piano": ("Piano",), "Organ": ("Organ",), "Accordion": ("Organ",),
    "Strings": ("Strings", "Ensemble"), "Brass": ("Brass",), "Woodwind": ("Reed", "Pipe"),
    "Choir": ("Ensemble",), "A.Guitar": ("Guitar",), "E.Guitar": ("Guitar",), "Bass": ("Bass",),
    "Percussion": ("ChromaticPerc", "Percussive"), "Pad": ("Synth.Pad",),
    "Synth": ("Synth.Lead", "Synth.Effect"),
}


class Infeasible(Exception):
    pass


def stage_random(stage, attempt=0):
    """A stage may draw again after an infeasible attempt, each attempt with draws of its own."""
    return preset_model.stage_random(SEED, "%s:%d" % (stage, attempt))


def parse_ranges(texts):
    return [tuple(preset_model.note_number(end) for end in text.split(":")) for text in texts]


class Model(preset_model.ListModel):
    def __init__(self):
        super().__init__(NORMAL_ROOT, DRUM_ROOT)
        for name, _, _ in CATEGORIES:
            self.folders[(NORMAL_ROOT, name)] = writer.Folder(name, self.normal_root)
        legacy = writer.Folder("Legacy", self.normal_root)
        for name, _, _ in CATEGORIES:
            self.folders[(NORMAL_ROOT, "Legacy", name)] = writer.Folder(name, legacy)
        self.folders[(NORMAL_ROOT, "Legacy_DrumKit")] = writer.Folder("Legacy_DrumKit", self.normal_root)
        for branch in ("GM&QVZ", "GM2"):
            parent = writer.Folder(branch, self.normal_root)
            for name, _, _ in GM_FAMILIES:
                self.folders[(NORMAL_ROOT, branch, name)] = writer.Folder(name, parent)
        for name in DRUM_FOLDERS:
            self.folders[(DRUM_ROOT, name)] = writer.Folder(name, self.drum_root)

    def folder(self, path):
        return self.folders[tuple(path.split("/"))]

    def add(self, key, folder, kind, category):
        assert key not in self.voices, key
        voice = writer.Voice(*key)
        voice.folder, voice.kind, voice.category = folder, kind, category
        voice.drum = kind == "kit"
        voice.ranges = None
        quoted = QUOTED.get(key)
        if quoted is not None:
            voice.name = quoted[1]
            if quoted[2] is not None:
                voice.ranges = parse_ranges(quoted[2])
        self.voices[key] = voice
        return voice

    def normal(self):
        return [self.voices[key] for key in sorted(self.voices) if not self.voices[key].drum]


def gm_family(program):
    return GM_FAMILIES[program // 8][0]


# ---- Keys and folders ----

def build_gm_voices(model):
    rand = stage_random("general MIDI keys")
    for program in range(128):
        if program:
            model.add((0, 0, program), model.folders[(NORMAL_ROOT, "GM&QVZ", gm_family(program))],
                      "gm", gm_family(program))
        model.add((121, 0, program), model.folders[(NORMAL_ROOT, "GM2", gm_family(program))], "gm2",
                  gm_family(program))

    # GM2: a program's variations take bank LSB 1, 2, ... up to its highest.
    for family, _, _ in GM_FAMILIES:
        index = [f for f, _, _ in GM_FAMILIES].index(family)
        highest = list(GM2_HIGHEST_LSB[family]) + [0] * (8 - len(GM2_HIGHEST_LSB[family]))
        if family != "Piano":
            rand.shuffle(highest)
        for slot, top in enumerate(highest):
            program = index * 8 + slot
            for lsb in range(1, top + 1):
                model.add((121, lsb, program), model.folders[(NORMAL_ROOT, "GM2", family)], "gm2",
                          family)

    # Bank MSB 64: sound effects, all in one folder.
    effects = model.folders[(NORMAL_ROOT, "GM&QVZ", "SoundEffect")]
    others = [p for p in range(1, MSB64_LAST_PROGRAM) if p not in (2, 48)]
    programs = sorted([0, 48, MSB64_LAST_PROGRAM] + rand.sample(others, MSB64_VOICES - 3))
    for program in programs:
        model.add((64, 0, program), effects, "sfx", "SoundEffect")

    # Bank MSB 0, LSB 1 to 101: each LSB's voices go to the families that most need voices.
    need = {family: in_gm - (7 if family == "Piano" else 8) - (MSB64_VOICES if family == "SoundEffect" else 0)
            for family, in_gm, _ in GM_FAMILIES}
    quoted = [key for key in QUOTED if key[0] == 0 and 1 <= key[1] <= 101]
    for key in quoted:
        model.add(key, model.folders[(NORMAL_ROOT, "GM&QVZ", gm_family(key[2]))], "gm", gm_family(key[2]))
        need[gm_family(key[2])] -= 1
    for lsb in sorted(GM_LSB_COUNTS, key=lambda lsb: (-GM_LSB_COUNTS[lsb], lsb)):
        taken = {key[2] for key in quoted if key[1] == lsb}
        for _ in range(GM_LSB_COUNTS[lsb] - len(taken)):
            def free(family):
                index = [f for f, _, _ in GM_FAMILIES].index(family)
                return [p for p in range(index * 8, index * 8 + 8) if p not in taken]
            open_families = [f for f in need if need[f] > 0 and free(f)]
            most = max(need[f] for f in open_families)
            family = rand.choice([f for f in open_families if need[f] == most])
            program = rand.choice(free(family))
            taken.add(program)
            need[family] -= 1
            model.add((0, lsb, program), model.folders[(NORMAL_ROOT, "GM&QVZ", family)], "gm", family)
    assert all(value == 0 for value in need.values()), need


def keyboard_kinds(rand, quoted):
    """How many voices of each keyboard bank LSB lie directly in a category folder and how many
    below "Legacy": every LSB holds both unless it is one of the LSBs that hold one kind only."""
    split = {}
    for msb, counts in KEYBOARD_LSB_COUNTS.items():
        direct_total, _ = KEYBOARD_VOICES[msb]
        direct = {}
        room = {}
        for lsb, count in counts.items():
            fixed = [QUOTED[key][0] for key in quoted if key[:2] == (msb, lsb)]
            drums = fixed.count("Legacy_DrumKit")
            pinned_legacy = sum(1 for path in fixed if path.startswith("Legacy/"))
            pinned_direct = len(fixed) - drums - pinned_legacy
            if lsb in DIRECT_ONLY[msb]:
                direct[lsb] = room[lsb] = count
            elif lsb in LEGACY_ONLY[msb]:
                direct[lsb] = room[lsb] = 0
            else:
                direct[lsb] = max(1, pinned_direct)
                room[lsb] = count - drums - max(1, pinned_legacy)
        while sum(direct.values()) < direct_total:
            open_lsbs = sorted(lsb for lsb in direct if direct[lsb] < room[lsb])
            lsb = rand.choices(open_lsbs, [room[lsb] - direct[lsb] for lsb in open_lsbs])[0]
            direct[lsb] += 1
        for lsb, count in counts.items():
            drums = sum(1 for key in quoted if key[:2] == (msb, lsb) and QUOTED[key][0] == "Legacy_DrumKit")
            split[(msb, lsb)] = (direct[lsb], count - direct[lsb] - drums)
    return split


def build_keyboard_voices(model):
    """The category folders directly below the root and below "Legacy": bank MSB 0 with LSB 104 to
    127, and MSB 104. Each LSB's voices go, one at a time, to the group of voices (category,
    folder kind and programs) that most needs them for its number of programs."""
    quoted = [key for key in QUOTED if key[0] == 104 or (key[0] == 0 and key[1] >= 104)]
    for attempt in range(50):
        rand = stage_random("keyboard keys", attempt)
        keys = {}
        try:
            keys = place_keyboard_voices(rand, quoted)
        except Infeasible:
            continue
        break
    else:
        raise AssertionError("no placement of the keyboard voices")
    for key, (path, category) in sorted(keys.items()):
        kind = "legacy" if path.startswith("Legacy/") else "direct"
        if path == "Legacy_DrumKit":
            kind = "legacy drum"
        model.add(key, model.folder(NORMAL_ROOT + "/" + path), kind, category)


def place_keyboard_voices(rand, quoted):
    split = keyboard_kinds(rand, quoted)
    need = collections.Counter()   # (kind, category, programs) -> voices
    for category, direct, legacy in CATEGORIES:
        need[("direct", category, KEYBOARD_PROGRAMS[category])] += direct
        need[("legacy", category, KEYBOARD_PROGRAMS[category])] += legacy
    for category, direct, legacy, programs in KEYBOARD_OUTLIERS:
        need[("direct", category, KEYBOARD_PROGRAMS[category])] -= direct
        need[("legacy", category, KEYBOARD_PROGRAMS[category])] -= legacy
        need[("direct", category, programs)] += direct
        need[("legacy", category, programs)] += legacy
    keys = {}
    for key in quoted:
        path = QUOTED[key][0]
        category = path.split("/")[-1]
        keys[key] = (path, category)
        if path != "Legacy_DrumKit":
            kind = "legacy" if path.startswith("Legacy/") else "direct"
            main = (kind, category, KEYBOARD_PROGRAMS[category])
            need[next((g for g in need if g[:2] == (kind, category) and key[2] in g[2]), main)] -= 1
    banks = sorted(split, key=lambda bank: (-sum(split[bank]), bank))
    for msb, lsb in banks:
        taken = {key[2] for key in keys if key[:2] == (msb, lsb)}
        placed = collections.Counter(
            "legacy" if path.startswith("Legacy/") else "direct"
            for key, (path, _) in keys.items() if key[:2] == (msb, lsb) and path != "Legacy_DrumKit")
        direct, legacy = split[(msb, lsb)]
        slots = ["direct"] * (direct - placed["direct"]) + ["legacy"] * (legacy - placed["legacy"])
        for kind in slots:
            groups = [g for g in sorted(need) if g[0] == kind and need[g] > 0 and
                      any(p not in taken for p in g[2])]
            if not groups:
                raise Infeasible()
            most = max(need[g] / len(g[2]) for g in groups)
            group = rand.choice([g for g in groups if need[g] / len(g[2]) == most])
            program = rand.choice([p for p in group[2] if p not in taken])
            taken.add(program)
            need[group] -= 1
            keys[(msb, lsb, program)] = (("Legacy/" if kind == "legacy" else "") + group[1], group[1])
    if any(need.values()):
        raise Infeasible()
    return keys


def build_kits(model):
    for msb, program, name, folder, keys in drum_kits.kits():
        voice = model.add((msb, 0, program), model.folders[(DRUM_ROOT, folder)], "kit", "DrumKit")
        voice.name = name
        voice.keys = keys


# ---- Names ----

def name_pool(rand, taken):
    """Invented names by naming kind: "modifier base", then "base2" to "base4"."""
    def candidates(kind):
        return preset_model.modifier_names(
            rand, names.NAME_BASES[kind], names.NAME_MODIFIERS, 0.8,
            lambda base: [base + str(number) for number in (2, 3, 4)])
    return preset_model.NamePool(rand, taken, candidates, valid_name)


def valid_name(name):
    signs = set(" !&'+-_")
    return 3 <= len(name) <= 19 and all(c.isascii() and (c.isalnum() or c in signs) for c in name)


def naming_kind(voice):
    if voice.kind in ("direct", "legacy"):
        return voice.category
    return gm_family(voice.pc) if voice.kind in ("gm", "gm2") else "SoundEffect"


def assign_names(model):
    rand = stage_random("names")
    voices = model.voices
    kit_names = {voice.name for voice in voices.values() if voice.drum}
    fixed = set(names.GM_NAMES) | set(names.SFX_NAMES) | kit_names
    fixed |= {q[1] for q in QUOTED.values() if q[1] is not None}
    fixed |= {name for group in names.SPECIAL_NAMES.values() for name in group}
    # Each case partner is checked against its partner below, not against the pool.
    pool = name_pool(rand, fixed - set(names.CASE_PARTNERS))
    for program, name in enumerate(names.GM_NAMES):
        if program:
            voices[(0, 0, program)].name = name
        voices[(121, 0, program)].name = name
    effects = [name for name in names.SFX_NAMES if name != "Dog"]
    programs = sorted(key[2] for key in voices if key[0] == 64)
    effects.insert(programs.index(48), "Dog")
    for program, name in zip(programs, effects):
        voices[(64, 0, program)].name = name

    in_folder = collections.defaultdict(set)   # folder path -> lower-case names
    for voice in voices.values():
        if voice.name is not None and not voice.drum:
            in_folder[voice.folder.path].add(voice.name.lower())

    def free(predicate):
        return [v for _, v in sorted(voices.items()) if v.name is None and predicate(v)]

    def name(voice, text):
        voice.name = text
        in_folder[voice.folder.path].add(text.lower())

    keyboard = lambda v: v.kind in ("direct", "legacy")
    for partner, category in (("Steeldrums", "Percussion"), ("Panflute", "Woodwind")):
        name(rand.choice(free(lambda v: keyboard(v) and v.category == category)), partner)
    for category, special in sorted(names.SPECIAL_NAMES.items()):
        for text in special:
            name(rand.choice(free(lambda v: keyboard(v) and v.category == category)), text)

    # Keyboard voices named after the general-MIDI program they play, most of them in LSB 112:
    # the known ones, "Helicopter" among the drum-kit voices, and more up to their count.
    namesakes = sum(1 for v in voices.values() if keyboard(v) and v.name == names.GM_NAMES[v.pc]) + 1
    candidates = free(lambda v: keyboard(v) and v.lsb == 112) + free(lambda v: keyboard(v) and v.lsb != 112)
    first = candidates[:len(free(lambda v: keyboard(v) and v.lsb == 112))]
    rand.shuffle(first)
    rest = candidates[len(first):]
    rand.shuffle(rest)
    for voice in first + rest:
        if namesakes == GM_NAMESAKES:
            break
        text = names.GM_NAMES[voice.pc]
        if voice.name is None and text.lower() not in in_folder[voice.folder.path]:
            name(voice, text)
            namesakes += 1
    assert namesakes == GM_NAMESAKES

    # Pairs of one name in one Legacy folder: they share a path.
    legacy_leaves = [model.folders[(NORMAL_ROOT, "Legacy", c)] for c, _, _ in CATEGORIES]
    pairs = 2   # "AltoSax" and "MutedGuitar"
    while pairs < SHARED_PATHS:
        leaf = rand.choice(legacy_leaves)
        candidates = free(lambda v: v.folder is leaf)
        if len(candidates) < 2:
            continue
        text = pool.draw(leaf.name)
        for voice in rand.sample(candidates, 2):
            name(voice, text)
        pairs += 1

    # Keyboard voices of one category under one name, directly and below "Legacy", some with a
    # general-MIDI variation as a third bearer, until the shared names reach their count.
    bearers = collections.Counter(v.name for v in voices.values() if v.name is not None and not v.drum)
    shared = [text for text, count in bearers.items() if count > 1]
    groups = SHARED_NAMES - len(shared)
    triples = SHARED_NAME_VOICES - sum(bearers[text] for text in shared) - 2 * groups
    assert 0 <= triples <= groups, (groups, triples)
    categories = [c for c, _, _ in CATEGORIES]
    for number in range(groups):
        while True:
            category = rand.choice(categories)
            direct = free(lambda v: v.kind == "direct" and v.category == category)
            legacy = free(lambda v: v.kind == "legacy" and v.category == category)
            third = free(lambda v: v.kind in ("gm", "gm2") and v.lsb != 0 and
                         v.category in CATEGORY_FAMILIES[category])
            if direct and legacy and (number >= triples or third):
                break
        members = [rand.choice(direct), rand.choice(legacy)]
        if number < triples:
            members.append(rand.choice(third))
        text = pool.draw(category)
        for voice in members:
            name(voice, text)

    for voice in free(lambda v: True):
        name(voice, pool.draw(naming_kind(voice)))


# ---- Elements ----

def random_tiling(rand, zones):
    cuts = sorted(rand.sample(range(24, 109), zones - 1))
    while any(b - a < 6 for a, b in zip([0] + cuts, cuts + [128])):
        cuts = sorted(rand.sample(range(24, 109), zones - 1))
    bounds = [0] + cuts + [128]
    return [(bounds[i], bounds[i + 1] - 1) for i in range(zones)]


def random_partial(rand):
    while True:
        low = rand.choice((0, 0, rand.randrange(0, 110)))
        high = rand.choice((127, 127, rand.randrange(low + 6, 128))) if low < 121 else 127
        if (low, high) != FULL and high - low >= 6:
            return (low, high)


def layout_ranges(rand, layout, count):
    """count key ranges of the kind of layout, in key order of their lower ends."""
    while True:
        if layout == "split":
            ranges = random_tiling(rand, count)
        elif layout == "split+layers":
            zones = 3 if count >= 5 and rand.random() < 0.3 else 2
            ranges = [FULL] * (count - zones) + random_tiling(rand, zones)
        elif layout in ("repeated", "repeated+layers"):
            copies, zones = (2, 2)
            if layout == "repeated" and count == 6:
                copies, zones = rand.choice(((3, 2), (2, 3)))
            elif layout == "repeated+layers" and count >= 7 and rand.random() < 0.5:
                copies, zones = (3, 2)
            tiling = random_tiling(rand, zones)
            ranges = [FULL] * (count - copies * zones) + tiling * copies
        elif layout in ("overlap", "overlap+layers"):
            partials = count if layout == "overlap" else rand.randrange(2, count)
            cut = rand.randrange(36, 97)
            overlap = rand.randrange(6, 25)
            ranges = [(0, cut + overlap // 2), (cut - overlap // 2, 127)]
            ranges += [random_partial(rand) for _ in range(partials - 2)]
            ranges += [FULL] * (count - partials)
        else:  # gaps+layers
            partials = rand.randrange(1, count)
            ranges = [FULL] * (count - partials)
            edge = rand.random() < 0.5
            for _ in range(partials):
                ranges.append((rand.randrange(60, 110), 127) if edge else (0, rand.randrange(24, 80)))
        if classify(ranges) == layout:
            return sorted(ranges, key=lambda r: r[0])


def classify(ranges):
    """The kind of key-range layout: layers only, a split (ranges tile the keyboard), a split beside
    layers, one split repeated (with or without layers), partial ranges that overlap and cover the
    keyboard (with or without layers), or partial ranges with gaps that layers fill."""
    partial = [r for r in ranges if r != FULL]
    layers = len(ranges) - len(partial)
    if not partial:
        return "layers"
    covered = [0] * 128
    for low, high in partial:
        for note in range(low, high + 1):
            covered[note] += 1
    with_layers = "+layers" if layers else ""
    if all(c == 1 for c in covered):
        return "split" + with_layers
    copies = collections.Counter(partial)
    times = set(copies.values())
    if len(times) == 1 and all(c == next(iter(times)) for c in covered):
        return "repeated" + with_layers
    if all(covered):
        return "overlap" + with_layers
    return "gaps+layers" if layers else "uncovered"


def allowed_counts(layout):
    return {"split": {2}, "split+layers": set(range(3, 9)), "repeated": {4, 6},
            "repeated+layers": set(range(5, 9)), "overlap": set(range(2, 9)),
            "overlap+layers": set(range(3, 9)), "gaps+layers": set(range(2, 9))}[layout]


def keyboard_weight(voice):
    return {"direct": 0.5, "legacy": 0.4, "gm": 0.2, "gm2": 0.0}.get(voice.kind, -0.3)


def assign_elements(model):
    rand = stage_random("elements")
    voices = model.normal()
    pool = collections.Counter(ELEMENT_COUNTS)
    wanted = collections.Counter(LAYOUTS)
    for voice in voices:
        if voice.ranges is not None:
            pool[len(voice.ranges)] -= 1
            wanted[classify(voice.ranges)] -= 1
    open_voices = [v for v in voices if v.ranges is None]
    open_voices.sort(key=lambda v: rand.random() + keyboard_weight(v), reverse=True)
    chosen = iter(open_voices)
    for layout in sorted(wanted):
        if layout == "layers":
            continue
        for _ in range(wanted[layout]):
            voice = next(chosen)
            counts = [c for c in sorted(pool.elements()) if c in allowed_counts(layout)]
            count = rand.choice(counts)
            pool[count] -= 1
            voice.ranges = layout_ranges(rand, layout, count)
    rest = [v for v in voices if v.ranges is None]
    counts = sorted(pool.elements())
    rest.sort(key=lambda v: rand.random() + keyboard_weight(v))
    for voice, count in zip(rest, counts):
        voice.ranges = [FULL] * count
    assert all(v.ranges is not None for v in voices)

    # Two voices of one path differ in their elements (but for the two known single-element ones).
    by_path = collections.defaultdict(list)
    for voice in voices:
        by_path[voice.path].append(voice)
    for pair in by_path.values():
        if len(pair) == 2 and pair[0].ranges == pair[1].ranges and pair[0].name != "MutedGuitar":
            second = pair[1]
            swap = next(v for v in rest if len(v.ranges) != len(second.ranges) and
                        len(by_path[v.path]) == 1)
            second.ranges, swap.ranges = swap.ranges, second.ranges

    # Some voices list an element after one that starts higher.
    unordered = [v for v in voices if any(b[0] < a[0] for i, a in enumerate(v.ranges)
                                          for b in v.ranges[i + 1:])]
    eligible = [v for v in voices if v not in unordered and v.key_tuple not in QUOTED and
                len({r[0] for r in v.ranges}) > 1]
    for voice in rand.sample(eligible, UNORDERED - len(unordered)):
        ranges = list(voice.ranges)
        while ranges == sorted(ranges, key=lambda r: r[0]):
            rand.shuffle(ranges)
        voice.ranges = ranges


# ---- Listing orders and labels ----

def order_leaves(model):
    rand = stage_random("listing orders")
    by_folder = collections.defaultdict(list)
    for key in sorted(model.voices):
        by_folder[id(model.voices[key].folder)].append(model.voices[key])
    for leaf in model.top.leaves():
        members = by_folder[id(leaf)]
        path = tuple(leaf.path.split("/"))
        known = LEAF_ORDERS.get(path)
        if known is not None:
            assert sorted(known) == sorted(m.key_tuple for m in members), leaf.path
            leaf.voices = [model.voices[key] for key in known]
        elif path in ASCENDING_LEAVES:
            leaf.voices = members
        elif leaf.parent.name in ("GM&QVZ", "GM2"):
            leaf.voices = sorted(members, key=lambda v: (v.pc, v.lsb, v.msb))
        else:
            # The voices of one name stand together.
            rand.shuffle(members)
            ordered = []
            for voice in members:
                if voice not in ordered:
                    ordered += [v for v in members if v.name == voice.name]
            leaf.voices = ordered
        if known is None and path not in ASCENDING_LEAVES:
            for _ in range(100):
                if leaf.voices != members and [v.name for v in leaf.voices] != sorted(
                        v.name for v in leaf.voices):
                    break
                at = rand.randrange(len(leaf.voices) - 1)
                leaf.voices[at], leaf.voices[at + 1] = leaf.voices[at + 1], leaf.voices[at]


def build_model():
    model = Model()
    build_gm_voices(model)
    build_keyboard_voices(model)
    build_kits(model)
    for voice in model.voices.values():
        voice.key_tuple = (voice.msb, voice.lsb, voice.pc)
    assign_names(model)
    assign_elements(model)
    order_leaves(model)
    preset_model.write_labels(model.voices.values(), lambda voice: voice.drum)
    verify(model)
    return model


# ---- Checks ----

def histogram(values):
    return dict(sorted(collections.Counter(values).items()))


def verify(model):
    """Every count and rule the list keeps; the generator stops before writing if one fails."""
    voices = sorted(model.voices.values(), key=lambda v: v.key)
    normal = [v for v in voices if not v.drum]
    kits = [v for v in voices if v.drum]
    assert (len(voices), len(normal), len(kits)) == (1797, 1754, 43)
    assert sum(len(v.labels) for v in normal) == 4317 and sum(len(v.labels) for v in kits) == 2948
    assert len({v.name for v in voices}) == 1496
    # Banks.
    assert histogram(v.msb for v in voices) == {0: 954, 64: 42, 104: 502, 121: 256, 126: 12, 127: 31}
    per_lsb = lambda msb, lsbs: {lsb: n for lsb, n in histogram(v.lsb for v in voices if v.msb == msb).items()
                                 if lsb in lsbs}
    assert per_lsb(0, range(1, 104)) == GM_LSB_COUNTS
    assert per_lsb(0, range(104, 128)) == KEYBOARD_LSB_COUNTS[0]
    assert per_lsb(104, range(128)) == KEYBOARD_LSB_COUNTS[104]
    assert per_lsb(121, range(128)) == {0: 128, 1: 64, 2: 31, 3: 18, 4: 7, 5: 4, 6: 1, 7: 1, 8: 1, 9: 1}
    assert sorted(v.pc for v in voices if v.key_tuple[:2] == (0, 0)) == list(range(1, 128))
    msb64 = [v.pc for v in voices if v.msb == 64]
    assert {v.lsb for v in voices if v.msb in (64, 126, 127)} == {0}
    assert (min(msb64), max(msb64)) == (0, MSB64_LAST_PROGRAM)
    # Folders of the normal voices.
    for v in normal:
        head = v.path.split("/")[1]
        if v.msb == 121:
            assert v.folder.path == "EKB_LEGACY/GM2/" + gm_family(v.pc)
        elif v.msb == 64:
            assert v.folder.path == "EKB_LEGACY/GM&QVZ/SoundEffect"
        elif v.msb == 0 and v.lsb <= 101:
            assert v.folder.path == "EKB_LEGACY/GM&QVZ/" + gm_family(v.pc)
        else:
            assert head not in ("GM&QVZ", "GM2"), v.path
            if v.msb == 0:
                assert head != "Legacy_DrumKit"
                assert v.lsb not in LEGACY_ONLY[0] or head == "Legacy"
            elif v.lsb in DIRECT_ONLY[104]:
                assert head not in ("Legacy", "Legacy_DrumKit")
    for msb, (direct, legacy) in KEYBOARD_VOICES.items():
        bank = [v for v in normal if v.msb == msb]
        assert sum(1 for v in bank if v.kind == "direct") == direct
        assert sum(1 for v in bank if v.kind == "legacy") == legacy
        for lsb in KEYBOARD_LSB_COUNTS[msb]:
            kinds = {v.kind for v in bank if v.lsb == lsb} - {"legacy drum"}
            if lsb not in DIRECT_ONLY[msb] | LEGACY_ONLY[msb]:
                assert kinds == {"direct", "legacy"}, (msb, lsb)
    for name, direct, legacy in CATEGORIES:
        assert len(model.folders[(NORMAL_ROOT, name)].voices) == direct
        assert len(model.folders[(NORMAL_ROOT, "Legacy", name)].voices) == legacy
    for name, in_gm, in_gm2 in GM_FAMILIES:
        assert len(model.folders[(NORMAL_ROOT, "GM&QVZ", name)].voices) == in_gm
        assert len(model.folders[(NORMAL_ROOT, "GM2", name)].voices) == in_gm2
    # Programs of the categories.
    in_category = lambda c: [v.pc for v in normal if v.kind in ("direct", "legacy") and v.category == c]
    assert sum(1 for p in in_category("Brass") if 56 <= p <= 63) == 101
    assert sum(1 for p in in_category("Organ") if 16 <= p <= 23) == 107
    assert sum(1 for p in in_category("Bass") if 80 <= p <= 87) == 14
    assert (min(in_category("Pad")), max(in_category("Pad"))) == (50, 101)
    # Names and paths.
    bearers = collections.Counter(v.name for v in normal)
    shared = [n for n, c in bearers.items() if c > 1]
    assert (len(shared), sum(bearers[n] for n in shared)) == (SHARED_NAMES, SHARED_NAME_VOICES)
    assert all(valid_name(v.name) for v in normal)
    assert (min(len(v.name) for v in normal), max(len(v.name) for v in normal)) == (3, 19)
    lower = collections.defaultdict(set)
    for v in voices:
        lower[v.name.lower()].add(v.name)
    assert sorted(sorted(group) for group in lower.values() if len(group) > 1) == sorted(
        sorted(pair) for pair in names.CASE_PARTNERS.items())
    paths = collections.defaultdict(list)
    for v in voices:
        assert v.path == v.folder.path + "/" + v.name + ".uvf"
        paths[v.path.lower()].append(v)
    doubles = [b for b in paths.values() if len(b) > 1]
    assert len(doubles) == SHARED_PATHS and all(len(b) == 2 for b in doubles)
    assert all(b[0].path == b[1].path and b[0].path.startswith("EKB_LEGACY/Legacy/") for b in doubles)
    assert sum(1 for b in doubles if b[0].labels == b[1].labels) == 1
    kit_names = collections.Counter(v.name for v in kits)
    assert sorted(n for n, c in kit_names.items() if c > 1) == ["ElectroKit", "RockKit"]
    assert sum(1 for n in kit_names if " " in n or "&" in n) == 2
    assert max(len(v.name) for v in kits) == 16
    assert not set(kit_names) & {v.name for v in normal}
    # Elements of the normal voices.
    assert histogram(len(v.ranges) for v in normal) == ELEMENT_COUNTS
    assert histogram(classify(v.ranges) for v in normal) == dict(sorted(LAYOUTS.items()))
    assert sum(1 for v in normal if classify(v.ranges) == "split" and len(v.ranges) == 2) == 24
    assert sum(1 for v in normal if any(b[0] < a[0] for i, a in enumerate(v.ranges)
                                        for b in v.ranges[i + 1:])) == UNORDERED
    assert min(high - low + 1 for v in normal for low, high in v.ranges) == NARROWEST
    assert all(v.ranges == [FULL] for v in normal if len(v.ranges) == 1)
    # Kits.
    assert histogram(len(v.keys) for v in kits) == {
        13: 1, 32: 1, 34: 1, 37: 1, 40: 1, 61: 1, 62: 1, 66: 1, 70: 2, 71: 1, 72: 19, 77: 1, 78: 1, 79: 11}
    for v in kits:
        keys = [key for key, _ in v.keys]
        assert len(set(keys)) == len(keys) and 13 <= min(keys) and max(keys) <= 91
        for _, text in v.keys:
            assert text == text.lstrip() and text.isascii() and text.isprintable()
            assert all(c.isalnum() or c in " -!&'+,\"" for c in text), text
    assert max(len(label) for v in kits for label in v.labels) == 37
    empty = [(v.key_tuple, index) for v in kits for index, (_, text) in enumerate(v.keys) if not text]
    assert empty == [((126, 0, 46), i) for i in (6, 36, 37, 38, 39)]
    # Folders.
    nodes = list(model.top.post_order())
    assert len(nodes) == 69 and len(model.top.leaves()) == 63
    listed = [v for leaf in model.top.leaves() for v in leaf.voices]
    assert len(listed) == 1797 and {id(v) for v in listed} == {id(v) for v in voices}
    assert all(v.folder is leaf for leaf in model.top.leaves() for v in leaf.voices)
    for path, keys in LEAF_ORDERS.items():
        assert [v.key_tuple for v in model.folders[path].voices] == list(keys)
    for leaf in model.top.leaves():
        keys = [v.key for v in leaf.voices]
        assert (keys == sorted(keys)) == (tuple(leaf.path.split("/")) in ASCENDING_LEAVES), leaf.path
        if len(leaf.voices) > 1:
            assert [v.name for v in leaf.voices] != sorted(v.name for v in leaf.voices), leaf.path
    # Voices known one by one.
    v = model.voices
    for key, (folder, name, ranges) in QUOTED.items():
        if name is not None:
            assert v[key].name == name, key
        if folder is not None:
            assert v[key].folder.path == NORMAL_ROOT + "/" + folder, key
        if ranges is not None:
            assert v[key].ranges == parse_ranges(ranges), key
    assert v[(0, 0, 1)].path == "EKB_LEGACY/GM&QVZ/Piano/BrightPiano.uvf"
    assert v[(0, 40, 98)].path == "EKB_LEGACY/GM&QVZ/Synth.Effect/GlockenChime.uvf"
    assert (v[(0, 0, 122)].name, v[(104, 0, 122)].name) == ("Seashore", "SeaShore")
    assert v[(127, 0, 0)].labels[:2] == ["[C#-1] Surdo Mute", "[D-1] Surdo Open"]
    assert v[(127, 0, 0)].labels[-1] == "[C5] Bell Tree" and v[(127, 0, 0)].name == "StandardKit"
    assert v[(126, 0, 8)].path == "DRUM_KIT/Legacy_DrumKit/NoisesKit.uvf"
    assert (v[(126, 0, 8)].labels[0], v[(126, 0, 8)].labels[-1]) == (
        "[C1] White Noise", "[C2] Pink Noise Up LFO")
    assert v[(127, 0, 41)].labels[30:34] == [
        "[G1] Tom Real Brushes 2", "[A1] Tom Real Brushes 3", "[G#1] Hi-Hat Pedal Real Brushes",
        "[A#1] Hi-Hat Open Real Brushes"]
    assert v[(126, 0, 43)].labels[42:44] == ["[C5] Wind Chime", "[C#-1] Cajon Low"]
    assert v[(126, 0, 20)].labels[0] == "[C#-1] BD Electro "
    assert all(label.endswith("  ") for label in v[(126, 0, 20)].labels[68:70])
    assert sum(1 for label in v[(126, 0, 20)].labels if label.endswith(" ")) == 68
    assert all(label.count('"') == 2 for label in v[(126, 0, 109)].labels)
    assert (v[(127, 0, 16)].path, v[(127, 0, 90)].path) == (
        "DRUM_KIT/Legacy_DrumKit/RockKit.uvf", "DRUM_KIT/DrumKit/RockKit.uvf")
    assert v[(127, 0, 91)].name == "RealDrumKit" and max(v) == (127, 0, 91)


def main():
    model = build_model()
    layout = preset_model.list_layout(
        "Corvane", model, own_namespace=True,
        summary=["The Corvane preset voice list, a generated stand-in for the keyboard's own list:",
                 "the voice records in key order, the address table, and the folders, each after",
                 "the folders it points at. Static objects are built in the order they stand here",
                 "and destroyed in reverse."])
    preset_model.write_list(layout, model)


if __name__ == "__main__":
    main()
