"""The 48 drum kits of the Corvane2 catalogue (bank MSB 126 and 127, LSB 0): name, folder, the
keys that sound in element order, and each key's instrument name. The layouts, the kits' names
and the labels known one by one are the keyboard's; the other instrument names are invented in
its manner (title case, "H"/"L" pairs, numbered variants, a kit's short upper-case code)."""

import random

import preset_model

# Instrument names by key (MIDI note 13 "C#-1" to 96 "C6").
SOUNDS = {
    **preset_model.GM_DRUM_SOUNDS,
    85: "Cajon Slap", 86: "Cajon Low", 87: "Shaker Soft", 88: "Tambourine Shake", 89: "Clap Room",
    90: "Snap & Clap", 91: "Gong", 92: "Taiko Hit", 93: "Sleigh Bell", 94: "Wind Chime",
    95: "Ocean Drum", 96: "Rain Stick",
}
TOMS = (41, 43, 45, 47, 48, 50)
HATS = {42: "Hi-Hat Closed", 44: "Hi-Hat Pedal", 46: "Hi-Hat Open"}


def themed(key, word):
    """A kit's own kicks, snares, toms and hi-hats."""
    if key in TOMS:
        return "Tom %s %d" % (word, TOMS.index(key) + 1)
    if key in HATS:
        return "%s %s" % (HATS[key], word)
    return {35: "Kick %s 2" % word, 36: "Kick " + word, 38: "Snare " + word,
            40: "Snare %s 2" % word}.get(key, SOUNDS[key])


C_SHARP_M1, C5, G5, A_SHARP4 = 13, 84, 91, 82
LOW_72 = tuple(range(C_SHARP_M1, C5 + 1))
SWAPPED_72 = tuple(range(C_SHARP_M1, 44)) + (45, 44) + tuple(range(46, C5 + 1))
LOW_79 = tuple(range(C_SHARP_M1, G5 + 1))
LOW_70 = tuple(range(C_SHARP_M1, A_SHARP4 + 1))
TRAP_73 = ((38, 96) + tuple(range(24, 38)) + tuple(range(39, 44)) + (45, 44) +
           tuple(range(46, 56)) + (57, 58, 56) + tuple(range(59, 79)) + (80, 79) +
           tuple(range(81, 88)) + (89, 88) + tuple(range(90, 96)))


def gapped(rand, low, high, count):
    """count rising keys from low to high, both ends included, with gaps."""
    return (low,) + tuple(sorted(rand.sample(range(low + 1, high), count - 2))) + (high,)


def two_runs(rand, first, second):
    """first keys rising from F#-1 to C5, then second other keys rising from C#-1 to G#4."""
    low_run = (C_SHARP_M1,) + tuple(sorted(rand.sample(range(19, 80), second - 2))) + (80,)
    free = [key for key in range(19, C5) if key not in low_run]
    return (18,) + tuple(sorted(rand.sample(free, first - 2))) + (C5,) + low_run


