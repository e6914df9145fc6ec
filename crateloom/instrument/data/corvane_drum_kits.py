"""The 43 drum kits of the Corvane preset voice list (make_corvane_presets.py): their keys, the
order in which each kit lists them, and the instrument text on every key.

Keys, missing keys, listing orders, the empty texts and the texts known one by one are those of
the keyboard; the kit names and the other texts are invented in the keyboard's manner.
"""

import preset_model

LOWEST_KEY, HIGHEST_KEY = 13, 91   # C#-1 and G5


def span(low, high):
    return list(range(low, high + 1))


def without(keys, *missing):
    gone = set()
    for item in missing:
        gone |= set(span(*item)) if isinstance(item, tuple) else {item}
    return [key for key in keys if key not in gone]


# The 19 keys that order 1 and order 2 list after the others.
TRAILING_19 = [13, 14, 15, 16, 17, 20, 21, 61, 62, 63, 66, 67, 69, 70, 71, 77, 78, 79, 80]


def order_1():
    keys = without(span(13, 84), 19, (49, 52), (55, 58), 83)
    return [key for key in keys if key not in TRAILING_19] + TRAILING_19


def order_2():
    keys = without(span(13, 84), 19, (49, 52), 83)
    return [key for key in keys if key not in TRAILING_19] + TRAILING_19


def order_3():
    return without(span(13, 90), 49, 57) + [49, 57]


def order_4():
    keys = span(13, 84)
    keys[31], keys[32] = 45, 44
    return keys


# (bank MSB, program, name, folder, keys in listing order, texts)
# texts: "standard" (the shared drum set, with the kit's theme on kicks, snares, toms and hats)
# or the name of one of the own text lists below.
KITS = (
    (126, 8, "NoisesKit", "Legacy_DrumKit", span(36, 48), "noises"),
    (126, 20, "ElectroKit", "DrumKit", span(13, 82), "electro"),
    (126, 35, "SFX Kit", "Legacy_DrumKit", span(24, 84), "effects"),
    (126, 40, "IndianKit", "DrumKit", without(span(22, 74), (49, 52), (55, 58), (61, 63), (66, 67),
                                                (69, 71)), "indian"),
    (126, 43, "Cajon&Perc", "DrumKit", order_1(), "cajon"),
    (126, 44, "CajonKit", "DrumKit", order_2(), "cajon"),
    (126, 46, "ArabicKit", "DrumKit", without(span(13, 84), 83), "arabic"),
    (126, 49, "EffectsKit", "Legacy_DrumKit", without(span(36, 83), (42, 43), (47, 48), (53, 54),
                                                      (60, 61), (66, 71)), "effects"),
    (126, 67, "AsiaKit", "DrumKit", span(13, 84), "asia"),
    (126, 106, "WorldPercKit", "DrumKit", span(13, 89), "world"),
    (126, 109, "VoiceKit", "DrumKit", span(36, 75), "voice"),
    (126, 110, "HandDrumKit", "DrumKit", span(48, 79), "hand"),
    (127, 0, "StandardKit", "DrumKit", span(13, 84), "standard"),
    (127, 1, "StandardKit2", "Legacy_DrumKit", span(13, 84), "standard"),
    (127, 4, "HitKit", "DrumKit", span(13, 84), "standard"),
    (127, 8, "RoomKit", "DrumKit", span(13, 84), "standard"),
    (127, 16, "RockKit", "Legacy_DrumKit", span(13, 84), "standard"),
    (127, 24, "ElectroKit", "Legacy_DrumKit", span(13, 84), "standard"),
    (127, 25, "AnalogKit", "DrumKit", span(13, 84), "standard"),
    (127, 27, "DanceKit", "DrumKit", span(13, 84), "standard"),
    (127, 32, "JazzKit", "DrumKit", span(13, 84), "standard"),
    (127, 40, "BrushKit", "Legacy_DrumKit", span(13, 84), "standard"),
    (127, 41, "RealBrushKit", "DrumKit", order_4(), "standard"),
    (127, 48, "SymphonicDrumKit", "DrumKit", span(13, 84), "standard"),
    (127, 56, "PowerKit", "DrumKit", span(13, 91), "standard"),
    (127, 57, "ArenaKit", "DrumKit", span(13, 91), "standard"),
    (127, 58, "GrooveKit", "DrumKit", span(13, 91), "standard"),
    (127, 59, "BreakKit", "DrumKit", span(13, 91), "standard"),
    (127, 60, "BigBeatKit", "DrumKit", span(13, 91), "standard"),
    (127, 61, "StreetKit", "DrumKit", span(13, 91), "standard"),
    (127, 66, "LatinKit", "DrumKit", order_3(), "standard"),
    (127, 67, "ClassicKit", "DrumKit", span(13, 82), "standard"),
    (127, 68, "FunkKit", "DrumKit", span(13, 91), "standard"),
    (127, 69, "StudioKit", "DrumKit", span(13, 91), "standard"),
    (127, 70, "TightKit", "DrumKit", span(13, 91), "standard"),
    (127, 71, "DryKit", "DrumKit", span(13, 91), "standard"),
    (127, 72, "ClubKit", "DrumKit", span(13, 91), "standard"),
    (127, 86, "AmbientKit", "DrumKit", span(13, 84), "standard"),
    (127, 87, "RealJazzKit", "DrumKit", order_4(), "standard"),
    (127, 88, "RealFunkKit", "DrumKit", order_4(), "standard"),
    (127, 89, "RealPopKit", "DrumKit", order_4(), "standard"),
    (127, 90, "RockKit", "DrumKit", order_4(), "standard"),
    (127, 91, "RealDrumKit", "DrumKit", order_4(), "standard"),
)

