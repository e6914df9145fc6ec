#!/usr/bin/env python3
"""Writes the Maristel5 preset voice list: ../maristel5/preset_voice_list_maristel5.cpp (the
records, the address table and the two folder trees) and ../maristel5/preset_voice_elements.inc
(the element entries of every voice); and, from the same model, the table of the Maristel5
preset element search, ../maristel5/preset_element_rows.inc (maristel5_element_table.py).

The keyboard's real preset list is not available here. This builds a stand-in that keeps what
is known of it exactly: the counts and bank numbers of the list, the folder layout with the
number of voices in every folder, the rules of names, paths and labels, and the voices, labels
and listing orders known one by one (QUOTED_*, KITS and the fixed leaf orders below). The rest
-- names, which key sits in which folder, element lists and key ranges -- is invented from a
fixed seed, so a rerun writes the same files byte for byte. build_model() also keeps each
element's key range or key as numbers, for generators that pair waveforms with elements.

Run it with /usr/bin/python3 after changing it; the build does not run it. With --check it
only compares its output with the files in the repository.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import maristel5_element_table as element_table  # noqa: E402
import preset_list_writer as writer  # noqa: E402
import preset_model  # noqa: E402

SEED = 1624
GENERATOR = preset_model.generator_path("Maristel5")

NORMAL_ROOT = "EKB_LEGACY"
DRUM_ROOT = "DRUM_KIT"
FULL_RANGE = (writer.LOWEST_NOTE, writer.HIGHEST_NOTE)

# Category folders: voices directly under the normal root, voices under "Legacy" (None: the
# category has no folder there).
CATEGORIES = (
    ("Piano", 5, 13), ("E.Piano", 18, 25), ("Organ", 53, 39), ("Strings", 14, 36),
    ("Choir", 12, 19), ("Brass", 53, 42), ("Woodwind", 27, 29), ("A.Guitar", 18, 7),
    ("E.Guitar", 6, 51), ("Bass", 45, 24), ("Percussion", 17, 4), ("DrumKit", 5, None),
    ("Accordion", 17, 8), ("Pad", 79, 42), ("Synth", 90, 49),
)
# General-MIDI families, eight programs each: voices under "GM&QVZ" and under "GM2".
GM_FAMILIES = (
    ("Piano", 39, 24), ("ChromaticPerc", 20, 12), ("Organ", 36, 17), ("Guitar", 29, 24),
    ("Bass", 42, 16), ("Strings", 12, 10), ("Ensemble", 34, 17), ("Brass", 32, 19),
    ("Reed", 13, 8), ("Pipe", 8, 8), ("Synth.Lead", 36, 16), ("Synth.Pad", 29, 10),
    ("Synth.Effect", 56, 11), ("Ethnic", 21, 10), ("Percussive", 23, 13), ("SoundEffect", 50, 41),
)
DRUM_FOLDERS = ("DrumKit", "Legacy_DrumKit", "GM2_DrumKit")

# Voices of bank MSB 0 and 104 in the category folders directly under the root and under Legacy.
DIRECT_BANKS = {0: 173, 104: 286}
LEGACY_BANKS = {0: 314, 104: 74}
KEYBOARD_LSBS_MSB0 = tuple(range(112, 128))
GM_LSB_COUNT = 51                 # bank LSB values of "GM&QVZ" under MSB 0, all below 102
GM_LSB_REQUIRED = (0, 65, 66)
LSBS_MSB104 = tuple(range(39))
PROGRAMS_MSB104 = 69
MSB64_VOICES, MSB64_LAST_PROGRAM = 42, 115
GM2_LAST_LSB = 9

NORMAL_ELEMENT_COUNTS = {1: 447, 2: 719, 3: 127, 4: 149, 5: 43, 6: 62, 7: 17, 8: 19}
DRUM_ELEMENT_COUNTS = {13: 1, 22: 1, 32: 1, 37: 1, 40: 1, 61: 8, 62: 2, 66: 1, 72: 19, 79: 6}
FULL_RANGE_ENTRIES = 3228
NARROW_VOICES = 165
SHARED_NAMES, SHARED_NAME_VOICES = 215, 509
SHARED_PATHS = 11
DRUM_KEYS = (13, 91)
RISING_KITS = 31

# Programs of each category, for the keyboard's own and legacy voices (and the naming kind of the
# general-MIDI programs; 120 to 127 name sound effects there).
CATEGORY_PROGRAMS = {
    "Piano": (0, 1, 2, 3, 6, 7),
    "E.Piano": (4, 5),
    "Percussion": tuple(range(8, 16)) + (47, 108) + tuple(range(112, 120)),
    "Organ": tuple(range(16, 21)),
    "Accordion": (21, 22, 23),
    "A.Guitar": (24, 25, 104, 105, 106, 107),
    "E.Guitar": tuple(range(26, 32)),
    "Bass": tuple(range(32, 40)),
    "Strings": tuple(range(40, 47)) + (48, 49, 50, 51, 55, 110),
    "Choir": (52, 53, 54),
    "Brass": tuple(range(56, 64)),
    "Woodwind": tuple(range(64, 80)) + (109, 111),
    "Synth": tuple(range(80, 88)) + tuple(range(96, 104)),
    "Pad": tuple(range(88, 96)),
    "DrumKit": tuple(range(120, 128)),
}
PROGRAM_CATEGORY = {program: category for category, programs in CATEGORY_PROGRAMS.items()
                    for program in programs}

# Names of the general-MIDI programs, borne by the voices of bank LSB 0 under "GM&QVZ" and "GM2".
GM_NAMES = (
    "GrandPiano", "BrightPiano", "ElecGrand", "SaloonPiano", "TineEP", "FMPiano", "Harpsichord",
    "PluckKeys", "Celesta", "Glockenspiel", "MusicBox", "Vibraphone", "Marimba", "Xylophone",
    "TubularBells", "Dulcimer", "DrawbarOrgan", "PercOrgan", "RockOrgan", "ChurchOrgan",
    "ReedOrgan", "Accordion", "Harmonica", "TangoAccord", "NylonGuitar", "SteelGuitar",
    "JazzGuitar", "CleanGuitar", "MutedGuitar", "Overdrive", "Distortion", "GtHarmonics",
    "AcousticBass", "FingerBass", "PickBass", "FretlessBass", "SlapBass1", "SlapBass2",
    "SynthBass1", "SynthBass2", "Violin", "Viola", "Cello", "Contrabass", "TremoloStrings",
    "PizzStrings", "Harp", "Timpani", "Strings", "SlowStrings", "SynStrings1", "SynStrings2",
    "ChoirAahs", "VoiceOohs", "SynthVoice", "OrchestraHit", "Trumpet", "Trombone", "Tuba",
    "MutedTrumpet", "FrenchHorn", "BrassSection", "SynthBrass1", "SynthBrass2", "SopranoSax",
    "AltoSax", "TenorSax", "BaritoneSax", "Oboe", "EnglishHorn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "PanFlute", "BottleBlow", "Shakuhachi", "Whistle",
    "Ocarina", "SquareLead", "SawLead", "CalliopeLead", "ChiffLead", "CharangLead", "VoiceLead",
    "FifthsLead", "BassLead", "NewAgePad", "WarmPad", "PolySynthPad", "ChoirPad", "BowedPad",
    "MetalPad", "HaloPad", "SweepPad", "RainFX", "SoundtrackFX", "CrystalFX", "AtmosphereFX",
    "BrightnessFX", "GoblinsFX", "EchoesFX", "SciFiFX", "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bagpipe", "Fiddle", "Shanai", "TinkleBell", "Agogo", "SteelDrums", "Woodblock",
    "TaikoDrum", "MelodicTom", "SynthDrum", "ReverseCymbal", "FretNoise", "BreathNoise",
    "Seashore", "Bird", "Telephone", "Helicopter", "Applause", "Gunshot",
)

# Words of invented names, by naming kind.
NAME_BASES = {
    "Piano": ("Piano", "Grand", "Upright", "Keys", "Harpsi", "PianoPad", "Ballad", "Parlor"),
    "E.Piano": ("EP", "EPiano", "Tines", "ReedEP", "DigiEP", "ElecKeys", "Suitcase", "Bell EP"),
    "Organ": ("Organ", "Drawbar", "Pipes", "Tonewheel", "Combo", "Cathedral", "Chapel", "Theatre"),
    "Accordion": ("Accord", "Musette", "Bandoneon", "Harmonica", "Squeeze", "Bellows", "Concert"),
    "Percussion": ("Vibes", "Marimba", "Mallets", "Bells", "Celesta", "Xylo", "Chimes", "Glock",
                   "Steel Pan", "Kalimba", "Timpani"),
    "A.Guitar": ("Nylon", "SteelGtr", "FolkGtr", "12Str", "Acoustic", "Strum", "Banjo", "Mandolin",
                 "Bouzouki", "Ukulele"),
    "E.Guitar": ("Guitar", "Gtr", "Clean", "Crunch", "Drive", "GtrLead", "Muted", "Twang", "Riff",
                 "Chops"),
    "Bass": ("Bass", "FingerBs", "PickBass", "Fretless", "SlapBass", "SubBass", "Upright Bs",
             "Bassline"),
    "Strings": ("Strings", "Violin", "Cello", "Viola", "Pizz", "Ensemble", "Orchestra", "Tremolo",
                "Bowed", "Harp"),
    "Choir": ("Choir", "Voices", "Aahs", "Oohs", "Vocal", "Chorale", "Humming", "Doos"),
    "Brass": ("Brass", "Trumpet", "Horns", "Bone", "Tuba", "Flugel", "Cornet", "Section", "Stabs"),
    "Woodwind": ("Sax", "Flute", "Clarinet", "Oboe", "Reed", "Piccolo", "Bassoon", "Whistle",
                 "Recorder", "PanPipe"),
    "Synth": ("Lead", "Saw", "Square", "Synth", "Sync", "Pulse", "Arp", "Seq", "Zap", "Hook",
              "Pluck", "Stab"),
    "Pad": ("Pad", "Sweep", "Atmos", "Glow", "Haze", "Cloud", "Drift", "Aura", "Wash", "Space"),
    "DrumKit": ("Hits", "Beat", "Groove", "Clap", "Kick", "Perc"),
    "SoundEffect": ("FX", "Noise", "Hit", "Rain", "Wind", "Birds", "Bell", "Breath", "Crash",
                    "Siren", "Engine", "Swish", "Drop", "Click"),
}
# Combinations that would read as a maker's brand or feature name.
AVOIDED_NAMES = {"SuperSaw"}
# A few names joining two sounds, in the keyboard's manner.
NAME_PAIRS = {
    "Piano": ("Piano&Pad", "Piano&Str", "Piano+Bell"), "E.Piano": ("EP&Pad", "EP&Vibes"),
    "Organ": ("Organ&Perc", "Organ+Lead"), "Strings": ("Str&Horn", "Str&Harp"),
    "Choir": ("Choir&Str", "Vocal&Pad"), "Brass": ("Brass&Sax", "Horns&Reeds", "Brass!"),
    "Woodwind": ("Sax&Flute", "Flute&Harp"), "Synth": ("Saw+Sub", "Zap!", "Seq_Arp"),
    "Pad": ("Pad&Bell", "Pad_Air"), "Bass": ("Bass&Gtr", "Slap!"),
}

# Drum kits: bank MSB, program, name, folder, elements and how the keys run. "run": one key each
# from the first key up; "swap": a run with these pairs of keys listed the other way round;
# "append": a run with further keys after its end; "skip": a run without these keys;
# "scatter": rising keys with gaps.
KITS = (
    (127, 0, "StandardKit", "DrumKit", 72, ("run", 13)),
    (127, 1, "StandardKit2", "Legacy_DrumKit", 72, ("run", 13)),
    (127, 2, "HipKit", "DrumKit", 72, ("run", 13)),
    (127, 4, "TightKit", "DrumKit", 61, ("run", 24)),
    (127, 8, "RoomKit", "DrumKit", 72, ("run", 13)),
    (127, 9, "ArenaKit", "DrumKit", 61, ("run", 24)),
    (127, 16, "PowerKit", "Legacy_DrumKit", 72, ("run", 13)),
    (127, 17, "RockKit", "DrumKit", 72, ("run", 13)),
    (127, 24, "ElectroKit", "DrumKit", 72, ("run", 13)),
    (127, 25, "AnalogKit", "DrumKit", 72, ("run", 13)),
    (127, 26, "BeatKit", "DrumKit", 62, ("append", 24, (86,))),
    (127, 27, "DanceKit", "DrumKit", 62, ("append", 24, (13,))),
    (127, 32, "JazzKit", "DrumKit", 72, ("run", 13)),
    (127, 33, "FunkKit", "DrumKit", 61, ("run", 24)),
    (127, 40, "BrushKit", "Legacy_DrumKit", 72, ("run", 13)),
    (127, 41, "SoftBrushKit", "DrumKit", 61, ("run", 24)),
    (127, 48, "SymphonyKit", "DrumKit", 72, ("run", 13)),
    (127, 56, "GrooveKit", "DrumKit", 79, ("run", 13)),
    (127, 60, "MegaKit", "DrumKit", 79, ("run", 13)),
    (127, 64, "DryKit", "DrumKit", 79, ("run", 13)),
    (127, 72, "ClubKit", "DrumKit", 79, ("run", 13)),
    (127, 84, "LatinKit", "DrumKit", 79, ("run", 13)),
    (127, 87, "HeavyKit", "DrumKit", 72, ("swap", 13, ((44, 45), (57, 58)))),
    (127, 91, "WorldKit", "DrumKit", 79, ("run", 13)),
    (126, 8, "SFXKit", "DrumKit", 61, ("run", 24)),
    (126, 9, "CityKit", "DrumKit", 61, ("skip", 24, (60,))),
    (126, 16, "MachineKit", "DrumKit", 66, ("append", 24, (13, 14, 15, 16, 17))),
    (126, 24, "CartoonKit", "DrumKit", 40, ("scatter",)),
    (126, 35, "ClassicSFX", "Legacy_DrumKit", 37, ("scatter",)),
    (126, 43, "NoiseKit", "DrumKit", 72, ("run", 13)),
    (126, 64, "SpaceKit", "DrumKit", 32, ("scatter",)),
    (126, 96, "NatureKit", "DrumKit", 22, ("scatter",)),
    (126, 110, "HitsKit", "DrumKit", 13, ("scatter",)),
    (120, 0, "StandardKit", "GM2_DrumKit", 72, ("run", 13)),
    (120, 8, "RoomKit", "GM2_DrumKit", 72, ("run", 13)),
    (120, 16, "PowerKit", "GM2_DrumKit", 72, ("run", 13)),
    (120, 24, "ElectroKit", "GM2_DrumKit", 61, ("run", 24)),
    (120, 25, "AnalogKit", "GM2_DrumKit", 61, ("run", 24)),
    (120, 32, "JazzKit", "GM2_DrumKit", 72, ("run", 13)),
    (120, 40, "BrushKit", "GM2_DrumKit", 72, ("run", 13)),
    (120, 48, "SymphonyKit", "GM2_DrumKit", 72, ("run", 13)),
)
EMPTY_SOUND_KIT, EMPTY_SOUNDS = (126, 0, 43), 19

# Drum sounds by key; a kit's theme renames its kicks, snares, toms, hats and first crash.
DRUM_SOUNDS = (
    "SURDO MUTE", "SURDO OPEN", "HI Q", "WHIP SLAP", "SCRATCH PUSH", "SCRATCH PULL", "FINGER SNAP",
    "CLICK NOISE", "METRO CLICK", "METRO BELL", "SEQ CLICK L", "SEQ CLICK H", "BRUSH TAP",
    "BRUSH SWIRL", "BRUSH SLAP", "BRUSH TAP SW", "SNARE ROLL", "CASTANET", "SNARE SOFT", "STICKS",
    "KICK SOFT", "RIM OPEN", "KICK TIGHT", "KICK", "SIDE STICK", "SNARE", "HAND CLAP",
    "SNARE TIGHT", "FLOOR TOM L", "HAT CLOSED", "FLOOR TOM H", "HAT PEDAL", "LOW TOM", "HAT OPEN",
    "MID TOM L", "MID TOM H", "CRASH 1", "HIGH TOM", "RIDE 1", "CHINA CYM", "RIDE CUP",
    "TAMBOURINE", "SPLASH CYM", "COWBELL", "CRASH 2", "VIBRASLAP", "RIDE 2", "BONGO H", "BONGO L",
    "CONGA H MUTE", "CONGA H OPEN", "CONGA L", "TIMBALE H", "TIMBALE L", "AGOGO H", "AGOGO L",
    "CABASA", "MARACAS", "WHISTLE S", "WHISTLE L", "GUIRO S", "GUIRO L", "CLAVES", "WOOD BLOCK H",
    "WOOD BLOCK L", "CUICA MUTE", "CUICA OPEN", "TRI. MUTE", "TRI. OPEN", "SHAKER", "JINGLE BELL",
    "BELL TREE", "BELL TREE #2", "GONG", "TAIKO", "SNAP & CLAP", "CLAP 2", "SPLASH 2", "STACK CYM",
)
KIT_THEMES = {  # kit name: (word, short tag)
    "StandardKit2": ("LEGACY", "LGC"), "HipKit": ("HIP", "HIP"), "TightKit": ("TIGHT", "TGT"),
    "RoomKit": ("ROOM", "RM"), "ArenaKit": ("ARENA", "ARN"), "PowerKit": ("POWER", "PWR"),
    "RockKit": ("ROCK", "RCK"), "ElectroKit": ("ELEC", "EL"), "AnalogKit": ("ANALOG", "ANL"),
    "BeatKit": ("BEAT", "BT"), "DanceKit": ("DANCE", "DNC"), "JazzKit": ("JAZZ", "JZ"),
    "FunkKit": ("FUNK", "FNK"), "BrushKit": ("BRUSH", "BR"), "SoftBrushKit": ("SOFT", "SFT"),
    "SymphonyKit": ("SYMPH", "SYM"), "GrooveKit": ("GROOVE", "GRV"), "MegaKit": ("MEGA", "MGA"),
    "DryKit": ("DRY", "DRY"), "ClubKit": ("CLUB", "CLB"), "LatinKit": ("LATIN", "LAT"),
    "HeavyKit": ("POWER", "PWR"), "WorldKit": ("WORLD", "WLD"),
}
TOM_KEYS = (41, 43, 45, 47, 48, 50)
SFX_SOUNDS = (
    "CUT NOISE", "CUT NOISE 2", "STRING SLAP", "KEY CLICK", "LAUGH", "SCREAM", "PUNCH",
    "HEARTBEAT", "FOOTSTEP 1", "FOOTSTEP 2", "APPLAUSE", "DOOR CREAK", "DOOR SLAM", "SCRATCH",
    "WIND CHIME", "CAR ENGINE", "CAR STOP", "CAR PASS", "CAR CRASH", "SIREN", "TRAIN", "JETPLANE",
    "HELICOPTER", "STARSHIP", "GUN SHOT", "MACHINE GUN", "LASER GUN", "EXPLOSION", "DOG", "HORSE",
    "BIRD 1", "BIRD 2", "RAIN", "THUNDER", "WIND", "SEASHORE", "STREAM", "BUBBLE", "PHONE RING",
    "DOORBELL", "ALARM", "TYPEWRITER", "CLOCK TICK", "CAMERA", "COIN DROP", "GLASS BREAK",
    "WATER DROP", "FIRE", "CROWD", "CHEER", "BOO!", "SPLASH", "ZIPPER", "KNOCK", "SWORD", "ARROW",
    "CANNON", "ENGINE START", "BRAKE", "HORN", "BICYCLE BELL", "BELL TOLL", "GONG HIT", "CROW",
    "CRICKETS", "FROG", "OWL", "ROOSTER", "COW", "CAT", "LION", "WHALE", "SCI-FI ZAP", "ROBOT",
    "UFO", "POWER DOWN", "POWER UP", "BLIP", "BEEP", "RADIO NOISE", "WHITE NOISE", "SWEEP UP",
    "SWEEP DOWN", "RISER", "HIT #1", "HIT #2", "REVERSE HIT", "TAPE STOP", "ROCK'N ROLL",
)

# Voices known one by one. Keyboard voices: (msb, lsb, program) -> (folder under the normal root,
# category, fixed name or None, element count or None, least element count, fixed ranges by
# element index). The fixed ranges of the element-search voices are those its table names.
Q = None
QUOTED_KEYBOARD = {
    (0, 117, 57): ("", "Brass", "Trombone", 3, 3, {0: (0, 74), 1: (75, 127), 2: (75, 127)}),
    (0, 112, 68): ("Legacy", "Woodwind", "Oboe", Q, 1, {}),
    (0, 113, 68): ("Legacy", "Woodwind", "Oboe", Q, 1, {}),
    (104, 0, 122): ("", "DrumKit", Q, Q, 1, {}),
    (104, 0, 125): ("", "DrumKit", Q, Q, 1, {}),
    (104, 0, 126): ("", "DrumKit", Q, Q, 1, {}),
    (104, 1, 126): ("", "DrumKit", Q, Q, 1, {}),
    (104, 0, 127): ("", "DrumKit", Q, Q, 1, {}),
    (104, 0, 0): ("", "Piano", Q, Q, 1, {}),
    (0, 112, 50): ("Legacy", "Strings", Q, Q, 1, {}),
    (104, 20, 87): ("", "Synth", Q, Q, 3, {}),
    (104, 18, 87): ("", "Synth", Q, Q, 3, {}),
    (0, 119, 95): ("", "Pad", Q, Q, 3, {}),
    (0, 114, 90): ("Legacy", "Pad", Q, Q, 5, {}),
    (0, 113, 62): ("Legacy", "Brass", Q, Q, 1, {}),
    (0, 113, 19): ("Legacy", "Organ", Q, Q, 1, {0: FULL_RANGE}),
    (104, 2, 94): ("", "Pad", Q, Q, 5, {4: (84, 127)}),
    (104, 32, 16): ("", "Organ", Q, Q, 2, {1: (97, 127)}),
    (104, 21, 90): ("", "Pad", Q, Q, 7, {6: (101, 127)}),
    (104, 26, 87): ("", "Synth", Q, Q, 5, {4: (103, 127)}),
    (104, 20, 90): ("", "Pad", Q, Q, 3, {2: (108, 127)}),
    (104, 11, 88): ("", "Pad", Q, Q, 6, {5: (109, 127)}),
    (104, 1, 11): ("", "Percussion", Q, Q, 3, {2: (113, 127)}),
    (104, 33, 17): ("", "Organ", Q, Q, 3, {2: (115, 127)}),
    (0, 116, 101): ("Legacy", "Synth", Q, Q, 5, {}),
    (0, 113, 63): ("Legacy", "Brass", Q, Q, 3, {}),
    (0, 114, 98): ("Legacy", "Synth", Q, Q, 2, {}),
    (0, 113, 87): ("Legacy", "Synth", Q, Q, 2, {1: FULL_RANGE}),
    (104, 8, 4): ("", "E.Piano", Q, 2, 2, {0: (0, 84), 1: (85, 127)}),
    (104, 15, 4): ("", "E.Piano", Q, 2, 2, {0: (0, 84), 1: (85, 127)}),
    (0, 118, 26): ("Legacy", "E.Guitar", Q, Q, 3, {}),
    (0, 115, 94): ("Legacy", "Pad", Q, Q, 1, {}),
}
# General-MIDI voices: (msb, lsb, program) -> (element count or None, least element count, fixed
# ranges by element index).
QUOTED_GM = {
    (0, 0, 0): (3, 3, {0: FULL_RANGE, 1: FULL_RANGE, 2: FULL_RANGE}),
    (0, 65, 50): (Q, 2, {}),
    (0, 66, 80): (Q, 1, {}),
    (0, 0, 63): (Q, 1, {}),
}
# Listing orders that are known.
LEAF_ORDERS = {
    (NORMAL_ROOT, "DrumKit"): ((104, 0, 122), (104, 0, 125), (104, 0, 126), (104, 1, 126),
                               (104, 0, 127)),
    (DRUM_ROOT, "Legacy_DrumKit"): ((127, 0, 1), (127, 0, 40), (127, 0, 16), (126, 0, 35)),
    (DRUM_ROOT, "GM2_DrumKit"): tuple((120, 0, program) for program in (0, 8, 16, 24, 25, 32, 40, 48)),
}
# Keyboard and Legacy voices bearing the name of the general-MIDI program they play (besides the
# two general-MIDI voices of that program), the known Trombone and Oboes among them.
GM_NAMESAKES = 32
# Lists of the general-MIDI folders in which two neighbours stand the other way round.
GM_LEAVES_OUT_OF_ORDER = 4


def stage_random(stage):
    return preset_model.stage_random(SEED, stage)


class Model(preset_model.ListModel):
    def __init__(self):
        super().__init__(NORMAL_ROOT, DRUM_ROOT)

    def add(self, msb, lsb, pc, folder, kind):
        key = (msb, lsb, pc)
        assert key not in self.voices, key
        voice = writer.Voice(msb, lsb, pc)
        voice.folder, voice.kind = folder, kind
        voice.count, voice.fixed, voice.least = None, {}, 1
        voice.drum = folder.path.startswith(DRUM_ROOT)
        self.voices[key] = voice
        return voice

    def normal(self):
        return [voice for voice in self.voices.values() if not voice.drum]


def build_folders(model):
    for name, _, _ in CATEGORIES:
        model.folders[(NORMAL_ROOT, name)] = writer.Folder(name, model.normal_root)
    legacy = writer.Folder("Legacy", model.normal_root)
    for name, _, in_legacy in CATEGORIES:
        if in_legacy is not None:
            model.folders[(NORMAL_ROOT, "Legacy", name)] = writer.Folder(name, legacy)
    for branch in ("GM&QVZ", "GM2"):
        parent = writer.Folder(branch, model.normal_root)
        for name, _, _ in GM_FAMILIES:
            model.folders[(NORMAL_ROOT, branch, name)] = writer.Folder(name, parent)
    for name in DRUM_FOLDERS:
        model.folders[(DRUM_ROOT, name)] = writer.Folder(name, model.drum_root)


FAMILY_INDEX = {family[0]: index for index, family in enumerate(GM_FAMILIES)}


def gm_family(program):
    return GM_FAMILIES[program // 8][0]


def gm_kind(program):
    return "SoundEffect" if program >= 120 else PROGRAM_CATEGORY[program]


def spread(total, slots, rand, cap):
    """total split over slots at random, no slot above cap."""
    counts = [0] * slots
    for _ in range(total):
        counts[rand.choice([slot for slot in range(slots) if counts[slot] < cap])] += 1
    return counts


def build_gm_voices(model):
    rand = stage_random("general MIDI keys")
    for program in range(128):
        family = gm_family(program)
        model.add(0, 0, program, model.folders[(NORMAL_ROOT, "GM&QVZ", family)], gm_kind(program))
        model.add(121, 0, program, model.folders[(NORMAL_ROOT, "GM2", family)], gm_kind(program))

    # GM2: further variations of a program take bank LSB 1, 2, ... in turn.
    for index, (family, _, in_gm2) in enumerate(GM_FAMILIES):
        counts = spread(in_gm2 - 8, 8, rand, GM2_LAST_LSB)
        if family == "SoundEffect":  # the family that reaches the last LSB
            fullest = counts.index(max(counts))
            while counts[fullest] < GM2_LAST_LSB:
                donor = rand.choice([slot for slot in range(8) if slot != fullest and counts[slot] > 0])
                counts[donor] -= 1
                counts[fullest] += 1
        for slot, count in enumerate(counts):
            program = index * 8 + slot
            for lsb in range(1, count + 1):
                model.add(121, lsb, program, model.folders[(NORMAL_ROOT, "GM2", family)],
                          gm_kind(program))

    # GM&QVZ: bank MSB 64 holds sound effects; MSB 0 variations spread over the chosen LSBs.
    effects = model.folders[(NORMAL_ROOT, "GM&QVZ", "SoundEffect")]
    programs = [0, MSB64_LAST_PROGRAM] + rand.sample(range(1, MSB64_LAST_PROGRAM), MSB64_VOICES - 2)
    for program in sorted(programs):
        model.add(64, 0, program, effects, "SoundEffect")
    others = [lsb for lsb in range(1, 102) if lsb not in GM_LSB_REQUIRED]
    lsbs = sorted(set(GM_LSB_REQUIRED) | set(rand.sample(others, GM_LSB_COUNT - len(GM_LSB_REQUIRED))))
    slots = []
    for family, in_gm, _ in GM_FAMILIES:
        in_msb0 = in_gm - (MSB64_VOICES if family == "SoundEffect" else 0)
        slots += [family] * (in_msb0 - 8)
    for msb, lsb, program in QUOTED_GM:
        if lsb != 0:
            slots.remove(gm_family(program))
            model.add(msb, lsb, program, model.folders[(NORMAL_ROOT, "GM&QVZ", gm_family(program))],
                      gm_kind(program))
    rand.shuffle(slots)
    unused = [lsb for lsb in lsbs if lsb != 0 and not any(
        key[0] == 0 and key[1] == lsb for key in model.voices)]
    rand.shuffle(unused)
    for number, family in enumerate(slots):
        programs = [FAMILY_INDEX[family] * 8 + slot for slot in range(8)]
        while True:
            program = rand.choice(programs)
            lsb = unused[number] if number < len(unused) else rand.choice(lsbs[1:])
            if (0, lsb, program) not in model.voices:
                break
        model.add(0, lsb, program, model.folders[(NORMAL_ROOT, "GM&QVZ", family)], gm_kind(program))


def build_keyboard_voices(model):
    """The category folders directly under the root and under "Legacy": bank MSB 0 with the
    keyboard's LSBs, or MSB 104."""
    rand = stage_random("keyboard keys")
    slots = []  # (branch, category, msb) of the voices without a known key
    for branch, banks, column in (("", DIRECT_BANKS, 1), ("Legacy", LEGACY_BANKS, 2)):
        open_slots = []
        known = {0: 0, 104: 0}
        for entry in CATEGORIES:
            category, count = entry[0], entry[column]
            if count is None:
                continue
            quoted = [key for key, q in QUOTED_KEYBOARD.items() if q[0] == branch and q[1] == category]
            for key in quoted:
                known[key[0]] += 1
            open_slots += [category] * (count - len(quoted))
        rand.shuffle(open_slots)
        in_msb0 = banks[0] - known[0]
        slots += [(branch, category, 0 if number < in_msb0 else 104)
                  for number, category in enumerate(open_slots)]
        assert len(open_slots) - in_msb0 == banks[104] - known[104]

    # Bank MSB 104 uses a fixed number of programs: the known ones, then more, each category
    # taking no more programs than it has voices.
    in_104 = {}
    for branch, category, msb in slots:
        if msb == 104:
            in_104[category] = in_104.get(category, 0) + 1
    programs = {key[2] for key in QUOTED_KEYBOARD if key[0] == 104}
    known_programs = {category: {key[2] for key, q in QUOTED_KEYBOARD.items()
                                 if key[0] == 104 and q[1] == category} for category in CATEGORY_PROGRAMS}
    for category in sorted(in_104):
        if not any(p in programs for p in CATEGORY_PROGRAMS[category]):
            programs.add(rand.choice(CATEGORY_PROGRAMS[category]))
    while len(programs) < PROGRAMS_MSB104:
        def spare(category):
            taken = len([p for p in CATEGORY_PROGRAMS[category] if p in programs and
                         p not in known_programs[category]])
            free = [p for p in CATEGORY_PROGRAMS[category] if p not in programs]
            return in_104.get(category, 0) - taken if free else 0
        categories = sorted(CATEGORY_PROGRAMS, key=lambda c: (-spare(c), rand.random()))
        assert spare(categories[0]) > 0
        programs.add(rand.choice([p for p in CATEGORY_PROGRAMS[categories[0]] if p not in programs]))

    for key, (branch, category, *_rest) in QUOTED_KEYBOARD.items():
        model.add(*key, model.folders[(NORMAL_ROOT, branch, category) if branch else
                                      (NORMAL_ROOT, category)], category)
    # Every MSB 104 program and LSB, and every keyboard LSB of MSB 0, is used at least once.
    by_category = {}
    for slot in slots:
        by_category.setdefault((slot[1], slot[2]), []).append(slot)
    assigned = []
    for (category, msb), group in sorted(by_category.items()):
        choices = (sorted(p for p in CATEGORY_PROGRAMS[category] if p in programs) if msb == 104
                   else list(CATEGORY_PROGRAMS[category]))
        needed = [p for p in choices if msb == 104 and p not in known_programs[category]]
        rand.shuffle(needed)
        for number, slot in enumerate(group):
            program = needed[number] if number < len(needed) else rand.choice(choices)
            assigned.append((slot, program))
    rand.shuffle(assigned)
    lsb_choices = {0: KEYBOARD_LSBS_MSB0, 104: LSBS_MSB104}
    missing = {msb: [lsb for lsb in lsbs if not any(k[0] == msb and k[1] == lsb for k in model.voices)]
               for msb, lsbs in lsb_choices.items()}
    for msb in missing:
        rand.shuffle(missing[msb])
    for (branch, category, msb), program in assigned:
        unused = [lsb for lsb in missing[msb] if (msb, lsb, program) not in model.voices]
        if unused:
            lsb = unused[0]
            missing[msb].remove(lsb)
        else:
            lsb = rand.choice([lsb for lsb in lsb_choices[msb] if (msb, lsb, program) not in model.voices])
        folder = model.folders[(NORMAL_ROOT, branch, category) if branch else (NORMAL_ROOT, category)]
        model.add(msb, lsb, program, folder, category)
    assert not missing[0] and not missing[104], missing