def layouts(rand):
    """(bank MSB, program) -> (name, folder, keys in element order)."""
    legacy = "Legacy_DrumKit"
    kits = {
        (126, 8): ("NoisesKit", legacy, tuple(range(36, 49))),
        (126, 20): ("BD Kit", "DrumKit", LOW_70),
        (126, 21): ("ReverseBD Kit", "DrumKit",
                    tuple(key for key in LOW_70 if key not in (20, 27, 30, 34, 41, 47, 53, 59, 64,
                                                              70, 73, 77))),
        (126, 33): ("IndustrialKit", "DrumKit",
                    tuple(range(12, 37)) + (41, 37, 38, 39, 40) + tuple(range(42, 97))),
        (126, 35): ("CinemaHitsKit", legacy, tuple(range(24, C5 + 1))),
        (126, 40): ("ToyBoxKit", "DrumKit", gapped(rand, 22, 74, 37)),
        (126, 43): ("PopLatinKit1", "DrumKit", two_runs(rand, 43, 19)),
        (126, 44): ("PopLatinKit2Comp", "DrumKit", two_runs(rand, 47, 19)),
        (126, 46): ("LoFiCrateKit", "DrumKit", gapped(rand, C_SHARP_M1, C5, 66)),
        (126, 49): ("OrchestraPercKit", legacy, gapped(rand, 36, 83, 34)),
        (126, 67): ("DrumMachine", "DrumKit", LOW_72),
        (126, 106): ("BoomBapKit", "DrumKit", tuple(range(C_SHARP_M1, 90))),
        (126, 109): ("VocalBeatbox", "DrumKit", tuple(range(36, 76))),
        (126, 110): ("GospelAdLibs", "DrumKit", tuple(range(48, 80))),
        (127, 0): ("StandardKit", "DrumKit", LOW_72),
        (127, 1): ("StandardKit2", legacy, LOW_72),
        (127, 4): ("StandardKit3", "DrumKit", LOW_72),
        (127, 8): ("RoomKit", "DrumKit", LOW_72),
        (127, 16): ("PowerKit", legacy, LOW_72),
        (127, 24): ("ElectroKit", legacy, LOW_72),
        (127, 25): ("AnalogKit", "DrumKit", LOW_72),
        (127, 27): ("DanceKit", "DrumKit", LOW_72),
        (127, 32): ("JazzKit", "DrumKit", LOW_72),
        (127, 40): ("BrushKit", legacy, LOW_72),
        (127, 41): ("BrushKit2", "DrumKit", SWAPPED_72),
        (127, 48): ("SymphonyKit", "DrumKit", LOW_72),
        (127, 56): ("RockKit", "DrumKit", LOW_79),
        (127, 57): ("RockKit2", "DrumKit", LOW_79),
        (127, 58): ("FunkKit", "DrumKit", LOW_79),
        (127, 59): ("SoulKit", "DrumKit", LOW_79),
        (127, 60): ("FusionKit", "DrumKit", LOW_79),
        (127, 61): ("FusionKit2", "DrumKit", LOW_79),
        (127, 66): ("WorldPercKit", "DrumKit",
                    tuple(key for key in range(C_SHARP_M1, 91) if key not in (49, 57)) + (49, 57)),
        (127, 67): ("HipHopKit", "DrumKit", LOW_70),
        (127, 68): ("BreakbeatKit", "DrumKit", LOW_79),
        (127, 69): ("BreakbeatKit2", "DrumKit", LOW_79),
        (127, 70): ("HouseKit", "DrumKit", LOW_79),
        (127, 71): ("SmashKit", legacy, LOW_79),
        (127, 72): ("Tape&Vinyl Kit", "DrumKit", LOW_79),
        (127, 86): ("BalladKit", "DrumKit", LOW_72),
        (127, 87): ("StudioKit", "DrumKit", SWAPPED_72),
        (127, 88): ("StudioKit2", "DrumKit", SWAPPED_72),
        (127, 89): ("AcousticKit", "DrumKit", SWAPPED_72),
        (127, 90): ("ArenaKit", "DrumKit", SWAPPED_72),
        (127, 91): ("ArenaKit2", "DrumKit", SWAPPED_72),
        (127, 114): ("TrapKit", "DrumKit", TRAP_73),
        (127, 115): ("CloudKit", "DrumKit", TRAP_73),
        (127, 116): ("Chillkit", "DrumKit", TRAP_73),
    }
    return kits


# Kits of MSB 127 whose drums carry their own word; the others keep the plain names.
THEMES = {
    "StandardKit2": "Legacy", "StandardKit3": "Dry", "RoomKit": "Room", "PowerKit": "Power",
    "ElectroKit": "Electro", "AnalogKit": "Analog", "DanceKit": "Dance", "JazzKit": "Jazz",
    "BrushKit": "Brush", "BrushKit2": "Brush Soft", "SymphonyKit": "Symphony", "RockKit": "Rock",
    "RockKit2": "Rock Tight", "FunkKit": "Funk", "SoulKit": "Soul", "FusionKit": "Fusion",
    "FusionKit2": "Fusion Dry", "HipHopKit": "HipHop", "BreakbeatKit": "Break",
    "BreakbeatKit2": "Break Dirty", "HouseKit": "House", "SmashKit": "Smash",
    "Tape&Vinyl Kit": "Tape", "BalladKit": "Ballad", "StudioKit": "Studio",
    "StudioKit2": "Studio Dark", "AcousticKit": "Acoustic", "ArenaKit": "Arena",
    "ArenaKit2": "Arena Big", "TrapKit": "Trap", "CloudKit": "Cloud", "Chillkit": "Chill",
    "WorldPercKit": "World", "DrumMachine": "Machine", "BoomBapKit": "BoomBap",
    "LoFiCrateKit": "Crate",
}
# Kits whose every (or nearly every) instrument name ends in the kit's code.
CODES = {"TrapKit": ("NT", 73), "CloudKit": ("CL", 73), "Chillkit": ("CH", 60),
         "BoomBapKit": ("BB", 77), "LoFiCrateKit": ("LC", 66)}