# The shared drum set by key, C#-1 to G5.
STANDARD = {
    **preset_model.GM_DRUM_SOUNDS,
    85: "Tambourine 2", 86: "Gong", 87: "Cajon Slap", 88: "Clap Stack", 89: "Splash Cymbal 2",
    90: "Crash Stack", 91: "Finger Cymbal",
}
# Kits of bank 127 with their own kicks, snares, toms and hats: kit name -> theme words.
THEMES = {
    "StandardKit2": "Legacy", "HitKit": "Hit", "RoomKit": "Room", "RockKit": "Rock",
    "ElectroKit": "Electro", "AnalogKit": "Analog", "DanceKit": "Dance", "JazzKit": "Jazz",
    "BrushKit": "Brush", "RealBrushKit": "Real Brushes", "SymphonicDrumKit": "Symphonic",
    "PowerKit": "Power", "ArenaKit": "Arena", "GrooveKit": "Groove", "BreakKit": "Break",
    "BigBeatKit": "Big Beat", "StreetKit": "Street", "LatinKit": "Latin", "FunkKit": "Funk",
    "StudioKit": "Studio", "TightKit": "Tight", "DryKit": "Dry", "ClubKit": "Club",
    "AmbientKit": "Ambient", "RealJazzKit": "Real Jazz", "RealFunkKit": "Real Funk",
    "RealPopKit": "Real Pop", "RealDrumKit": "Real Drums",
}
TOM_KEYS = (41, 43, 45, 47, 48, 50)
THEMED = {36: "Kick", 35: "Kick 2", 38: "Snare", 40: "Snare 2", 42: "Hi-Hat Closed",
          44: "Hi-Hat Pedal", 46: "Hi-Hat Open"}


def standard_text(kit, key):
    theme = THEMES.get(kit)
    if theme is None:
        return STANDARD[key]
    if key in TOM_KEYS:
        return "Tom %s %d" % (theme, TOM_KEYS.index(key) + 1)
    if key in THEMED:
        return "%s %s" % (THEMED[key], theme)
    return STANDARD[key]


