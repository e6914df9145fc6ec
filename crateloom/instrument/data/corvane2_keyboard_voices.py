"""The keyboard's own and legacy voices of the Corvane2 catalogue: bank MSB 0 LSB 104 to 127 and
MSB 104. Their keys follow from the bank tables; each voice's category, main or legacy folder,
name and element list are data: the voices and counts known of the keyboard's list are kept
below, the rest is drawn from fixed seeds."""

CATEGORIES = ("Piano", "E.Piano", "Organ", "Accordion", "Strings", "Brass", "Woodwind", "Choir",
              "A.Guitar", "E.Guitar", "Bass", "Percussion", "Pad", "Synth")
# Voices per category: (directly under "NormalVoice", under "NormalVoice/Legacy").
FOLDER_COUNTS = {
    "Piano": (1, 18), "E.Piano": (9, 33), "Organ": (54, 54), "Accordion": (11, 17),
    "Strings": (14, 35), "Brass": (38, 67), "Woodwind": (14, 40), "Choir": (3, 21),
    "A.Guitar": (10, 21), "E.Guitar": (2, 55), "Bass": (63, 52), "Percussion": (12, 10),
    "Pad": (71, 66), "Synth": (99, 136),
}
SOUND_EFFECT_FOLDER = "Legacy_DrumKit"   # the normal-voice folder of that name

# Categories by program range: (programs, {category: voices}); the first category is the one
# that the general-MIDI instrument of the programs suggests.
PROGRAM_ROWS = (
    ((0, 1, 2, 3, 6), {"Piano": 18, "E.Piano": 2, "Organ": 1}),
    ((4, 5, 7), {"E.Piano": 39}),
    (tuple(range(8, 16)), {"Percussion": 14, "A.Guitar": 2}),
    (tuple(range(16, 21)), {"Organ": 107, "Bass": 1}),
    ((21, 22, 23), {"Accordion": 28}),
    ((24, 25), {"A.Guitar": 22}),
    (tuple(range(26, 32)), {"E.Guitar": 57}),
    (tuple(range(32, 40)), {"Bass": 100, "Brass": 1}),
    (tuple(range(40, 46)), {"Strings": 15}),
    ((46, 47), {"Percussion": 4, "A.Guitar": 2}),
    ((48, 49), {"Strings": 29}),
    ((50, 51), {"Pad": 16, "Strings": 4, "Synth": 4}),
    ((52, 53, 54), {"Choir": 24, "Pad": 2}),
    ((55,), {"Percussion": 1}),
    (tuple(range(56, 64)), {"Brass": 100, "Synth": 3}),
    (tuple(range(64, 80)), {"Woodwind": 53, "Brass": 1}),
    (tuple(range(80, 88)), {"Synth": 170, "Bass": 14, "Brass": 1}),
    (tuple(range(88, 96)), {"Pad": 89, "Synth": 41, "Brass": 2, "E.Piano": 1}),
    (tuple(range(96, 104)), {"Pad": 30, "Synth": 13, "Piano": 1}),
    ((104, 105, 106), {"A.Guitar": 5, "Synth": 2}),
    ((107, 108), {"Percussion": 2}),
    ((109,), {"Woodwind": 1}),
    ((110, 111), {"Strings": 1}),
    (tuple(range(112, 120)), {"Percussion": 1}),
    (tuple(range(120, 128)), {SOUND_EFFECT_FOLDER: 5, "Synth": 2}),
)

# Main (directly under "NormalVoice") voices per bank group; the rest of each group is legacy.
MAIN_BY_GROUP = {"msb0-low": 9, "msb0-high": 64, "msb104": 328}
LEGACY_BY_GROUP = {"msb0-low": 29, "msb0-high": 410, "msb104": 186}


def bank_group(msb, lsb):
    if msb == 104:
        return "msb104"
    return "msb0-low" if lsb <= 111 else "msb0-high"


def only_main(msb, lsb, program):
    """Whole banks of main voices; program 25 of MSB 104 changes kind from LSB to LSB."""
    return msb == 104 and (lsb in (20, 23, 26) or lsb >= 28 or (program == 25 and lsb in (11, 19)))


def only_legacy(msb, lsb, program):
    return (msb == 0 and lsb in (125, 126)) or (msb == 104 and program == 25 and lsb in (9, 10, 12, 13))