def build_kits(model):
    rand = stage_random("drum kits")
    for msb, program, name, folder, size, layout in KITS:
        voice = model.add(msb, 0, program, model.folders[(DRUM_ROOT, folder)], "DrumKit")
        voice.name = name
        kind, *args = layout
        if kind == "scatter":
            while True:
                keys = sorted(rand.sample(range(DRUM_KEYS[0], DRUM_KEYS[1] + 1), size))
                if keys[-1] - keys[0] != size - 1:
                    break
        else:
            first = args[0]
            extra = args[1] if kind in ("append", "skip") else ()
            length = size - len(extra) if kind == "append" else size + len(extra) if kind == "skip" else size
            keys = list(range(first, first + length))
            if kind == "append":
                keys += list(extra)
            elif kind == "skip":
                keys = [key for key in keys if key not in extra]
            elif kind == "swap":
                for low, high in args[1]:
                    a, b = keys.index(low), keys.index(high)
                    keys[a], keys[b] = keys[b], keys[a]
        assert len(keys) == size and len(set(keys)) == size, name
        if msb == 126:
            sounds = rand.sample(SFX_SOUNDS, size)
            if (msb, 0, program) == EMPTY_SOUND_KIT:
                for index in rand.sample(range(size), EMPTY_SOUNDS):
                    sounds[index] = ""
        else:
            sounds = [kit_sound(name, key) for key in keys]
        voice.keys = list(zip(keys, sounds))
        voice.count = size


