"""What the generators of the keyboards' preset voice lists share while they build a model: where
a model's files stand, seeded draws by stage, the model's two roots, note names read back,
labels, invented names, the drum sounds of the keys every kit shares, and the run that writes or
checks the files.
"""

import os
import random

import preset_list_writer as writer

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))


def generator_path(name):
    """The repository path of a model's generator (name as in the accessors, "Corvane2")."""
    return "crateloom/instrument/data/make_%s_presets.py" % name.lower()


def list_layout(name, model, summary, *, own_namespace, defines_empty_node=False):
    """Where a model's list is written and its accessors' names, all from the model's name as the
    accessors bear it ("Corvane2"). The records and folders stand in detail::<name> with
    own_namespace, else in detail beside the accessors; only the two roots are visible."""
    folder = name.lower()
    detail = "Instrument::ModelSpec::detail"
    return writer.UnitLayout(
        generator=generator_path(name),
        unit="crateloom/instrument/%s/preset_voice_list_%s.cpp" % (folder, folder),
        tables="crateloom/instrument/%s/preset_voice_elements.inc" % folder,
        namespace=detail + "::" + name if own_namespace else detail, accessor_namespace=detail,
        extern_nodes={model.normal_root.identifier, model.drum_root.identifier},
        lookup="getPresetVoiceInfo_" + name,
        normal_root=("getPresetNormalTreeRoot_" + name, model.normal_root),
        drum_root=("getPresetDrumTreeRoot_" + name, model.drum_root),
        defines_empty_node=defines_empty_node, summary=summary)


def stage_random(seed, stage):
    """One generator per stage, so that a change to one stage leaves the others' draws alone."""
    return random.Random("%d:%s" % (seed, stage))


def note_number(name):
    """The note of a note name: "C-2" is 0, "C3" 60, "G8" 127."""
    pitch = name.rstrip("-0123456789")
    return writer.NOTE_NAMES.index(pitch) + 12 * (int(name[len(pitch):]) + 2)


class ListModel:
    """The voices of a list by key and its folders: the unnamed top, the two roots below it, and
    the folders a generator adds by path (a tuple of names from a root down)."""

    def __init__(self, normal_root, drum_root):
        self.voices = {}        # (msb, lsb, pc) -> Voice
        self.top = writer.Folder("")
        self.normal_root = writer.Folder(normal_root, self.top)
        self.drum_root = writer.Folder(drum_root, self.top)
        self.folders = {}       # path as a tuple of names -> Folder


def write_labels(voices, is_kit):
    """Each voice's labels from its keys and sounds (a kit) or its key ranges."""
    for voice in voices:
        if is_kit(voice):
            voice.labels = [writer.drum_label(key, sound) for key, sound in voice.keys]
        else:
            voice.labels = [writer.normal_label(index, low, high)
                            for index, (low, high) in enumerate(voice.ranges)]


def write_list(layout, model, more_files=None):
    """Writes (or with --check compares) the list's element tables and source unit, and any
    further {repository path: text}."""
    voices = sorted(model.voices.values(), key=lambda voice: voice.key)
    files = {layout.tables: writer.table_text(layout, voices),
             layout.unit: writer.unit_text(layout, voices, model.top)}
    files.update(more_files or {})
    writer.write_or_check(REPO, files)


# ---- Invented names ----

# Words before a base word, shared by the lists that name voices "modifier base".
NAME_MODIFIERS = (
    "Bright", "Mellow", "Warm", "Dark", "Soft", "Hard", "Stage", "Studio", "Vintage", "Modern",
    "Classic", "Deep", "Wide", "Lush", "Silky", "Crisp", "Punchy", "Sweet", "Smooth", "Airy",
    "Glass", "Velvet", "Dream", "Night", "Sunset", "Urban", "Retro", "Cool", "Pure", "Rich", "Fat",
    "Big", "Live", "Dry", "Room", "Hall", "Chamber", "Solo", "Dual", "Twin", "Stack", "Layer",
    "Octave", "Vibrato", "Chorus", "Phase", "Swell", "Mono", "Poly", "Velo", "Ambient", "Cinema",
    "Gospel", "Blues", "Jazz", "Funky", "Soul", "Pop", "Rock", "Latin", "Shiny", "Hollow", "Royal",
    "Lazy", "Happy", "Dance", "Club", "Lo-Fi", "Hi-Fi", "60's", "70's", "80's", "Super", "Mega",
    "Ultra", "Tight", "Rough", "Clear", "Ice", "Fire", "Gold", "Silver", "Amber", "Cosmic", "Magic",
)