def numbered(words, count):
    """count texts from the words in turn, numbered from the second round on."""
    texts = []
    for number in range(count):
        word = words[number % len(words)]
        round_ = number // len(words)
        texts.append(word if round_ == 0 else "%s %d" % (word, round_ + 1))
    return texts


NOISES = ("White Noise", "White Noise Short", "White Noise Long", "Noise Burst", "Noise Sweep Up",
          "Noise Sweep Down", "Filter Noise", "Crackle", "Static", "Hiss Up", "Hiss Down",
          "Pink Noise", "Pink Noise Up LFO")
ELECTRO = ("BD Electro", "BD Electro Hard", "SD Electro", "SD Electro Gate", "Rim Electro",
           "Clap Electro", "Tom Electro L", "Tom Electro M", "Tom Electro H", "HH Closed Electro",
           "HH Open Electro", "HH Pedal Electro", "Cymbal Electro", "Cowbell Electro", "Zap Electro",
           "Blip Electro", "Perc Electro", "Conga Electro")
EFFECTS = ("Door Creak", "Door Slam", "Footsteps", "Heartbeat", "Laughing", "Screaming", "Punch",
           "Applause", "Wind Chime", "Car Engine", "Car Stop", "Car Pass", "Car Crash", "Siren",
           "Train", "Jet Plane", "Starship", "Burst Noise", "Explosion", "Thunder", "Rain", "Wind",
           "Stream", "Bubble", "Bird Tweet", "Dog Bark", "Horse Gallop", "Telephone Ring",
           "Door Bell", "Typewriter", "Clock Tick", "Camera Shutter", "Coin Drop", "Glass Break",
           "Scratch Effect", "Crowd Cheer", "Gun Shot", "Laser Gun", "Machine Gun", "Horn Honk",
           "Bicycle Bell", "Church Bell", "Ship Horn", "Rooster", "Cat Meow", "Cow Moo", "Owl",
           "Frog Croak", "Cricket Chirp", "Power Up", "Power Down", "Robot Voice", "Swoosh",
           "Zipper", "Knock", "Sword Swing", "Arrow", "Cannon", "Splash", "Water Drop", "Fire")
INDIAN = ("Tabla Na", "Tabla Tin", "Tabla Tun", "Tabla Te", "Tabla Ge", "Tabla Ke", "Baya Open",
          "Baya Mute", "Dholak Open", "Dholak Mute", "Dholak Slap", "Mridangam Tha",
          "Mridangam Dhi", "Mridangam Num", "Ghatam Open", "Ghatam Mute", "Kanjira Open",
          "Kanjira Mute", "Manjira", "Chimta", "Dhol Open", "Dhol Mute", "Khol", "Ghungroo",
          "Tanpura Drone", "Nagara", "Dafli", "Kartal", "Bell Temple", "Conch", "Pakhawaj Open",
          "Pakhawaj Mute", "Duggi", "Udukku", "Edakka", "Thavil Open", "Thavil Mute")
CAJON = ("Cajon Low", "Cajon High", "Cajon Slap", "Cajon Tip", "Cajon Ghost", "Cajon Bass",
         "Cajon Snare", "Box Kick", "Box Slap", "Udu Low", "Udu High", "Djembe Low",
         "Djembe Open", "Djembe Slap", "Shaker Soft", "Shaker Hard", "Tambourine Shake",
         "Tambourine Hit", "Bongo Open", "Bongo Mute", "Conga Slap", "Conga Heel", "Claves Soft",
         "Cowbell Muted", "Agogo Low", "Agogo High", "Caxixi", "Rainstick", "Chimes Up",
         "Chimes Down", "Guiro Up", "Guiro Down")
ARABIC = ("Tabla Doum", "Tabla Tek", "Tabla Roll", "Tabla Ka", "Riq Open", "Riq Closed",
          "Riq Jingle", "Duff Low", "Duff High", "Bendir", "Sagat", "Tar Open", "Tar Mute",
          "Doholla Doum", "Doholla Tek", "Zills", "Mazhar", "Naqqara Low", "Naqqara High",
          "Katem", "Hand Clap Arabic", "Snap Arabic")