MAIN, LEGACY, EFFECTS = "", "Legacy", SOUND_EFFECT_FOLDER
Q = None
# Voices known one by one: key -> (branch or None, category or None, name or None, key ranges in
# element order or an element count or None).
KNOWN = {
    (0, 115, 3): (LEGACY, "Organ", "BallroomOrgan", Q),
    (104, 27, 17): (LEGACY, "Bass", "ClickOrganBass", Q),
    (0, 113, 33): (LEGACY, "Brass", "AlpBass", Q),
    (0, 115, 66): (LEGACY, "Brass", "BrassCombo", Q),
    (104, 19, 88): (LEGACY, "E.Piano", "Pianosphere", Q),
    (104, 3, 99): (LEGACY, "Piano", "PianoSweeper", Q),
    (104, 0, 15): (MAIN, "A.Guitar", "ConcertZither", Q),
    (104, 1, 15): (MAIN, "A.Guitar", "Zither", Q),
    (0, 120, 122): (LEGACY, "Synth", "Storm&Bells", "C-2:B2, C6:G8, C3:B3, C3:B3, C4:B4, C4:B4, C5:B5"),
    (104, 1, 122): (LEGACY, "Synth", Q, Q),
    (104, 0, 122): (EFFECTS, EFFECTS, "SeaShore", "C-2:B6, C7:G8"),
    (104, 0, 125): (EFFECTS, EFFECTS, "Helicopter", 1),
    (104, 0, 126): (EFFECTS, EFFECTS, "Applause1", 1),
    (104, 1, 126): (EFFECTS, EFFECTS, "Applause2", 2),
    (104, 0, 127): (EFFECTS, EFFECTS, "GunShot", 1),
    (0, 117, 62): (LEGACY, "Brass", "PopBrass", "C-2:G8, C-2:G8"),
    (0, 118, 61): (LEGACY, "Brass", "PopBrass", "C-2:G8, C-2:G8, C-2:G8, C-2:G8"),
    (0, 112, 37): (MAIN, "Bass", "FunkBass", Q),
    (0, 121, 39): (LEGACY, "Bass", "FunkBass", Q),
    (104, 51, 81): (MAIN, "Synth", "80sUnisonPoly", "C-2:D8, D#7:G8"),
    (0, 112, 1): (LEGACY, "Piano", "BrightPiano", 2),
    (0, 104, 17): (Q, "Organ", "VintageAccomp5", Q),
    (0, 105, 17): (Q, "Organ", "VintageAccomp4", Q),
    (0, 106, 17): (Q, "Organ", "VintageAccomp3", Q),
    (0, 107, 17): (Q, "Organ", "VintageAccomp2", Q),
    (0, 108, 17): (Q, "Organ", "VintageAccomp1", Q),
    (0, 108, 61): (LEGACY, "Brass", "Brass f", Q),
    (0, 109, 61): (LEGACY, "Brass", "AccentBrass", Q),
    (0, 110, 61): (LEGACY, "Brass", "Brass mf", Q),
    (0, 111, 61): (LEGACY, "Brass", "Brass p", Q),
    (0, 117, 48): (Q, "Strings", "Strings p", Q),
    (0, 118, 48): (Q, "Strings", "Strings mf", Q),
    (0, 119, 48): (Q, "Strings", "Strings f", Q),
    (104, 1, 44): (Q, "Strings", "Symphonic sfz", Q),
    (104, 4, 49): (Q, "Strings", "Symphonic f", Q),
    (104, 5, 49): (Q, "Strings", "Symphonic mf", Q),
    (104, 6, 49): (Q, "Strings", "Symphonic p", Q),
    (104, 6, 17): (LEGACY, "Organ", "Tibia8'", Q),
    (104, 11, 89): (MAIN, "Pad", "80sWarmVCF Pad", Q),
    (104, 19, 18): (Q, "Organ", Q, "C#-2:G8, C-2:C-1"),
    (104, 20, 18): (Q, "Organ", Q, "C#-2:G8, C-2:C-1"),
    (104, 21, 18): (Q, "Organ", Q, "C#-2:G8, C-2:C-1"),
    (104, 3, 39): (Q, "Bass", Q, "C-2:F#8, G7:G8"),
    (0, 116, 52): (Q, "Choir", Q, "C-2:B5, C-2:B5, C-2:G8, C-2:G8, C#5:G8, C#5:G8"),
    (0, 117, 52): (Q, "Choir", Q, "C-2:B5, C#5:G8"),
    (0, 118, 52): (Q, "Choir", Q, "C-2:B5, C#5:G8"),
    (104, 4, 52): (Q, "Choir", Q, "C-2:A3, F2:G8"),
    (104, 7, 52): (Q, "Choir", Q, "C-2:A3, F2:G8, C-2:A3, F2:G8"),
    (104, 8, 52): (Q, "Choir", Q, "C-2:A3, F2:G8, C-2:A3, F2:G8, C-2:A3, F2:G8, C-2:A3, F2:G8"),
    (104, 8, 53): (Q, "Choir", Q, "C-2:A3, F2:G8"),
    (104, 12, 53): (Q, "Choir", Q, "C-2:A3, F2:G8, C-2:A3, F2:G8"),
    (104, 13, 53): (Q, "Choir", Q, "C-2:A3, F2:G8"),
    (104, 15, 53): (Q, "Choir", Q, "C-2:A#3, F2:G8"),
    (104, 16, 53): (Q, "Choir", Q, "C-2:A#3, F2:G8, C-2:A3, F2:G8"),
    (104, 17, 53): (Q, "Choir", Q, "C-2:A#3, F2:G8, C-2:A3, F2:G8"),
    (104, 1, 61): (Q, "Brass", Q, "A#1:G8, B1:G8, C-2:A1, C-2:A#1"),
    (0, 118, 18): (Q, "Organ", Q, "C-2:F#8, C-2:G8"),
    (0, 121, 21): (Q, "Accordion", Q, "C-2:B1, C2:G8"),
    (0, 115, 56): (Q, "Brass", Q, "G#2:C5, C-2:G8"),
    (0, 122, 21): (Q, "Accordion", Q, "C#2:G8, C-2:C2"),
    (0, 114, 3): (Q, "Piano", Q, "A-1:G8, A-1:G8, A-1:G8, C-2:C7, C-2:C7, C-2:C7"),
    (104, 0, 3): (Q, "Piano", Q, "A-1:G8, A-1:G8, A-1:G8, C-2:C7, C-2:C7, C-2:C7"),
    (104, 1, 46): (Q, "Percussion", Q, "C-2:B2, E3:G8, C-2:B2, E3:G8, C-2:B2, C3:D#3, C3:D#3"),
}
for _lsb in range(18, 30):
    KNOWN[(104, _lsb, 87)] = (MAIN, "Bass", Q, Q)