def modifier_names(rand, bases, modifiers, run_together, numbered):
    """Every modifier before every base, run together (when both allow it) with the chance
    run_together, else with a blank; after each base's names those that numbered(base) gives."""
    names = []
    for base in bases:
        for modifier in modifiers:
            plain = modifier.isalnum() and " " not in base and rand.random() < run_together
            names.append(modifier + base if plain else modifier + " " + base)
        names += numbered(base)
    return names


class NamePool:
    """Invented names by naming kind, never one twice (nor twice in another letter case).
    candidates(kind) gives a kind's names before they are shuffled; valid(name) is the rule every
    name keeps."""

    def __init__(self, rand, taken, candidates, valid):
        self.rand = rand
        self.taken = {name.lower() for name in taken}
        self.candidates = candidates
        self.valid = valid
        self.pools = {}

    def reserve(self, name):
        assert self.valid(name) and name.lower() not in self.taken, name
        self.taken.add(name.lower())
        return name

    def draw(self, kind):
        if kind not in self.pools:
            self.pools[kind] = [name for name in self.candidates(kind) if self.valid(name)]
            self.rand.shuffle(self.pools[kind])
        pool = self.pools[kind]
        while pool[-1].lower() in self.taken:
            pool.pop()
        return self.reserve(pool.pop())


# ---- Drum kits ----

# The sounds of the general-MIDI drum keys, C#-1 (13) to C5 (84), as the kits of both Corvane
# lists name them; each list names the keys above its own way.
GM_DRUM_SOUNDS = {
    13: "Surdo Mute", 14: "Surdo Open", 15: "Hi Q", 16: "Whip Slap", 17: "Scratch Push",
    18: "Scratch Pull", 19: "Finger Snap", 20: "Click Noise", 21: "Metronome Click",
    22: "Metronome Bell", 23: "Seq Click L", 24: "Seq Click H", 25: "Brush Tap", 26: "Brush Swirl",
    27: "Brush Slap", 28: "Brush Tap Swirl", 29: "Snare Roll", 30: "Castanet", 31: "Snare Soft",
    32: "Sticks", 33: "Kick Soft", 34: "Open Rim Shot", 35: "Kick Tight", 36: "Kick",
    37: "Side Stick", 38: "Snare", 39: "Hand Clap", 40: "Snare Tight", 41: "Floor Tom L",
    42: "Hi-Hat Closed", 43: "Floor Tom H", 44: "Hi-Hat Pedal", 45: "Low Tom", 46: "Hi-Hat Open",
    47: "Mid Tom L", 48: "Mid Tom H", 49: "Crash Cymbal 1", 50: "High Tom", 51: "Ride Cymbal 1",
    52: "Chinese Cymbal", 53: "Ride Cymbal Cup", 54: "Tambourine", 55: "Splash Cymbal",
    56: "Cowbell", 57: "Crash Cymbal 2", 58: "Vibraslap", 59: "Ride Cymbal 2", 60: "Bongo H",
    61: "Bongo L", 62: "Conga H Mute", 63: "Conga H Open", 64: "Conga L", 65: "Timbale H",
    66: "Timbale L", 67: "Agogo H", 68: "Agogo L", 69: "Cabasa", 70: "Maracas",
    71: "Samba Whistle H", 72: "Samba Whistle L", 73: "Guiro Short", 74: "Guiro Long",
    75: "Claves", 76: "Wood Block H", 77: "Wood Block L", 78: "Cuica Mute", 79: "Cuica Open",
    80: "Triangle Mute", 81: "Triangle Open", 82: "Shaker", 83: "Jingle Bells", 84: "Bell Tree",
}