def kit_sound(kit, key):
    sound = DRUM_SOUNDS[key - DRUM_KEYS[0]]
    if kit not in KIT_THEMES:
        return sound
    word, tag = KIT_THEMES[kit]
    themed = {36: "KICK " + word, 35: "BD %s 2" % word, 38: "SNARE " + word, 40: "SD %s 2" % word,
              42: "HAT CLS " + tag, 44: "HAT PDL " + tag, 46: "HAT OPN " + tag, 49: "CRASH " + word}
    for number, tom in enumerate(TOM_KEYS):
        themed[tom] = "TOM %s %d" % (word, number + 1)
    return themed.get(key, sound)


def apply_quoted(model):
    for key, (_, _, name, count, least, fixed) in QUOTED_KEYBOARD.items():
        voice = model.voices[key]
        voice.name, voice.count, voice.least, voice.fixed = name, count, least, dict(fixed)
    for key, (count, least, fixed) in QUOTED_GM.items():
        voice = model.voices[key]
        voice.count, voice.least, voice.fixed = count, least, dict(fixed)


def kind_weight(voice):
    """How much a voice tends to many elements and split keyboards: the keyboard's own voices most,
    the general-MIDI sets less, sound effects least."""
    branch = voice.folder.parent.name
    if voice.kind == "SoundEffect":
        return -0.3
    return {"GM2": 0.0, "GM&QVZ": 0.25}.get(branch, 0.5)