NOISES = ("White Noise", "White Noise Up", "White Noise Down", "Pink Noise", "Pink Noise Up",
          "Pink Noise Down", "Noise Burst", "Noise Sweep", "Noise Gate Hit", "Filter Noise LFO",
          "Noise Chirp", "White Noise LFO", "Pink Noise Up LFO")
BASS_DRUMS = ("Electro", "Analog 70", "Analog 80", "Deep", "Punch", "Round", "Click", "Dist",
              "Boom", "Sub", "Short", "Long", "Tape", "Room", "Gated", "Lo-Fi", "Thump",
              "Vintage", "Hard", "Soft", "Rumble", "Kick&Snap", "Dry", "Fat")
INDUSTRIAL = ("Metal Hit", "Pipe Clank", "Factory Kick", "Steam Hiss", "Anvil", "Chain Rattle",
              "Sheet Metal", "Rivet Gun", "Hammer", "Spring Boing", "Gear Grind", "Duct Tape",
              "Click", "Oil Drum", "Trash Can Lid", "Junk Snare", "Woodbox Kick", "Metal Rainpipe",
              "Plastic Box Kick", "Bottle Smash", "Air Wrench", "Cable Whip", "Forge Bell",
              "Conveyor Thump")
CINEMA = ("Impact", "Boom Hit", "Whoosh", "Riser", "Braam", "Low Drone Hit", "Trailer Hit",
          "Sub Drop", "Metal Scrape", "Tension Hit", "Reverse Swell", "String Hit", "Brass Stab")
TOYS = ("Toy Piano", "Squeaky Duck", "Rattle", "Music Box Hit", "Tin Drum", "Slide Whistle",
        "Clicker", "Kazoo", "Spring Toy", "Wind-up Toy", "Toy Bell", "Pop Gun")
LATIN = ("Cajon Low", "Cajon Slap", "Cajon Tip", "Bongo H", "Bongo L", "Conga H Mute",
         "Conga H Open", "Conga L", "Timbale H", "Timbale L", "Cowbell", "Guiro Long",
         "Guiro Short", "Shaker", "Maracas", "Claves", "Agogo H", "Agogo L", "Cabasa", "Wind Chime",
         "Cuica", "Quinto", "Tumba", "Surdo", "Pandeiro", "Caxixi", "Clave Rumba", "Chekere")
ORCHESTRA = ("Timpani", "Timpani Roll", "Concert BD", "Concert Snare", "Concert Cymbal",
             "Suspended Cymbal", "Tam-tam", "Glockenspiel Hit", "Triangle", "Tubular Bell",
             "Castanets", "Sleigh Bells", "Ratchet", "Whip", "Temple Block")
BEATBOX = ("Kick \"Boom\"", "Kick \"Bm\"", "Snare \"Ka\"", "Snare \"Pf\"", "Hat \"Ts\"",
           "Hat \"Tk\"", "Open Hat \"Tss\"", "Rim \"Tok\"", "Clap \"Pah\"", "Bass \"Mmm\"",
           "Cymbal \"Kssh\"", "Scratch \"Wika\"", "Click \"Tch\"", "Zap \"Pew\"")
GOSPEL = ("C'mon", "Yeah!", "Oh Lord", "Hallelujah", "Amen", "Sing It", "Praise Him",
          "Glory, Glory", "Well", "Alright", "Oh Yes", "Help Me", "Say It", "Uh-huh", "Clap Hands",
          "One", "Two", "Three", "Four", "Woo!", "Come On Now", "Hey", "Gospel Shout", "Gospel Hum",
          "Church Stomp", "Tambourine+Clap", "Gospel Clap", "Oh Oh", "Testify", "Lift It Up",
          "Gospel Clap 2", "Feel It")


def cycled(words, count, rand):
    """count names from words, numbered "2", "3", ... on their later rounds."""
    names = []
    order = list(words)
    rand.shuffle(order)
    while len(names) < count:
        round_number = len(names) // len(order) + 1
        for word in order:
            if len(names) == count:
                break
            names.append(word if round_number == 1 else "%s %d" % (word, round_number))
    return names


