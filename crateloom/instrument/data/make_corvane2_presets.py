#!/usr/bin/env python3
"""Writes the Corvane2 preset voice list: ../corvane2/preset_voice_list_corvane2.cpp (the
records, the address table and the two folder trees) and ../corvane2/preset_voice_elements.inc
(the element entries of every voice).

The keyboard's real preset list is not available here. This builds a stand-in that keeps what
is known of it exactly: every key, the folder of every general-MIDI voice and drum kit, the
number of voices in every folder, the element-count tables, the kits' key layouts, the names,
labels and listing orders known one by one (corvane2_gm_voices.py, corvane2_keyboard_voices.py,
corvane2_drum_kits.py). The rest -- names, which keyboard voice is main or legacy, element lists
and listing orders -- is invented from a fixed seed, so a rerun writes the same files byte for
byte.

Run it with /usr/bin/python3 after changing it; the build does not run it. With --check it only
compares its output with the files in the repository.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvane2_drum_kits as kits  # noqa: E402
import corvane2_gm_voices as gm  # noqa: E402
import corvane2_keyboard_voices as kb  # noqa: E402
import corvane2_keys as keys  # noqa: E402
import corvane2_verify  # noqa: E402
import preset_list_writer as writer  # noqa: E402
import preset_model  # noqa: E402
from corvane2_names import assign_names  # noqa: E402

SEED = 1814

NORMAL_ROOT, DRUM_ROOT = "NormalVoice", "DrumVoice"
FULL = gm.FULL


def stage_random(stage):
    return preset_model.stage_random(SEED, stage)


class Model(preset_model.ListModel):
    def __init__(self):
        super().__init__(NORMAL_ROOT, DRUM_ROOT)
        for name in kb.CATEGORIES:
            self.folders[(NORMAL_ROOT, name)] = writer.Folder(name, self.normal_root)
        legacy = writer.Folder("Legacy", self.normal_root)
        for name in kb.CATEGORIES:
            self.folders[(NORMAL_ROOT, "Legacy", name)] = writer.Folder(name, legacy)
        self.folders[(NORMAL_ROOT, kb.EFFECTS)] = writer.Folder(kb.EFFECTS, self.normal_root)
        for branch in ("GM&QVZ", "GM2"):
            parent = writer.Folder(branch, self.normal_root)
            for name in gm.FAMILIES:
                self.folders[(NORMAL_ROOT, branch, name)] = writer.Folder(name, parent)
        for name in ("DrumKit", "Legacy_DrumKit"):
            self.folders[(DRUM_ROOT, name)] = writer.Folder(name, self.drum_root)

    def add(self, key, folder=None):
        assert key not in self.voices, key
        voice = writer.Voice(*key)
        voice.folder = folder
        voice.key_tuple = key
        voice.ranges = None
        voice.kind = None
        self.voices[key] = voice
        return voice

    def members(self, *path):
        return [voice for _, voice in sorted(self.voices.items()) if voice.folder is self.folders[path]]


# ----------------------------------------------------------------------------------------------
# Element lists

def full_ranges(count):
    return [FULL] * count


def deal_counts(voices, histogram, rand):
    """Element counts from histogram (count -> voices) for the voices without one, at random."""
    pool = [count for count, number in sorted(histogram.items()) for _ in range(number)]
    for voice in voices:
        if voice.ranges is not None:
            pool.remove(len(voice.ranges))
    free = [voice for voice in voices if voice.ranges is None]
    assert len(free) == len(pool), (len(free), len(pool))
    rand.shuffle(pool)
    for voice, count in zip(free, pool):
        voice.count = count


def gm_elements(model):
    rand = stage_random("general MIDI elements")
    gm_qvz = [v for v in model.voices.values() if v.kind == "GM&QVZ"]
    gm2 = [v for v in model.voices.values() if v.kind == "GM2"]
    gm_qvz.sort(key=lambda v: v.key)
    gm2.sort(key=lambda v: v.key)
    for voice in gm_qvz:
        if voice.key_tuple in gm.GM_QVZ_RANGES:
            voice.ranges = gm.ranges(gm.GM_QVZ_RANGES[voice.key_tuple])
    msb64 = [v for v in gm_qvz if v.msb == 64]
    deal_counts(msb64, gm.GM_QVZ_MSB64_ELEMENT_COUNTS, rand)
    rest = dict(gm.GM_QVZ_ELEMENT_COUNTS)
    for count, number in gm.GM_QVZ_MSB64_ELEMENT_COUNTS.items():
        rest[count] -= number
    deal_counts([v for v in gm_qvz if v.msb == 0], rest, rand)

    # GM2: the element total of every family, and 47 two-element voices on LSB 0.
    for voice in gm2:
        if voice.key_tuple in gm.GM2_RANGES:
            voice.ranges = gm.ranges(gm.GM2_RANGES[voice.key_tuple])
    twos = {}
    for index, family in enumerate(gm.FAMILIES):
        members = [v for v in gm2 if gm.family(v.msb, v.pc) == family]
        fixed = sum(len(v.ranges) for v in members if v.ranges is not None)
        free = [v for v in members if v.ranges is None]
        wanted = gm.GM2_FAMILY_ELEMENTS[index] - fixed - len(free)
        assert 0 <= wanted <= len(free), family
        chosen = rand.sample(free, wanted)
        for voice in free:
            voice.count = 2 if voice in chosen else 1
        twos[family] = free
    lsb0_twos = gm.GM2_LSB0_ELEMENT_COUNTS[2] - sum(
        1 for v in gm2 if v.lsb == 0 and v.ranges is not None and len(v.ranges) == 2)
    while True:
        have = sum(1 for free in twos.values() for v in free if v.lsb == 0 and v.count == 2)
        if have == lsb0_twos:
            break
        step = 1 if have < lsb0_twos else -1
        options = []
        for free in twos.values():
            gain = [v for v in free if v.lsb == 0 and v.count == (1 if step > 0 else 2)]
            give = [v for v in free if v.lsb != 0 and v.count == (2 if step > 0 else 1)]
            if gain and give:
                options.append((gain, give))
        gain, give = rand.choice(options)
        a, b = rand.choice(gain), rand.choice(give)
        a.count, b.count = b.count, a.count
    for voice in gm_qvz + gm2:
        if voice.ranges is None:
            voice.ranges = full_ranges(voice.count)


# ----------------------------------------------------------------------------------------------
# The general-MIDI sets

def build_gm(model):
    for key in keys.GM_QVZ_KEYS:
        voice = model.add(key, model.folders[(NORMAL_ROOT, "GM&QVZ", gm.family(key[0], key[2]))])
        voice.kind = "GM&QVZ"
    for key in keys.GM2_KEYS:
        voice = model.add(key, model.folders[(NORMAL_ROOT, "GM2", gm.family(key[0], key[2]))])
        voice.kind = "GM2"


def order_gm(model):
    for family in gm.FAMILIES:
        folder = model.folders[(NORMAL_ROOT, "GM2", family)]
        folder.voices = gm.ordered_leaf(model.members(NORMAL_ROOT, "GM2", family),
                                        gm.GM2_ORDERS.get(family, ()))
        folder = model.folders[(NORMAL_ROOT, "GM&QVZ", family)]
        members = model.members(NORMAL_ROOT, "GM&QVZ", family)
        if family == "SoundEffect":
            head = [model.voices[key] for key in gm.GM_QVZ_SOUND_EFFECT_HEAD]
            folder.voices = head + sorted((v for v in members if v not in head), key=lambda v: v.pc)
        else:
            folder.voices = gm.ordered_leaf(members, gm.GM_QVZ_ORDERS.get(family, ()))


# ----------------------------------------------------------------------------------------------
# The keyboard's own and legacy voices

def build_keyboard(model):
    rand = stage_random("keyboard folders")
    voices = [model.add(key) for key in keys.KEYBOARD_KEYS]
    for voice in voices:
        voice.kind = "keyboard"
        branch, category, name, elements = kb.KNOWN.get(voice.key_tuple, (None,) * 4)
        voice.branch, voice.category, voice.name = branch, category, name
        if isinstance(elements, str):
            voice.ranges = gm.ranges(elements)
        elif elements is not None:
            voice.ranges = full_ranges(elements)
    # Categories: each program range's own category, and the others its row counts.
    for programs, counts in kb.PROGRAM_ROWS:
        row = [v for v in voices if v.pc in programs]
        assert len(row) == sum(counts.values()), programs
        wanted = dict(counts)
        for voice in row:
            if voice.category is not None:
                wanted[voice.category] -= 1
        free = [v for v in row if v.category is None]
        rand.shuffle(free)
        for category, number in wanted.items():
            assert number >= 0, (programs, category)
            for voice in free[:number]:
                voice.category = category
            free = free[number:]
        assert not free
    # Main or legacy: each category's folder counts and each bank group's counts.
    for voice in voices:
        if voice.category == kb.EFFECTS:
            voice.branch = kb.EFFECTS
        elif kb.only_main(*voice.key_tuple):
            assert voice.branch in (None, kb.MAIN), voice.key_tuple
            voice.branch = kb.MAIN
        elif kb.only_legacy(*voice.key_tuple):
            assert voice.branch in (None, kb.LEGACY), voice.key_tuple
            voice.branch = kb.LEGACY
        voice.forced = voice.branch is not None
    for category in kb.CATEGORIES:
        members = [v for v in voices if v.category == category]
        main = kb.FOLDER_COUNTS[category][0] - sum(1 for v in members if v.forced and v.branch == kb.MAIN)
        free = [v for v in members if not v.forced]
        rand.shuffle(free)
        assert 0 <= main <= len(free), category
        for number, voice in enumerate(free):
            voice.branch = kb.MAIN if number < main else kb.LEGACY
    group_main = lambda group: sum(1 for v in voices if v.branch == kb.MAIN and
                                   kb.bank_group(v.msb, v.lsb) == group)
    while True:
        over = [g for g in kb.MAIN_BY_GROUP if group_main(g) > kb.MAIN_BY_GROUP[g]]
        under = [g for g in kb.MAIN_BY_GROUP if group_main(g) < kb.MAIN_BY_GROUP[g]]
        if not over:
            assert not under
            break
        g_over, g_under = rand.choice(over), rand.choice(under)
        pairs = []
        for category in kb.CATEGORIES:
            give = [v for v in voices if v.category == category and not v.forced and
                    v.branch == kb.MAIN and kb.bank_group(v.msb, v.lsb) == g_over]
            take = [v for v in voices if v.category == category and not v.forced and
                    v.branch == kb.LEGACY and kb.bank_group(v.msb, v.lsb) == g_under]
            if give and take:
                pairs.append((give, take))
        give, take = rand.choice(pairs)
        a, b = rand.choice(give), rand.choice(take)
        a.branch, b.branch = kb.LEGACY, kb.MAIN
    for voice in voices:
        if voice.branch == kb.EFFECTS:
            voice.folder = model.folders[(NORMAL_ROOT, kb.EFFECTS)]
        elif voice.branch == kb.MAIN:
            voice.folder = model.folders[(NORMAL_ROOT, voice.category)]
        else:
            voice.folder = model.folders[(NORMAL_ROOT, "Legacy", voice.category)]


def plain_key(rand, low, high, avoid=()):
    """A key for a range edge that no special shape uses."""
    while True:
        key = rand.randrange(low, high)
        if key not in avoid:
            return key


def shape_options(count, fulls, octave_end, rand):
    """Some element lists of count elements, fulls of them over the whole keyboard, the others
    narrower; each covers every key."""
    narrow = count - fulls
    edges = (kb.G6, kb.G7, kb.F_SHARP_8, 1, 12, 21)
    options = []

    def add(parts):
        parts = sorted(parts, key=lambda r: (r[0], -r[1]))
        ranges = [FULL] * fulls + parts
        options.append(ranges)
        if any(low > 0 for low, _ in ranges):
            shuffled = ranges[:]
            while shuffled == ranges or not kb.shape_stats(shuffled)["later_lower"]:
                rand.shuffle(shuffled)
            options.append(shuffled)

    def halves(low_part, high_part, lows):
        return [low_part] * lows + [high_part] * (narrow - lows)

    def with_middle(low_part, high_part, middle):
        """A low and a high part and narrow - 2 middle zones, or halves and one middle zone."""
        add([low_part, high_part] + [middle] * (narrow - 2))
        if narrow >= 4:
            add([low_part] * ((narrow - 1) // 2) + [high_part] * (narrow - 1 - (narrow - 1) // 2) + [middle])

    def middle(low, high):
        a = plain_key(rand, low, high - 8, edges)
        return (a, plain_key(rand, a + 6, high, edges))

    if octave_end is not None:
        body, top = (0, octave_end), (octave_end - 11, 127)
        for lows in range(1, narrow):
            add(halves(body, top, lows))
        if narrow >= 3:
            for _ in range(2):
                with_middle(body, top, middle(25, 100))
            low = plain_key(rand, 30, octave_end - 20, edges)
            with_middle(body, top, (low, octave_end - 12))   # just below the top element
        return options
    for _ in range(3):
        if narrow >= 2 or fulls:
            point = plain_key(rand, 30, 110, edges)
            for lows in range(1 if not fulls else 0, narrow + (1 if fulls else 0)):
                if 0 < lows < narrow or fulls:
                    add(halves((0, point - 1), (point, 127), lows))
        if narrow >= 3:
            point = plain_key(rand, 40, 100, edges)
            with_middle((0, point - 1), (point, 127), middle(25, point - 2))
            with_middle((0, point - 1), (point, 127), middle(point - 20, point + 20))
            with_middle((0, point - 1), (point, 127), (plain_key(rand, 25, point - 4, edges), 127))
        if narrow >= 2:
            low = plain_key(rand, 40, 110, edges)
            start = plain_key(rand, max(25, low - 60), low - 4, edges)
            if low - start + 1 != 12:
                for lows in range(1, narrow):
                    add(halves((0, low), (start, 127), lows))
        if narrow >= 3 or (fulls and narrow >= 1):
            a = plain_key(rand, 30, 70, edges)
            b = plain_key(rand, a + 8, 110, edges)
            zones = [(0, a - 1), (a, b - 1), (b, 127)]
            if fulls:
                add([zones[1]] * narrow)
            if narrow >= 3:
                for middles in range(1, narrow - 1):
                    add([zones[0]] + [zones[1]] * middles + [zones[2]] * (narrow - 1 - middles))
        if fulls and narrow >= 2:
            a = plain_key(rand, 30, 80, edges)
            b = plain_key(rand, a + 6, 110, edges)
            add([(0, a - 1)] + [(a, b)] * (narrow - 1))
            add([(a, b)] * (narrow - 1) + [(b + 1, 127)])
            c = plain_key(rand, b + 7, 122, edges)
            add([(a, b)] + [(b + 1, c)] * (narrow - 1))
        if fulls:
            add([(plain_key(rand, 50, 122, edges), 127)] * narrow)
            add([(0, plain_key(rand, 30, 122, edges))] * narrow)
    if fulls:
        add([(kb.G7, 127)] * narrow)
        add([(0, kb.F_SHARP_8)] * narrow)
    return options


def keyboard_elements(model):
    rand = stage_random("keyboard elements")
    voices = sorted((v for v in model.voices.values() if v.kind == "keyboard"), key=lambda v: v.key)
    for branch, histogram in kb.ELEMENT_COUNTS.items():
        deal_counts([v for v in voices if v.branch == branch], histogram, rand)
    known_narrow = [v for v in voices if v.ranges is not None and any(r != FULL for r in v.ranges)]
    candidates = [v for v in voices if v.ranges is None and v.count >= 2]
    rand.shuffle(candidates)
    with_full_known = sum(1 for v in known_narrow if FULL in v.ranges)
    narrow_known = sum(1 for v in known_narrow for r in v.ranges if r != FULL)
    # Voices with narrower elements only, and voices that keep one full layer; then swaps with
    # voices of one element more or less until the narrower elements come out right.
    without_full = kb.NARROW_VOICES - kb.NARROW_WITH_FULL - (len(known_narrow) - with_full_known)
    with_full = kb.NARROW_WITH_FULL - with_full_known
    chosen = candidates[:without_full + with_full]
    unchosen = candidates[len(chosen):]
    layered = set(id(v) for v in chosen[without_full:])
    target = 3055 - kb.FULL_RANGE_ELEMENTS - narrow_known
    narrow_total = lambda: sum(v.count - (id(v) in layered) for v in chosen)
    while narrow_total() != target:
        step = -1 if narrow_total() > target else 1
        pairs = [(a, b) for a in rand.sample(chosen, 20) for b in rand.sample(unchosen, 20)
                 if b.count == a.count + step]
        if not pairs:
            continue
        a, b = pairs[0]
        chosen[chosen.index(a)] = b
        unchosen[unchosen.index(b)] = a
        if id(a) in layered:
            layered.discard(id(a))
            layered.add(id(b))
    fulls = {id(v): int(id(v) in layered) for v in chosen}
    # The octave crossings go to voices with two or more narrower elements.
    ends = [preset_model.note_number(end) for end, number in kb.OCTAVE_TOPS for _ in range(number)]
    for voice in known_narrow:
        if kb.is_octave(voice.ranges):
            ends.remove(next(r for r in voice.ranges if r[0] == 0 and r[1] < 127)[1])
    rand.shuffle(ends)
    octave_end = {}
    for voice in sorted(chosen, key=lambda v: (v.count - fulls[id(v)] < 2, rand.random())):
        if ends and voice.count - fulls[id(voice)] >= 2:
            octave_end[id(voice)] = ends.pop()
    assert not ends
    # Each voice's shape from a few candidates, chosen so that the shapes' counts come out right.
    goal = dict(kb.NARROW_SHAPE_TARGETS)
    for voice in known_narrow:
        for name, value in kb.shape_stats(voice.ranges).items():
            goal[name] -= value
    options = [[(ranges, kb.shape_stats(ranges)) for ranges in
                shape_options(v.count, fulls[id(v)], octave_end.get(id(v)), rand)] for v in chosen]
    distance = lambda sums: sum(abs(sums[name] - goal[name]) for name in goal)
    for _attempt in range(20):
        picks = [rand.randrange(len(o)) for o in options]
        totals = {name: 0 for name in goal}
        for number, pick in enumerate(picks):
            for name, value in options[number][pick][1].items():
                totals[name] += value
        for step in range(100000):
            if distance(totals) == 0:
                break
            number = rand.randrange(len(chosen))
            pick = rand.randrange(len(options[number]))
            old, new = options[number][picks[number]][1], options[number][pick][1]
            moved = {name: totals[name] - old[name] + new[name] for name in goal}
            # Early on, now and then a step away from the goal, so that the search leaves dead ends.
            worse = distance(moved) - distance(totals)
            if worse <= 0 or rand.random() < 0.05 * (1 - step / 100000) / worse:
                totals, picks[number] = moved, pick
        if distance(totals) == 0:
            break
    assert distance(totals) == 0, {name: totals[name] - goal[name] for name in goal}
    for number, voice in enumerate(chosen):
        voice.ranges = options[number][picks[number]][0]
    for voice in voices:
        if voice.ranges is None:
            voice.ranges = full_ranges(voice.count)


# ----------------------------------------------------------------------------------------------
# Drum kits

def build_kits(model):
    for (msb, program), (name, folder, sounds) in kits.build(SEED).items():
        voice = model.add((msb, 0, program), model.folders[(DRUM_ROOT, folder)])
        voice.kind, voice.name, voice.keys = "kit", name, sounds


KIT_ORDERS = {
    "DrumKit": ((126, 0, 33), (126, 0, 110)),          # first and last
    "Legacy_DrumKit": ((127, 0, 1), (126, 0, 8)),
}


def order_keyboard_and_kits(model):
    rand = stage_random("listing orders")
    for path in [(NORMAL_ROOT, c) for c in kb.CATEGORIES] + [
            (NORMAL_ROOT, "Legacy", c) for c in kb.CATEGORIES]:
        members = model.members(*path)
        rand.shuffle(members)
        if path == (NORMAL_ROOT, "Legacy", "Brass"):
            placed = {model.voices[key]: place for key, place in kb.LEGACY_BRASS_PLACES.items()}
            members = [v for v in members if v not in placed]
            for voice, place in sorted(placed.items(), key=lambda item: item[1]):
                members.insert(place - 1, voice)
        model.folders[path].voices = members
    model.folders[(NORMAL_ROOT, kb.EFFECTS)].voices = [model.voices[k] for k in kb.EFFECTS_ORDER]
    for folder, (first, last) in KIT_ORDERS.items():
        members = model.members(DRUM_ROOT, folder)
        rand.shuffle(members)
        ends = [model.voices[first], model.voices[last]]
        members = [ends[0]] + [v for v in members if v not in ends] + [ends[1]]
        model.folders[(DRUM_ROOT, folder)].voices = members


def build_model():
    model = Model()
    build_gm(model)
    build_keyboard(model)
    build_kits(model)
    gm_elements(model)
    keyboard_elements(model)
    order_gm(model)
    order_keyboard_and_kits(model)
    assign_names(model, stage_random("names"))
    preset_model.write_labels(model.voices.values(), lambda voice: voice.kind == "kit")
    corvane2_verify.verify(model)
    return model


def main():
    model = build_model()
    layout = preset_model.list_layout(
        "Corvane2", model, own_namespace=True,
        summary=["The Corvane2 preset voice list, a generated stand-in for the keyboard's own list:",
                 "the voice records in key order, the address table, and the folders, each after",
                 "the folders it points at, the top node last. Static objects are built in the",
                 "order they stand here and destroyed in reverse."])
    preset_model.write_list(layout, model)


if __name__ == "__main__":
    main()