def assign_element_counts(model):
    rand = stage_random("element counts")
    pool = []
    for count, voices in sorted(NORMAL_ELEMENT_COUNTS.items()):
        pool += [count] * voices
    voices = sorted(model.normal(), key=lambda voice: voice.key)
    for voice in voices:
        if voice.count is not None:
            pool.remove(voice.count)
    for voice in sorted((v for v in voices if v.count is None and v.least > 1),
                        key=lambda v: (-v.least, v.key)):
        voice.count = rand.choice([count for count in pool if count >= voice.least])
        pool.remove(voice.count)
    rest = [voice for voice in voices if voice.count is None]
    rest.sort(key=lambda voice: rand.random() + kind_weight(voice), reverse=True)
    for voice, count in zip(rest, sorted(pool, reverse=True)):
        voice.count = count


def narrow_ranges(count, rand):
    """count key ranges that do not cover the whole keyboard, in one of the usual layouts."""
    layout = rand.choice(("split", "split", "zones", "edges"))
    if layout == "split":
        point = rand.randrange(36, 97)
        return [(0, point - 1) if number % 2 == 0 else (point, 127) for number in range(count)]
    if layout == "zones":
        cuts = sorted(rand.sample(range(24, 109), max(count - 1, 1)))
        bounds = [0] + cuts + [128]
        zones = [(bounds[i], bounds[i + 1] - 1) for i in range(len(bounds) - 1)]
        return [zones[number % len(zones)] for number in range(count)]
    return [(rand.randrange(72, 116), 127) if rand.random() < 0.5 else (0, rand.randrange(41, 85))
            for _ in range(count)]