def sounds(name, keys, rand):
    """The instrument names of a kit's keys, in element order."""
    if name == "NoisesKit":
        return list(NOISES)
    if name in ("BD Kit", "ReverseBD Kit"):
        return None  # written together below
    if name == "IndustrialKit":
        fixed = {12: "Plastic Box Kick", 96: "Metal Rainpipe", 41: "Woodbox Kick 3", 37: "Click ",
                 18: "Duct Tape ", 90: "Conveyor Belt Thump Reverse Long"}
        pool = [word for word in INDUSTRIAL if word not in ("Plastic Box Kick", "Metal Rainpipe",
                                                             "Duct Tape", "Click")]
        names = cycled(pool, len(keys), rand)
        trailing = set(rand.sample([k for k in keys if k not in fixed], 6))
        return [fixed.get(key) or (names[i] + " " if key in trailing else names[i])
                for i, key in enumerate(keys)]
    if name == "CinemaHitsKit":
        return cycled(CINEMA, len(keys), rand)
    if name == "ToyBoxKit":
        return cycled(TOYS, len(keys), rand)
    if name in ("PopLatinKit1", "PopLatinKit2Comp"):
        names = cycled([word for word in LATIN if word not in ("Wind Chime", "Cajon Low")],
                       len(keys), rand)
        split = next(i for i in range(1, len(keys)) if keys[i] < keys[i - 1])
        names[split - 1], names[split] = "Wind Chime", "Cajon Low"
        if name == "PopLatinKit2Comp":
            names = [n + " Comp" if n.startswith(("Conga", "Bongo", "Timbale")) else n for n in names]
        return names
    if name == "OrchestraPercKit":
        return cycled(ORCHESTRA, len(keys), rand)
    if name == "VocalBeatbox":
        return cycled(BEATBOX, len(keys), rand)
    if name == "GospelAdLibs":
        # "C'mon" on the first key, "One" on F3, "Gospel Clap 2" on the last.
        names = [word for word in GOSPEL if word not in ("C'mon", "One", "Gospel Clap 2")]
        rand.shuffle(names)
        names = ["C'mon"] + names[:16] + ["One"] + names[16:] + ["Gospel Clap 2"]
        assert len(names) == len(keys) and keys[names.index("One")] == 65
        return names
    word = THEMES.get(name)
    names = [themed(key, word) if word else SOUNDS[key] for key in keys]
    if name in CODES:
        code, count = CODES[name]
        coded = set(range(len(keys))) if count == len(keys) else set(
            rand.sample(range(len(keys)), count))
        names = [("%s %s" % (SOUNDS[key] if name != "TrapKit" else trap_sound(key), code))
                 if i in coded else names[i] for i, key in enumerate(keys)]
    return names


def trap_sound(key):
    return {38: "Snare 1", 96: "SE 5"}.get(key, SOUNDS.get(key))


def bass_drum_kits(keys20, keys21, rand):
    """The bass-drum kit (59 of its 70 keys a "BD ..." name) and its reverse kit ("Reverse " and,
    on all but three keys, the bass-drum kit's name): both end their names in a blank, two on
    A4 and A#4."""
    a4, a_sharp4, f_sharp1 = 81, 82, 42
    others = [key for key in keys20 if key not in (a4, a_sharp4, f_sharp1, 13)]
    plain = set(rand.sample(others, 11))
    # The second name without a blank lies on a key that the reverse kit leaves out.
    bare = {f_sharp1, rand.choice([key for key in others if key not in keys21])}
    drums = cycled(BASS_DRUMS, len(keys20), rand)
    names20 = {}
    for number, key in enumerate(keys20):
        names20[key] = SOUNDS[key] if key in plain else "BD " + drums[number]
    names20[13] = "BD Electro"
    names20[f_sharp1] = "BD Analog 70 L"
    ending = {key: "" if key in bare else "  " if key in (a4, a_sharp4) else " " for key in keys20}
    sounds20 = [names20[key] + ending[key] for key in keys20]
    # Three reverse names differ from the bass-drum kit's: the one on F#1 (no blank there) and
    # two with a further word.
    changed = set(rand.sample([key for key in keys21 if key not in (13, a4, a_sharp4, f_sharp1)], 2))
    sounds21 = []
    for key in keys21:
        rest = names20[key] + (" Long" if key in changed else "")
        sounds21.append("Reverse " + rest + ("  " if key in (a4, a_sharp4) else " "))
    return sounds20, sounds21


def build(seed):
    """(msb, program) -> (name, folder, [(key, instrument name)] in element order)."""
    rand = random.Random("%s:drum kits" % seed)
    kits = {}
    for (msb, program), (name, folder, keys) in layouts(rand).items():
        kits[(msb, program)] = [name, folder, list(keys), sounds(name, keys, rand)]
    sounds20, sounds21 = bass_drum_kits(kits[(126, 20)][2], kits[(126, 21)][2], rand)
    kits[(126, 20)][3], kits[(126, 21)][3] = sounds20, sounds21
    return {key: (name, folder, list(zip(keys, names))) for key, (name, folder, keys, names)
            in kits.items()}