ASIA = ("Taiko Low", "Taiko High", "Taiko Rim", "Shime Daiko", "Tsuzumi", "Kakko", "Hyoshigi",
        "Mokugyo", "Rin Bell", "Dora", "Chappa", "Kane", "Paigu", "Bangu", "Daluo", "Xiaoluo",
        "Naobo", "Bo", "Muyu", "Janggu Open", "Janggu Rim", "Buk", "Kkwaenggwari", "Jing",
        "Kulintang", "Gendang", "Ceng Ceng", "Kempli")
WORLD = ("Surdo Low", "Surdo High", "Pandeiro Open", "Pandeiro Slap", "Tamborim", "Repinique",
         "Caixa", "Timbau", "Agung", "Bodhran Low", "Bodhran High", "Darbuka Doum",
         "Darbuka Tek", "Talking Drum Up", "Talking Drum Down", "Berimbau", "Cuica Low",
         "Steel Drum Hit", "Log Drum", "Slit Drum", "Balafon", "Kalimba Hit", "Shekere",
         "Ganza", "Apito", "Spoons", "Washboard", "Jaw Harp", "Temple Block", "Tingsha")
HAND = ("Conga Open", "Conga Mute", "Conga Slap", "Quinto Open", "Quinto Slap", "Tumba Open",
        "Tumba Mute", "Bongo Macho", "Bongo Hembra", "Djembe Bass", "Djembe Tone", "Frame Drum",
        "Hand Snare", "Hand Kick")
SYLLABLES = ("Ah", "Oh", "Eh", "Uh", "Ta", "Ka", "Tu", "Ki", "Doo", "Dah", "Bap", "Bop", "Dum",
             "Tss", "Pff", "Chk", "Hey", "Yeah", "Ho", "Ha")
TEXT_LISTS = {"noises": NOISES, "effects": EFFECTS, "indian": INDIAN, "cajon": CAJON,
              "arabic": ARABIC, "asia": ASIA, "world": WORLD, "hand": HAND}
# The one text of the longest descriptor (37 characters).
LONGEST = (126, 106, 89, "Talking Drum Glide Down Long Low")


def kit_texts(msb, program, name, keys, source):
    """The instrument text of every key, in listing order."""
    if source == "standard":
        return [standard_text(name, key) for key in keys]
    if source == "voice":  # a syllable between double quotes on every key
        return [('Voice "%s"' if number < len(SYLLABLES) else 'Voice "%s" Low')
                % SYLLABLES[number % len(SYLLABLES)] for number in range(len(keys))]
    if source == "electro":
        # Every text but two ends with a blank; the top two keys with two.
        texts = [text + " " for text in numbered(ELECTRO, len(keys))]
        texts[20] = texts[20].rstrip()
        texts[41] = texts[41].rstrip()
        texts[-2] += " "
        texts[-1] += " "
        return texts
    texts = numbered(TEXT_LISTS[source], len(keys))
    if source == "noises":
        texts[-1] = NOISES[-1]
    if source == "cajon":
        # The last key of the first run and the first key of the second one.
        texts = numbered(CAJON[1:], len(keys))
        texts[len(keys) - 19] = "Cajon Low"
        texts[len(keys) - 20] = "Wind Chime"
    if source == "arabic":
        for key in (19, 49, 50, 51, 52):
            texts[keys.index(key)] = ""
    if (msb, program) == LONGEST[:2]:
        texts[keys.index(LONGEST[2])] = LONGEST[3]
    return texts


def kits():
    """(msb, program, name, folder, [(key, text)] in listing order) for every kit, by key."""
    result = []
    for msb, program, name, folder, keys, source in KITS:
        texts = kit_texts(msb, program, name, keys, source)
        assert len(texts) == len(keys) and len(set(keys)) == len(keys), name
        result.append((msb, program, name, folder, list(zip(keys, texts))))
    return result