def assign_key_ranges(model):
    rand = stage_random("key ranges")
    voices = sorted(model.normal(), key=lambda voice: voice.key)
    narrow_known = [v for v in voices if any(r != FULL_RANGE for r in v.fixed.values())]
    candidates = [v for v in voices if v.count >= 2 and v not in narrow_known and
                  all(r == FULL_RANGE for r in v.fixed.values()) and len(v.fixed) < v.count]
    candidates.sort(key=lambda v: rand.random() + kind_weight(v) + 0.1 * v.count, reverse=True)
    chosen = narrow_known + candidates[:NARROW_VOICES - len(narrow_known)]
    # How many narrow entries each chosen voice gets: start from a share of its free elements,
    # then move one at a time until the total is exact.
    low, high, wanted = {}, {}, {}
    for voice in chosen:
        fixed_narrow = sum(1 for r in voice.fixed.values() if r != FULL_RANGE)
        free = voice.count - len(voice.fixed)
        low[voice.key] = max(1, fixed_narrow)
        high[voice.key] = fixed_narrow + free
        wanted[voice.key] = max(low[voice.key], fixed_narrow + (free + 1) // 2)
    target = sum(NORMAL_ELEMENT_COUNTS[c] * c for c in NORMAL_ELEMENT_COUNTS) - FULL_RANGE_ENTRIES
    assert sum(low.values()) <= target <= sum(high.values())
    keys = sorted(wanted)
    while sum(wanted.values()) != target:
        step = 1 if sum(wanted.values()) < target else -1
        key = rand.choice([k for k in keys if low[k] <= wanted[k] + step <= high[k]])
        wanted[key] += step
    chosen_keys = {voice.key for voice in chosen}
    for voice in voices:
        ranges = [voice.fixed.get(index) for index in range(voice.count)]
        free = [index for index in range(voice.count) if ranges[index] is None]
        if voice.key in chosen_keys:
            extra = wanted[voice.key] - sum(1 for r in voice.fixed.values() if r != FULL_RANGE)
            for index, key_range in zip(sorted(rand.sample(free, extra)), narrow_ranges(extra, rand)):
                ranges[index] = key_range
        voice.ranges = [FULL_RANGE if r is None else r for r in ranges]


def name_pool(rand, taken):
    """Invented names by naming kind: the kind's pairs, then "modifier base" and "base 2", "base 3"."""
    def candidates(kind):
        names = list(NAME_PAIRS.get(kind, ())) + preset_model.modifier_names(
            rand, NAME_BASES[kind], preset_model.NAME_MODIFIERS, 0.85,
            lambda base: [base + " " + str(number) for number in (2, 3)])
        return [name for name in names if name not in AVOIDED_NAMES]
    return preset_model.NamePool(rand, taken, candidates, writer.valid_voice_name)


def assign_names(model):
    """215 names are borne by more than one voice (509 voices): the two general-MIDI voices of each
    program, some keyboard voices named after a program, pairs of one name in one Legacy folder,
    the kits that the GM2 set shares, and voices of one category in both the keyboard's own and
    the Legacy folders, some with a general-MIDI variation."""
    rand = stage_random("names")
    voices = model.voices
    kit_names = [kit[2] for kit in KITS]
    pool = name_pool(rand, set(GM_NAMES) | set(kit_names))
    grouped = set()  # voices named as a member of a group
    for voice in voices.values():
        if voice.name is not None:
            grouped.add(id(voice))
    for program, name in enumerate(GM_NAMES):
        for key in ((0, 0, program), (121, 0, program)):
            voices[key].name = name
            grouped.add(id(voices[key]))

    def keyboard(voice):
        return voice.folder.parent.name in (NORMAL_ROOT, "Legacy") and voice.kind != "DrumKit"

    def free(predicate):
        return [v for _, v in sorted(voices.items()) if id(v) not in grouped and predicate(v)]

    # Keyboard voices named after the general-MIDI program they play.
    namesakes = [v for v in voices.values() if keyboard(v) and v.name in GM_NAMES and
                 v.name == GM_NAMES[v.pc]]
    programs = [p for p in range(120) if GM_NAMES[p] not in {v.name for v in namesakes}]
    rand.shuffle(programs)
    extended = len(namesakes)
    for program in programs:
        if extended == GM_NAMESAKES:
            break
        candidates = free(lambda v: keyboard(v) and v.pc == program)
        if candidates:
            voice = rand.choice(candidates)
            voice.name = GM_NAMES[program]
            grouped.add(id(voice))
            extended += 1
    assert extended == GM_NAMESAKES

    # Pairs of one name in one Legacy folder: they share a path.
    legacy_leaves = model.normal_root.children[len(CATEGORIES)].children
    pairs = 1  # the Oboe pair
    while pairs < SHARED_PATHS:
        leaf = rand.choice(legacy_leaves)
        candidates = free(lambda v: v.folder is leaf)
        if len(candidates) < 2:
            continue
        first, second = rand.sample(candidates, 2)
        first.name = second.name = pool.draw(leaf.name)
        grouped |= {id(first), id(second)}
        pairs += 1

    # Kits: the shared names are fixed in KITS; count them with the rest.
    names = {}
    for voice in voices.values():
        if voice.name is not None:
            names.setdefault(voice.name, []).append(voice)
    shared = [name for name, bearers in names.items() if len(bearers) > 1]
    name_count = len(shared)
    voice_count = sum(len(names[name]) for name in shared)
    # Keyboard and Legacy voices of one category under one name, some with a general-MIDI
    # variation of that category as a third bearer.
    groups = SHARED_NAMES - name_count
    voices_left = SHARED_NAME_VOICES - voice_count
    triples = voices_left - 2 * groups
    assert 0 <= triples <= groups
    categories = [entry[0] for entry in CATEGORIES if entry[2] is not None]
    for number in range(groups):
        while True:
            category = rand.choice(categories)
            direct = free(lambda v: v.folder.parent is model.normal_root and v.kind == category)
            legacy = free(lambda v: v.folder.parent.name == "Legacy" and v.kind == category)
            variations = free(lambda v: v.folder.parent.name in ("GM&QVZ", "GM2") and v.lsb != 0
                              and v.kind == category)
            if direct and legacy and (number >= triples or variations):
                break
        members = [rand.choice(direct), rand.choice(legacy)]
        if number < triples:
            members.append(rand.choice(variations))
        name = pool.draw(category)
        for voice in members:
            voice.name = name
            grouped.add(id(voice))

    for voice in free(lambda v: v.name is None):
        voice.name = pool.draw(voice.kind)


def order_leaves(model):
    rand = stage_random("listing orders")
    by_folder = {}
    for key in sorted(model.voices):
        voice = model.voices[key]
        by_folder.setdefault(id(voice.folder), []).append(voice)
    gm_leaves = []
    for leaf in model.top.leaves():
        members = by_folder[id(leaf)]
        known = LEAF_ORDERS.get(tuple(leaf.path.split("/")))
        if known is not None:
            assert sorted(known) == sorted((m.msb, m.lsb, m.pc) for m in members), leaf.path
            leaf.voices = [model.voices[key] for key in known]
            continue
        if leaf.parent.name in ("GM&QVZ", "GM2"):
            leaf.voices = sorted(members, key=lambda v: (v.pc, v.lsb, v.msb))
            gm_leaves.append(leaf)
            continue
        rand.shuffle(members)
        if leaf.parent.name == DRUM_ROOT:  # the standard kit leads its folder
            members.sort(key=lambda v: v.name != "StandardKit")
        else:  # two voices of one name stand together
            ordered = []
            for voice in members:
                if voice not in ordered:
                    ordered += [v for v in members if v.name == voice.name]
            members = ordered
        leaf.voices = members
    for leaf in rand.sample(gm_leaves, GM_LEAVES_OUT_OF_ORDER):
        at = rand.randrange(len(leaf.voices) - 1)
        leaf.voices[at], leaf.voices[at + 1] = leaf.voices[at + 1], leaf.voices[at]


def build_model():
    model = Model()
    build_folders(model)
    build_gm_voices(model)
    build_keyboard_voices(model)
    build_kits(model)
    apply_quoted(model)
    assign_element_counts(model)
    assign_key_ranges(model)
    assign_names(model)
    order_leaves(model)
    preset_model.write_labels(model.voices.values(), lambda voice: voice.drum)
    verify(model)
    return model


def verify(model):
    """Every count and rule the list keeps; the generator stops before writing if one fails."""
    voices = sorted(model.voices.values(), key=lambda v: v.key)
    assert len(voices) == 1624
    normal = [v for v in voices if not v.drum]
    kits = [v for v in voices if v.drum]
    assert (len(normal), len(kits)) == (1583, 41)
    assert sum(len(v.labels) for v in normal) == 3720 and sum(len(v.labels) for v in kits) == 2664
    bank_rows = {0: (925, 67, (0, 127), 128, (0, 127)), 64: (42, 1, (0, 0), 42, (0, 115)),
                 104: (360, 39, (0, 38), 69, (0, 127)), 120: (8, 1, (0, 0), 8, (0, 48)),
                 121: (256, 10, (0, 9), 128, (0, 127)), 126: (9, 1, (0, 0), 9, (8, 110)),
                 127: (24, 1, (0, 0), 24, (0, 91))}
    for msb, (count, lsb_count, lsb_range, pc_count, pc_range) in bank_rows.items():
        bank = [v for v in voices if v.msb == msb]
        lsbs, pcs = {v.lsb for v in bank}, {v.pc for v in bank}
        assert (len(bank), len(lsbs), (min(lsbs), max(lsbs)), len(pcs), (min(pcs), max(pcs))) == (
            count, lsb_count, lsb_range, pc_count, pc_range), msb
        assert all(v.drum == (msb in (120, 126, 127)) for v in bank)
    assert sorted(v.pc for v in voices if v.msb == 120) == [0, 8, 16, 24, 25, 32, 40, 48]
    histogram = lambda group: {n: sum(1 for v in group if len(v.labels) == n)
                               for n in sorted({len(v.labels) for v in group})}
    assert histogram(normal) == NORMAL_ELEMENT_COUNTS and histogram(kits) == DRUM_ELEMENT_COUNTS
    assert sum(r == FULL_RANGE for v in normal for r in v.ranges) == FULL_RANGE_ENTRIES
    assert sum(any(r != FULL_RANGE for r in v.ranges) for v in normal) == NARROW_VOICES
    assert all(0 <= low <= high <= 127 for v in normal for low, high in v.ranges)
    all_keys = [key for v in kits for key, _ in v.keys]
    assert (min(all_keys), max(all_keys)) == DRUM_KEYS
    rising = [v for v in kits if all(b == a + 1 for (a, _), (b, _) in zip(v.keys, v.keys[1:]))]
    assert len(rising) == RISING_KITS
    assert all(len({key for key, _ in v.keys}) == len(v.keys) for v in kits)
    assert all(writer.valid_sound_name(sound) for v in kits for _, sound in v.keys)
    empty = [(v.msb, v.lsb, v.pc) for v in kits for _, sound in v.keys if sound == ""]
    assert empty == [EMPTY_SOUND_KIT] * EMPTY_SOUNDS
    names = {}
    for v in voices:
        assert writer.valid_voice_name(v.name), v.name
        names.setdefault(v.name, []).append(v)
    shared = {name: bearers for name, bearers in names.items() if len(bearers) > 1}
    assert (len(shared), sum(len(b) for b in shared.values())) == (SHARED_NAMES, SHARED_NAME_VOICES)
    assert len({name.lower() for name in names}) == len(names)
    paths = {}
    for v in voices:
        paths.setdefault(v.path, []).append(v)
    doubles = [bearers for bearers in paths.values() if len(bearers) > 1]
    assert len(doubles) == SHARED_PATHS and all(len(b) == 2 for b in doubles)
    assert all(b[0].folder.parent.name == "Legacy" for b in doubles)
    # Folders: counts, one leaf per voice, nothing empty, the bank numbers of each branch.
    nodes = list(model.top.post_order())
    assert len(nodes) == 70 and len(model.top.leaves()) == 64
    listed = [v for leaf in model.top.leaves() for v in leaf.voices]
    assert len(listed) == 1624 and {id(v) for v in listed} == {id(v) for v in voices}
    assert all(v.folder is leaf for leaf in model.top.leaves() for v in leaf.voices)
    for name, direct, legacy in CATEGORIES:
        assert len(model.folders[(NORMAL_ROOT, name)].voices) == direct
        if legacy is not None:
            assert len(model.folders[(NORMAL_ROOT, "Legacy", name)].voices) == legacy
    for name, in_gm, in_gm2 in GM_FAMILIES:
        assert len(model.folders[(NORMAL_ROOT, "GM&QVZ", name)].voices) == in_gm
        assert len(model.folders[(NORMAL_ROOT, "GM2", name)].voices) == in_gm2
    for name, count in zip(DRUM_FOLDERS, (29, 4, 8)):
        assert len(model.folders[(DRUM_ROOT, name)].voices) == count
    branch_banks = {NORMAL_ROOT: {0: 173, 104: 286}, "Legacy": {0: 314, 104: 74},
                    "GM&QVZ": {0: 438, 64: 42}, "GM2": {121: 256}}
    for branch, banks in branch_banks.items():
        found = {}
        for v in normal:
            if v.folder.parent.name == branch:
                found[v.msb] = found.get(v.msb, 0) + 1
        assert found == banks, (branch, found)
    assert all(v.folder.name == "SoundEffect" for v in voices if v.msb == 64)
    kit_banks = {"DrumKit": {127: 21, 126: 8}, "Legacy_DrumKit": {127: 3, 126: 1},
                 "GM2_DrumKit": {120: 8}}
    for folder, banks in kit_banks.items():
        found = {}
        for v in model.folders[(DRUM_ROOT, folder)].voices:
            found[v.msb] = found.get(v.msb, 0) + 1
        assert found == banks
    for path, keys in LEAF_ORDERS.items():
        assert [(v.msb, v.lsb, v.pc) for v in model.folders[path].voices] == list(keys)
    # Voices known one by one.
    v = model.voices
    assert (v[(0, 0, 0)].name, v[(0, 0, 0)].path) == ("GrandPiano", "EKB_LEGACY/GM&QVZ/Piano/GrandPiano.uvf")
    assert v[(0, 0, 0)].labels == ["Element #001[C-2:G8]", "Element #002[C-2:G8]", "Element #003[C-2:G8]"]
    assert (v[(0, 117, 57)].name, v[(0, 117, 57)].path) == ("Trombone", "EKB_LEGACY/Brass/Trombone.uvf")
    assert v[(0, 117, 57)].labels == ["Element #001[C-2:D4]", "Element #002[D#4:G8]", "Element #003[D#4:G8]"]
    standard = v[(127, 0, 0)]
    assert (standard.name, standard.path, len(standard.labels)) == (
        "StandardKit", "DRUM_KIT/DrumKit/StandardKit.uvf", 72)
    assert standard.labels[:2] == ["[C#-1] SURDO MUTE", "[D-1] SURDO OPEN"]
    assert standard.labels[-1] == "[C5] BELL TREE"
    for key in ((0, 112, 68), (0, 113, 68)):
        assert (v[key].name, v[key].path) == ("Oboe", "EKB_LEGACY/Legacy/Woodwind/Oboe.uvf")
    assert v[(127, 0, 87)].labels[31:33] == ["[A1] TOM POWER 3", "[G#1] HAT PDL PWR"]
    assert max(v) == (127, 0, 91)


def main():
    model = build_model()
    layout = preset_model.list_layout(
        "Maristel5", model, own_namespace=False, defines_empty_node=True,
        summary=["The Maristel5 preset voice list, a generated stand-in for the keyboard's own list:",
                 "the shared empty node, the voice records in key order, the address table, and the",
                 "folders, each after the folders it points at. Static objects are built in the",
                 "order they stand here and destroyed in reverse."])
    table = element_table.build_element_table(model, stage_random)
    preset_model.write_list(layout, model,
                            {element_table.TABLE: element_table.table_text(GENERATOR, table)})


if __name__ == "__main__":
    main()
