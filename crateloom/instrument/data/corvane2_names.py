"""Names of the Corvane2 voices. The names known one by one stand in the sets' modules; the rest
are invented in the keyboard's manner (words run together, each with a capital), and so are the
names that the sets share: GM&QVZ and GM2 share 171, the keyboard's own and legacy voices take
72 of theirs."""

import corvane2_gm_voices as gm
import corvane2_keyboard_voices as kb

GM_SHARED = 171                 # names in both general-MIDI sets
GM_QVZ_ONLY_WITH_KEYBOARD = 23  # GM&QVZ names (not GM2's) that keyboard voices bear too
GM2_ONLY_WITH_KEYBOARD = 12
BOTH_WITH_KEYBOARD = 37         # names of both general-MIDI sets that keyboard voices bear too

# Invented names of the keyboard's voices by form: how many, beyond the known names.
KEYBOARD_FORMS = {"80s": 58, "digit": 11, "blank": 72, "blanks": 1, "amp": 24, "foot": 9,
                  "hyphen": 2, "bang": 1, "plus": 1}
KEYBOARD_SERIES_NAMES = 128     # besides the known VintageAccomp and Applause series
GM_QVZ_FORMS = {"blank": 11, "blanks": 2, "amp": 6, "plus": 1, "digit": 10}
GM2_BLANK_NAMES = 8             # besides "Wide", the two-blank name and the known ones
GM2_SERIES_PAIRS = 13
GM_QVZ_SERIES = (2,) * 17 + (3,) * 8   # invented series beyond those known
GM_QVZ_DIGIT_NAME = ("Synth.Lead", "Arcade8")   # its digit is part of the name

WORDS = {
    "Piano": ("Piano", "Grand", "Upright", "Keys", "Ballad", "Parlor", "Concert", "Salon"),
    "E.Piano": ("EP", "Tines", "ReedEP", "DigiEP", "Suitcase", "ElecKeys", "Stage", "Clav"),
    "Organ": ("Organ", "Drawbar", "Pipes", "Tonewheel", "Combo", "Chapel", "Theatre", "Tibia",
              "Jazz", "Gospel"),
    "Accordion": ("Accord", "Musette", "Bandoneon", "Harmonica", "Squeeze", "Bellows", "Melodeon"),
    "Strings": ("Strings", "Violin", "Cello", "Viola", "Pizz", "Orchestra", "Tremolo", "Bowed",
                "Chamber", "Ensemble"),
    "Brass": ("Brass", "Trumpet", "Horns", "Bone", "Tuba", "Flugel", "Cornet", "Section", "Stabs"),
    "Woodwind": ("Sax", "Flute", "Clarinet", "Oboe", "Reed", "Piccolo", "Bassoon", "Whistle",
                 "Recorder", "PanPipe"),
    "Choir": ("Choir", "Voices", "Aahs", "Oohs", "Vocal", "Chorale", "Humming", "Doos"),
    "A.Guitar": ("Nylon", "SteelGtr", "FolkGtr", "Acoustic", "Strum", "Mandolin", "Harp", "Zither",
                 "Ukulele", "Sitar"),
    "E.Guitar": ("Guitar", "Gtr", "Clean", "Crunch", "Drive", "Muted", "Twang", "Riff", "Chops",
                 "Lead"),
    "Bass": ("Bass", "FingerBs", "PickBass", "Fretless", "SlapBass", "SubBass", "Bassline",
             "WalkBass", "Upright"),
    "Percussion": ("Vibes", "Marimba", "Mallets", "Bells", "Celesta", "Xylo", "Chimes", "Glock",
                   "SteelPan", "Kalimba", "Timpani", "Harp"),
    "Pad": ("Pad", "Sweep", "Atmos", "Glow", "Haze", "Cloud", "Drift", "Aura", "Wash", "Space"),
    "Synth": ("Lead", "Saw", "Square", "Synth", "Sync", "Pulse", "Arp", "Seq", "Zap", "Hook",
              "Pluck", "Stab", "Poly"),
    "SoundEffect": ("Noise", "Hit", "Rain", "Wind", "Birds", "Breath", "Crash", "Siren", "Engine",
                    "Swish", "Drop", "Click", "Thunder", "Stream", "Scratch", "Laugh", "Door",
                    "Footstep", "Heartbeat", "Bubble"),
}
# The general-MIDI families by the words of the nearest category.
FAMILY_WORDS = {
    "Piano": "Piano", "ChromaticPerc": "Percussion", "Organ": "Organ", "Guitar": "E.Guitar",
    "Bass": "Bass", "Strings": "Strings", "Ensemble": "Strings", "Brass": "Brass",
    "Reed": "Woodwind", "Pipe": "Woodwind", "Synth.Lead": "Synth", "Synth.Pad": "Pad",
    "Synth.Effect": "Pad", "Ethnic": "A.Guitar", "Percussive": "Percussion",
    "SoundEffect": "SoundEffect",
}
MODIFIERS = ("Bright", "Mellow", "Warm", "Dark", "Soft", "Hard", "Studio", "Vintage", "Modern",
             "Classic", "Deep", "Lush", "Silky", "Crisp", "Punchy", "Sweet", "Smooth", "Airy",
             "Glass", "Velvet", "Dream", "Night", "Sunset", "Urban", "Retro", "Cool", "Pure",
             "Rich", "Fat", "Big", "Live", "Dry", "Room", "Hall", "Solo", "Dual", "Twin", "Stack",
             "Layer", "Octave", "Vibrato", "Chorus", "Phase", "Swell", "Mono", "Velo", "Ambient",
             "Cinema", "Blues", "Funky", "Soul", "Pop", "Rock", "Latin", "Shiny", "Hollow",
             "Royal", "Lazy", "Happy", "Dance", "Club", "Super", "Tight", "Rough", "Clear", "Ice",
             "Fire", "Gold", "Silver", "Amber", "Cosmic", "Magic", "Wild", "Rare", "Open", "Ripe")