del _lsb
# Listing orders known: the sound-effect folder in full, and where the two PopBrass voices stand
# in the legacy Brass folder (1-based).
EFFECTS_ORDER = ((104, 0, 122), (104, 0, 125), (104, 0, 126), (104, 1, 126), (104, 0, 127))
LEGACY_BRASS_PLACES = {(0, 117, 62): 48, (0, 118, 61): 64}

# Element counts per folder kind: count -> voices.
ELEMENT_COUNTS = {
    MAIN: {1: 61, 2: 115, 3: 74, 4: 71, 5: 32, 6: 25, 7: 10, 8: 13},
    LEGACY: {1: 124, 2: 222, 3: 92, 4: 97, 5: 31, 6: 42, 7: 8, 8: 9},
    EFFECTS: {1: 3, 2: 2},
}
FULL_RANGE_ELEMENTS = 3055 - 689   # 2366
NARROW_VOICES, NARROW_WITH_FULL = 220, 103
G6, G7, F_SHARP_8 = 103, 115, 126   # note numbers
NARROW_SHAPE_TARGETS = {   # over the keyboard's voices with a narrower element
    "starts_above": 351, "ends_below": 393, "inner": 55, "inner_voices": 24, "crossing": 117,
    "octave": 71, "adjacent_split": 75, "adjacent": 90, "later_lower": 58, "g7_top": 10,
    "f_sharp8_body": 4,
}


def is_octave(ranges):
    """A body from C-2 and a top up to G8 from G6 or higher that overlap by exactly 12 keys."""
    return any(body[0] == 0 and top[1] == 127 and top[0] >= G6 and top[0] == body[1] - 11
               for body in ranges for top in ranges)


def shape_stats(ranges):
    pairs = [(a, b) for a in ranges for b in ranges if a is not b]
    return {
        "starts_above": sum(low > 0 for low, _ in ranges),
        "ends_below": sum(high < 127 for _, high in ranges),
        "inner": sum(low > 0 and high < 127 for low, high in ranges),
        "inner_voices": int(any(low > 0 and high < 127 for low, high in ranges)),
        "crossing": int(any(a[0] < b[0] <= a[1] < b[1] for a, b in pairs)),
        "octave": int(is_octave(ranges)),
        "adjacent_split": int(any(a[0] == 0 and b[1] == 127 and a[1] + 1 == b[0] for a, b in pairs)),
        "adjacent": int(any(a[1] + 1 == b[0] for a, b in pairs)),
        "later_lower": int(any(ranges[j][0] < ranges[i][0] for i in range(len(ranges))
                               for j in range(i + 1, len(ranges)))),
        "g7_top": int((G7, 127) in ranges and not any(r == (0, F_SHARP_8) for r in ranges)),
        "f_sharp8_body": int((0, F_SHARP_8) in ranges and not any(r[0] == G7 for r in ranges)),
    }


# The commonest crossing: a body from C-2 and a top element up to G8 that starts one octave
# below the key after the body's last key. (last key of the body, voices)
OCTAVE_TOPS = (("F#8", 40), ("D8", 14), ("C8", 6), ("F8", 4), ("F#7", 3), ("G7", 2), ("D#8", 2))
