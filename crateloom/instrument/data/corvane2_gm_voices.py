"""The two general-MIDI sets of the Corvane2 catalogue: "GM&QVZ" (bank MSB 0 LSB 0 to 101, and
MSB 64) and "GM2" (bank MSB 121). Their keys and family folders follow from the bank tables; the
names, element lists and listing orders below keep every rule and voice known of the keyboard's
list and invent the rest from fixed draws."""

import preset_list_writer as writer
import preset_model

FULL = (writer.LOWEST_NOTE, writer.HIGHEST_NOTE)

FAMILIES = ("Piano", "ChromaticPerc", "Organ", "Guitar", "Bass", "Strings", "Ensemble", "Brass",
            "Reed", "Pipe", "Synth.Lead", "Synth.Pad", "Synth.Effect", "Ethnic", "Percussive",
            "SoundEffect")
GM_QVZ_FAMILY_COUNTS = (38, 20, 36, 29, 42, 12, 34, 32, 13, 8, 36, 29, 56, 21, 23, 50)
GM2_FAMILY_COUNTS = (24, 12, 17, 24, 16, 10, 17, 19, 8, 8, 16, 10, 11, 10, 13, 41)
GM2_FAMILY_ELEMENTS = (47, 18, 27, 41, 23, 11, 28, 31, 8, 9, 29, 20, 21, 13, 15, 51)