TAILS = ("Pad", "Lead", "Layer", "Split", "Soft", "Hard", "Dark", "Bright", "Slow", "Fast", "Wide",
         "Mono", "Stack", "Solo", "Trio", "Duo", "Air", "Jazz", "Pop", "Rock")
DIGIT_PREFIXES = ("70s", "60s", "90s", "2Op", "4Op", "3D", "5th", "7th", "12Str", "2nd", "8Bit")
FOOTAGES = ("16'", "8'", "4'", "2'", "5'", "1'")
HYPHENATED = ("Tric-Trac", "Ping-Pong")


class Pool:
    """Invented names: never one twice, never one already taken, in any letter case."""

    def __init__(self, rand, taken, longest):
        self.rand = rand
        self.taken = {name.lower() for name in taken}
        self.longest = longest

    def take(self, name):
        assert name.lower() not in self.taken, name
        self.taken.add(name.lower())
        return name

    def free(self, name):
        return 3 <= len(name) <= self.longest and name.lower() not in self.taken

    def draw(self, make):
        for _ in range(10000):
            name = make()
            if self.free(name):
                return self.take(name)
        raise AssertionError("no free name")

    def word(self, category):
        return self.rand.choice(WORDS[category])

    def plain(self, category):
        return self.draw(lambda: self.rand.choice(MODIFIERS) + self.word(category))

    def form(self, form, category):
        rand = self.rand
        makers = {
            "plain": lambda: rand.choice(MODIFIERS) + self.word(category),
            "80s": lambda: "80s" + rand.choice(MODIFIERS[:40] + WORDS[category]) + self.word(category),
            "digit": lambda: rand.choice(DIGIT_PREFIXES) + self.word(category),
            "blank": lambda: rand.choice(MODIFIERS) + self.word(category) + " " + rand.choice(TAILS),
            "blanks": lambda: rand.choice(MODIFIERS) + " " + self.word(category) + " " + rand.choice(TAILS),
            "amp": lambda: self.word(category) + "&" + self.word(rand.choice(list(WORDS))),
            "foot": lambda: rand.choice(WORDS["Organ"]) + rand.choice(FOOTAGES),
            "bang": lambda: rand.choice(MODIFIERS) + self.word(category) + "!",
            "plus": lambda: self.word(category) + "+",
        }
        return self.draw(makers[form])


def stem_series(pool, category, members):
    """One series of numbered names over members, numbered in their order."""
    for _ in range(10000):
        stem = pool.rand.choice(MODIFIERS) + pool.word(category)
        names = ["%s%d" % (stem, number + 1) for number in range(len(members))]
        if all(pool.free(name) for name in names) and pool.free(stem):
            for voice, name in zip(members, names):
                voice.name = pool.take(name)
            return
    raise AssertionError("no free stem")


def series_groups(folders, count, rand, sizes=(2, 2, 2, 3), exact=None):
    """Groups of unnamed voices standing in one folder that hold count voices together, or one
    group of each of the exact sizes."""
    groups = []
    left = count if exact is None else sum(exact)
    exact = list(exact or ())
    rand.shuffle(exact)
    while left:
        size = exact.pop() if exact else min(rand.choice(sizes), left)
        if not exact and left - size == 1:
            size += 1
        folder = rand.choice([f for f in folders if sum(1 for v in f.voices if v.name is None) >= size])
        free = [v for v in folder.voices if v.name is None]
        start = rand.randrange(len(free) - size + 1)
        group = free[start:start + size]
        for voice in group:
            voice.name = ""  # reserved
        groups.append((folder, group))
        left -= size
    return groups


def assign_names(model, rand):
    voices = model.voices
    gm_qvz = sorted((v for v in voices.values() if v.kind == "GM&QVZ"), key=lambda v: v.key)
    gm2 = sorted((v for v in voices.values() if v.kind == "GM2"), key=lambda v: v.key)
    keyboard = sorted((v for v in voices.values() if v.kind == "keyboard"), key=lambda v: v.key)
    kit_names = [v.name for v in voices.values() if v.kind == "kit"]
    gm2_folders = [model.folders[("NormalVoice", "GM2", f)] for f in gm.FAMILIES]
    gm_qvz_folders = [model.folders[("NormalVoice", "GM&QVZ", f)] for f in gm.FAMILIES]

    # GM2: the programs' names on LSB 0, the known names, series and the rest.
    for voice in gm2:
        voice.name = gm.GM2_NAMES[voice.pc] if voice.lsb == 0 else gm.GM2_NAMED.get(voice.key_tuple)
    taken = set(kit_names) | {v.name for v in gm2 if v.name} | set(gm.GM_QVZ_NAMED.values()) | set(
        gm.GM_QVZ_LSB0_NAMES.values()) | set(gm.GM_QVZ_SECOND.values()) | set(
        gm.GM_QVZ_SYNTH_STRINGS) | {v.name for v in keyboard if v.name}
    pool = Pool(rand, taken, 18)
    for folder, group in series_groups(gm2_folders, 0, rand, exact=(2,) * GM2_SERIES_PAIRS):
        stem_series(pool, FAMILY_WORDS[folder.name], group)
    unnamed = [v for v in gm2 if v.name is None]
    for voice in rand.sample(unnamed, GM2_BLANK_NAMES):
        voice.name = pool.form("blank", FAMILY_WORDS[voice.folder.name])
    for voice in gm2:
        if voice.name is None:
            voice.name = pool.plain(FAMILY_WORDS[voice.folder.name])

    # GM&QVZ: LSB 0 like GM2 but for the differing programs, the known names, the series' second
    # names, GM2 names on voices of the same family, invented forms and the rest.
    for voice in gm_qvz:
        if voice.msb == 0 and voice.lsb == 0:
            voice.name = gm.GM_QVZ_LSB0_NAMES.get(voice.pc, gm.GM2_NAMES[voice.pc])
        else:
            voice.name = gm.GM_QVZ_NAMED.get(voice.key_tuple)
    for program, name in gm.GM_QVZ_SECOND.items():
        folder = model.folders[("NormalVoice", "GM&QVZ", gm.FAMILIES[program // 8])]
        later = folder.voices[folder.voices.index(voices[(0, 0, program)]) + 1:]
        next(v for v in later if v.pc == program and v.name is None).name = name
    strings = model.folders[("NormalVoice", "GM&QVZ", "Ensemble")]
    later = strings.voices[strings.voices.index(voices[(0, 0, 51)]) + 1:]
    for voice, name in zip([v for v in later if v.name is None][:2], gm.GM_QVZ_SYNTH_STRINGS):
        voice.name = name
    gm2_names = {v.name for v in gm2}
    shared = {v.name for v in gm_qvz if v.name in gm2_names}
    # GM2 names without signs or digits for GM&QVZ voices of the same family.
    gm2_by_family = {}
    for voice in gm2:
        if voice.lsb != 0 and voice.name.isalpha() and voice.name not in shared:
            gm2_by_family.setdefault(voice.folder.name, []).append(voice.name)
    while len(shared) < GM_SHARED:
        family = rand.choice([f for f in gm.FAMILIES if gm2_by_family.get(f) and any(
            v.name is None for v in model.folders[("NormalVoice", "GM&QVZ", f)].voices)])
        name = gm2_by_family[family].pop(rand.randrange(len(gm2_by_family[family])))
        folder = model.folders[("NormalVoice", "GM&QVZ", family)]
        rand.choice([v for v in folder.voices if v.name is None]).name = name
        shared.add(name)
    pool = Pool(rand, taken | gm2_names | {v.name for v in gm_qvz if v.name}, 19)
    for folder, group in series_groups(gm_qvz_folders, 0, rand, exact=GM_QVZ_SERIES):
        stem_series(pool, FAMILY_WORDS[folder.name], group)
    family, name = GM_QVZ_DIGIT_NAME
    rand.choice([v for v in model.folders[("NormalVoice", "GM&QVZ", family)].voices
                 if v.name is None]).name = pool.take(name)
    unnamed = [v for v in gm_qvz if v.name is None]
    rand.shuffle(unnamed)
    for form, number in GM_QVZ_FORMS.items():
        for voice in unnamed[:number]:
            voice.name = pool.form(form, FAMILY_WORDS[voice.folder.name])
        unnamed = unnamed[number:]
    for voice in unnamed:
        voice.name = pool.plain(FAMILY_WORDS[voice.folder.name])

    # The keyboard's voices: some general-MIDI names, then invented forms, series and the rest.
    gm_qvz_names = {v.name for v in gm_qvz}
    plain = lambda name: name.isalpha()
    only_gm_qvz = sorted(n for n in gm_qvz_names - gm2_names if plain(n))
    only_gm2 = sorted(n for n in gm2_names - gm_qvz_names if plain(n))
    both = sorted(n for n in gm_qvz_names & gm2_names if plain(n))
    known_kb = {v.name for v in keyboard if v.name}
    already = sorted(known_kb & (gm_qvz_names | gm2_names))
    picks = (rand.sample([n for n in only_gm_qvz if n not in known_kb], GM_QVZ_ONLY_WITH_KEYBOARD -
                         sum(1 for n in already if n in only_gm_qvz)) +
             rand.sample([n for n in only_gm2 if n not in known_kb], GM2_ONLY_WITH_KEYBOARD -
                         sum(1 for n in already if n in only_gm2)) +
             rand.sample([n for n in both if n not in known_kb], BOTH_WITH_KEYBOARD -
                         sum(1 for n in already if n in both)))
    unnamed = [v for v in keyboard if v.name is None]
    rand.shuffle(unnamed)
    for voice, name in zip(unnamed, picks):
        voice.name = name
    pool = Pool(rand, taken | gm2_names | gm_qvz_names | {v.name for v in keyboard if v.name}, 19)
    leaves = [model.folders[("NormalVoice", c)] for c in kb.CATEGORIES] + [
        model.folders[("NormalVoice", "Legacy", c)] for c in kb.CATEGORIES]
    for folder, group in series_groups(leaves, KEYBOARD_SERIES_NAMES, rand):
        stem_series(pool, group[0].category, group)
    unnamed = [v for v in keyboard if v.name is None]
    rand.shuffle(unnamed)
    organs = [v for v in unnamed if v.category == "Organ"]
    for voice in organs[:KEYBOARD_FORMS["foot"]]:
        voice.name = pool.form("foot", "Organ")
    unnamed = [v for v in unnamed if v.name is None]
    for voice, name in zip(unnamed, HYPHENATED):
        voice.name = pool.take(name)
    unnamed = unnamed[len(HYPHENATED):]
    for form, number in KEYBOARD_FORMS.items():
        if form in ("foot", "hyphen"):
            continue
        for voice in unnamed[:number]:
            voice.name = pool.form(form, voice.category)
        unnamed = unnamed[number:]
    for voice in unnamed:
        voice.name = pool.plain(voice.category)
    for voice in keyboard:
        if voice.category == kb.EFFECTS:
            assert voice.name