def family(msb, program):
    return "SoundEffect" if msb == 64 else FAMILIES[program // 8]


# The general-MIDI programs by the names of the GM2 set's bank LSB 0.
GM2_NAMES = (
    "GrandPiano", "BrightPiano", "ElectricGrand", "HonkyTonk", "ElectricPiano1", "ElectricPiano2",
    "Harpsichord", "Clavi", "Celesta", "Glockenspiel", "MusicBox", "Vibraphone", "Marimba",
    "Xylophone", "TubularBells", "Dulcimer", "DrawbarOrgan1", "PercOrgan1", "RockOrgan",
    "ChurchOrgan", "ReedOrgan", "Accordion1", "Harmonica", "TangoAccordion", "NylonGuitar",
    "SteelGuitar", "JazzGuitar", "CleanGuitar", "MutedGuitar", "OverdriveGuitar", "Distortion",
    "GtrHarmonics", "AcousticBass", "FingerBass", "PickBass", "FretlessBass", "SlapBass1",
    "SlapBass2", "SynthBass1", "SynthBass2", "Violin", "Viola", "Cello", "Contrabass",
    "TremoloStrings", "PizzicatoStr", "Harp", "Timpani", "Strings1", "Strings2", "SynthStrings1",
    "SynthStrings2", "ChoirAahs", "VoiceOohs", "SynthVoice", "OrchestraHit", "Trumpet", "Trombone",
    "Tuba", "MutedTrumpet", "FrenchHorn", "BrassSection", "SynthBrass1", "SynthBrass2",
    "SopranoSax", "AltoSax", "TenorSax", "BaritoneSax", "Oboe", "EnglishHorn", "Bassoon",
    "Clarinet", "Piccolo", "Flute", "Recorder", "PanFlute", "BottleBlow", "Shakuhachi", "Whistle",
    "Ocarina", "SquareLead", "SawLead", "CalliopeLead", "ChiffLead", "Charang", "VoiceLead",
    "FifthsLead", "Bass&Lead", "Fantasia", "WarmPad", "PolySynth", "SpaceVoice", "BowedGlass",
    "MetalPad", "HaloPad", "SweepPad", "Rain", "SoundTrack", "Crystal", "Atmosphere", "Brightness",
    "Goblin", "EchoDrops", "StarTheme", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe",
    "Fiddle", "Shanai", "TinkleBell", "Agogo", "SteelDrums", "Woodblock", "TaikoDrum",
    "MelodicTom1", "SynthDrum", "ReverseCymbal", "GtrFretNoise", "BreathNoise", "Seashore",
    "BirdTweet", "TelephoneRing", "Helicopter", "Applause", "Gunshot",
)
# GM&QVZ bank LSB 0 names that differ from GM2's name of the same program: a trailing "1" on
# one side (19 programs), and one other.
GM_QVZ_LSB0_NAMES = {
    6: "Harpsichord1", 16: "DrawbarOrgan", 17: "PercOrgan", 19: "ChurchOrgan1", 21: "Accordion",
    24: "NylonGuitar1", 25: "SteelGuitar1", 26: "JazzGuitar1", 30: "DistortionGuitar",
    33: "FingerBass1", 40: "Violin1", 52: "ChoirAahs1", 56: "Trumpet1", 57: "Trombone1",
    60: "FrenchHorn1", 65: "AltoSax1", 81: "SawLead1", 117: "MelodicTom", 123: "BirdTweet1",
    124: "TelephoneRing1",
}

# Voices known one by one: key -> name.
GM_QVZ_NAMED = {
    (0, 1, 0): "GrandPiano KSP", (0, 1, 1): "BrightPiano KSP", (0, 1, 2): "ElectricGrand KSP",
    (0, 1, 3): "HonkyTonk KSP", (0, 1, 4): "ElectricPiano KSP", (0, 1, 5): "FMPiano KSP",
    (0, 1, 6): "Harpsichord KSP", (0, 1, 7): "Clavi KSP", (0, 1, 11): "Vibraphone KSP",
    (0, 1, 12): "Marimba KSP",
    (0, 18, 38): "SynthBass1 Dark", (0, 40, 16): "16+2'2_3Organ", (0, 65, 49): "Strings3",
    (0, 35, 19): "ChurchOrgan2", (0, 32, 19): "ChurchOrgan3",
    (64, 0, 50): "BirdTweet2", (64, 0, 70): "TelephoneRing2", (64, 0, 0): "CuttingNoise1",
    (64, 0, 1): "CuttingNoise2", (0, 101, 112): "AsianBells", (0, 43, 24): "Nylon&Steel",
    (0, 96, 107): "Taisho-kin", (0, 40, 44): "TremoloOrchstra", (0, 97, 112): "StereoGamlan",
    (0, 32, 35): "SmthFretless", (0, 20, 38): "ModulrSynthBass", (0, 64, 96): "HollwRelease",
    (0, 8, 44): "SlwAtkTremStrings", (0, 65, 90): "PolyPad80",
}
# Second names of the series that GM&QVZ starts on bank LSB 0 (the program's next voice in its
# folder), and the series "SynthStrings" that skips the 3 of GM2.
GM_QVZ_SECOND = {6: "Harpsichord2", 24: "NylonGuitar2", 25: "SteelGuitar2", 26: "JazzGuitar2",
                 33: "FingerBass2", 40: "Violin2", 52: "ChoirAahs2", 56: "Trumpet2", 57: "Trombone2",
                 60: "FrenchHorn2", 65: "AltoSax2", 81: "SawLead2"}
GM_QVZ_SYNTH_STRINGS = ("SynthStrings4", "SynthStrings5")
GM2_NAMED = {
    (121, 1, 0): "GrandPiano Wide", (121, 2, 6): "Harpsichord Wide", (121, 1, 1): "BrightPiano Wide",
    (121, 1, 3): "HonkyTonk Wide", (121, 1, 7): "Clavi Wide", (121, 1, 12): "Marimba Wide",
    (121, 1, 14): "TubularBells Wide", (121, 1, 2): "Stage Grand Mellow",
    (121, 3, 16): "DrawbarOrgan2", (121, 1, 17): "PercOrgan2", (121, 1, 21): "Accordion2",
    (121, 1, 50): "SynthStrings3", (121, 1, 62): "SynthBrass3", (121, 1, 63): "SynthBrass4",
    (121, 1, 117): "MelodicTom2", (121, 1, 122): "Rain", (121, 1, 25): "12StrGuitar",
    (121, 2, 25): "Steel&Body", (121, 1, 48): "60sStrings", (121, 1, 55): "6thHit",
    (121, 1, 4): "60sElectricPiano",
}

# Folder orders that are not (program, LSB): per family, ("heads", a, b, k) lists the first k
# voices of a, the first k of b, then the rest of a, then the rest of b; ("zip", a, b) alternates
# a and b LSB by LSB; ("lsbs", program, first) lists one program's LSBs first in that order, then the rest.
GM2_ORDERS = {
    "Piano": (("zip", 4, 5),), "Organ": (("lsbs", 16, (0, 3, 1, 2)), ("lsbs", 17, (0, 2, 1))),
    "Guitar": (("lsbs", 24, (0, 3, 2, 1)),), "Bass": (("heads", 38, 39, 1),),
    "Ensemble": (("heads", 48, 49, 1), ("heads", 50, 51, 1)), "Brass": (("zip", 62, 63),),
    "SoundEffect": (("lsbs", 123, (0, 3, 1, 2)),),
}
GM_QVZ_ORDERS = {
    "Piano": (("heads", 4, 5, 2),), "Organ": (("lsbs", 19, (0, 35, 32)),),
    "Guitar": (("lsbs", 31, (65, 0, 66)),), "Bass": (("lsbs", 38, (0, 18, 64)),),
    "Ensemble": (("heads", 48, 49, 1),), "Brass": (("lsbs", 62, (0, 45)),),
    "Reed": (("lsbs", 66, (64,)),), "Ethnic": (("lsbs", 105, (0, 97)),),
}
GM_QVZ_SOUND_EFFECT_HEAD = ((0, 0, 120), (0, 0, 121), (0, 0, 122), (0, 0, 123), (64, 0, 50),
                            (0, 0, 124), (64, 0, 70), (0, 0, 125), (0, 0, 126), (0, 0, 127))

# Element lists known one by one: key -> key ranges in element order.


def ranges(text):
    """"C-2:B2, E3:D#4" -> [(0, 47), (52, 63)]."""
    return [(preset_model.note_number(low), preset_model.note_number(high)) for low, high in
            (part.strip().split(":") for part in text.split(","))]


GM_QVZ_RANGES = {
    (0, 0, 46): "C-2:B2, E3:D#4, E4:G8, C3:D#3",
    (0, 0, 48): "C-2:G6, C-2:G3, C-2:G3, G#6:G8, G#6:G8",
    (0, 0, 49): "C-2:G6, C-2:G3, C-2:G3, G#6:G8, G#6:G8",
    (0, 0, 53): "C-2:A3, F2:G8", (0, 0, 54): "C-2:F#8, C-2:G8, C-2:F#8, G7:G8",
    (0, 0, 82): "C-2:F#8, C-2:G8, C-2:A6, A#6:G8", (0, 0, 84): "C-2:F#8, C-2:G8",
    (0, 0, 88): "C-2:G8, C-2:F#8, C-2:G8, G7:G8", (0, 0, 100): "C-2:F#8, C-2:C#8, C-2:E7, F6:G8",
    (0, 0, 102): "C-2:F#8, C-2:G8, C-2:F#8, G7:G8", (0, 0, 109): "C-2:G8, C-2:A2",
    (0, 0, 116): "C-2:F2, C-2:F2, C-2:F2, F#2:G8, F#2:G8, F#2:G8", (0, 0, 117): "C-2:C#8, E7:G8",
    (0, 0, 122): "C-2:B6, C7:G8", (0, 1, 7): "C-2:C5, C#5:G8", (0, 12, 98): "C-2:G8, C-2:F8, F#7:G8",
    (0, 27, 33): "C-2:G8, C-2:F#8", (0, 32, 19): "C-2:C#6, C-2:G8", (0, 33, 5): "C-2:G8, C-2:F6",
    (0, 64, 12): "C-2:G8, C-2:A7", (0, 64, 66): "C-2:C5, C#5:G8", (0, 65, 82): "C-2:G8, A-1:C6",
    (0, 66, 16): "C-2:G8, C-2:C7",
    (0, 0, 5): "C-2:G8, C-2:G8, C-2:G8, C-2:G8, C-2:G8, C-2:G8", (0, 0, 1): "C-2:G8",
}
GM_QVZ_ELEMENT_COUNTS = {1: 139, 2: 311, 3: 16, 4: 9, 5: 2, 6: 2}
GM_QVZ_MSB64_ELEMENT_COUNTS = {1: 27, 2: 15}
GM2_RANGES = {
    (121, 0, 0): "C-2:G8, C-2:G8, C-2:G8", (121, 0, 24): "C-2:G8, C-2:G8, C-2:G8",
    (121, 0, 25): "C-2:G8, C-2:G8, C-2:G8", (121, 0, 4): "C-2:G8, C-2:G8, C-2:G8, C-2:G8",
    (121, 0, 11): "C-2:G8, C-2:G8, C-2:G8, C-2:G8",
    (121, 0, 5): "C-2:G8, C-2:G8, C-2:G8, C-2:G8, C-2:G8, C-2:G8",
    (121, 0, 58): "C-2:C7, C#7:G8", (121, 0, 109): "C-2:G8, C-2:A2", (121, 0, 117): "C-2:C#8, E7:G8",
    (121, 2, 19): "C-2:C#6, C-2:G8", (121, 9, 125): "C-2:G8, C-2:G8", (121, 0, 1): "C-2:G8",
}
GM2_ELEMENT_COUNTS = {1: 131, 2: 119, 3: 3, 4: 2, 6: 1}
GM2_LSB0_ELEMENT_COUNTS = {1: 75, 2: 47, 3: 3, 4: 2, 6: 1}

# Words for invented variation names: (prefix words, the family's own words).
VARIATION_WORDS = ("Mellow", "Bright", "Dark", "Soft", "Hard", "Warm", "Stage", "Wide", "Dyna",
                   "Octave", "Detune", "Chorus", "Attack", "Slow", "Fast", "Velo", "Mono", "Stereo",
                   "Real", "Vintage", "Smooth", "Sweet", "Deep", "Clear", "Thin", "Fat", "Big",
                   "Hollow", "Glass", "Twin", "Dual", "Punch", "Pop", "Rock", "Jazz", "Soul",
                   "Folk", "Funk", "Tight", "Solo", "Ambient", "Cinema", "Air", "Dream")


def ordered_leaf(voices, rules):
    """A family folder's display order: by (program, LSB, MSB), changed by the folder's rules."""
    by_program = {}
    for voice in sorted(voices, key=lambda v: (v.pc, v.lsb, v.msb)):
        by_program.setdefault(voice.pc, []).append(voice)
    blocks = {program: list(members) for program, members in by_program.items()}
    for rule in rules:
        kind = rule[0]
        if kind == "lsbs":
            _, program, order = rule
            members = {v.lsb: v for v in blocks[program]}
            assert set(order) <= set(members), (program, sorted(members))
            blocks[program] = [members[lsb] for lsb in order] + [
                members[lsb] for lsb in sorted(members) if lsb not in order]
            continue
        first, second = rule[1:3]
        a, b = blocks[first], blocks[second]
        if kind == "zip":
            merged = [v for pair in zip(a, b) for v in pair] + a[len(b):] + b[len(a):]
        else:
            head = rule[3]
            merged = a[:head] + b[:head] + a[head:] + b[head:]
        blocks[first], blocks[second] = merged, []
    return [voice for program in sorted(blocks) for voice in blocks[program]]
