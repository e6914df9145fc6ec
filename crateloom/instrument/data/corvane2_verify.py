"""Every count and rule the Corvane2 list keeps; the generator stops before writing if one fails."""

import corvane2_gm_voices as gm
import corvane2_keyboard_voices as kb
import corvane2_keys as keys
import preset_list_writer as writer
import preset_model

FULL = gm.FULL


def histogram(voices):
    found = {}
    for voice in voices:
        found[len(voice.labels)] = found.get(len(voice.labels), 0) + 1
    return dict(sorted(found.items()))


def verify(model):
    voices = sorted(model.voices.values(), key=lambda v: v.key)
    by_kind = {kind: [v for v in voices if v.kind == kind]
               for kind in ("GM&QVZ", "GM2", "keyboard", "kit")}
    assert len(voices) == 1814
    assert [len(by_kind[k]) for k in by_kind] == [479, 256, 1031, 48]
    assert sorted(v.key_tuple for v in by_kind["GM&QVZ"]) == sorted(keys.GM_QVZ_KEYS)
    assert sorted(v.key_tuple for v in by_kind["GM2"]) == sorted(keys.GM2_KEYS)
    assert sorted(v.key_tuple for v in by_kind["keyboard"]) == sorted(keys.KEYBOARD_KEYS)
    assert sorted(v.key_tuple for v in by_kind["kit"]) == sorted(keys.KIT_KEYS)
    assert sum(len(v.labels) for v in voices) == 7619
    assert [sum(len(v.labels) for v in by_kind[k]) for k in by_kind] == [867, 392, 3055, 3305]
    # Build order: GM&QVZ MSB 0 first, its MSB 64 voices 950th to 991st, GM2 1511th to 1766th.
    position = {v.key_tuple: number + 1 for number, v in enumerate(voices)}
    assert max(position[v.key_tuple] for v in by_kind["GM&QVZ"] if v.msb == 0) == 437
    assert sorted(position[v.key_tuple] for v in by_kind["GM&QVZ"] if v.msb == 64) == list(range(950, 992))
    assert sorted(position[v.key_tuple] for v in by_kind["GM2"]) == list(range(1511, 1767))
    assert position[(126, 0, 8)] == 1767 and position[(127, 0, 116)] == 1814

    # Folders: 69 nodes, 63 leaves, each voice in exactly the leaf its path names.
    nodes = list(model.top.post_order())
    leaves = model.top.leaves()
    assert len(nodes) == 69 and len(leaves) == 63 and nodes[-1] is model.top
    listed = [v for leaf in leaves for v in leaf.voices]
    assert len(listed) == 1814 and len({id(v) for v in listed}) == 1814
    assert all(v.folder is leaf for leaf in leaves for v in leaf.voices)
    assert all(v.path == "%s/%s.uvf" % (v.folder.path, v.name) for v in voices)
    for name, (main, legacy) in kb.FOLDER_COUNTS.items():
        assert len(model.folders[("NormalVoice", name)].voices) == main, name
        assert len(model.folders[("NormalVoice", "Legacy", name)].voices) == legacy, name
    for index, family in enumerate(gm.FAMILIES):
        assert len(model.folders[("NormalVoice", "GM&QVZ", family)].voices) == gm.GM_QVZ_FAMILY_COUNTS[index]
        assert len(model.folders[("NormalVoice", "GM2", family)].voices) == gm.GM2_FAMILY_COUNTS[index]
        elements = sum(len(v.labels) for v in model.folders[("NormalVoice", "GM2", family)].voices)
        assert elements == gm.GM2_FAMILY_ELEMENTS[index], family
    assert [len(model.folders[("DrumVoice", f)].voices) for f in ("DrumKit", "Legacy_DrumKit")] == [40, 8]
    for v in by_kind["GM&QVZ"] + by_kind["GM2"]:
        assert v.folder.name == gm.family(v.msb, v.pc), v.key_tuple
    for path, order in (
            (("NormalVoice", kb.EFFECTS), kb.EFFECTS_ORDER),
            (("NormalVoice", "GM&QVZ", "Piano"), ((0, 1, 0), (0, 18, 0), (0, 40, 0), (0, 41, 0))),
            (("NormalVoice", "GM2", "Organ"), ((121, 0, 16), (121, 3, 16), (121, 1, 16), (121, 2, 16)))):
        assert [v.key_tuple for v in model.folders[path].voices[:len(order)]] == list(order), path
    brass = model.folders[("NormalVoice", "Legacy", "Brass")].voices
    assert [brass.index(model.voices[k]) + 1 for k in kb.LEGACY_BRASS_PLACES] == [48, 64]
    in_order = lambda leaf: leaf.voices == sorted(leaf.voices, key=lambda v: (v.pc, v.lsb, v.msb))
    ascending = {("GM&QVZ", f) for f in ("ChromaticPerc", "Strings", "Pipe", "Synth.Lead",
                                        "Synth.Pad", "Synth.Effect", "Percussive")}
    ascending |= {("GM2", f) for f in ("ChromaticPerc", "Strings", "Reed", "Pipe", "Synth.Lead",
                                      "Synth.Pad", "Synth.Effect", "Ethnic", "Percussive")}
    for branch in ("GM&QVZ", "GM2"):
        for family in gm.FAMILIES:
            leaf = model.folders[("NormalVoice", branch, family)]
            assert in_order(leaf) == ((branch, family) in ascending), (branch, family)

    # The keyboard's voices: categories by program, main or legacy by bank.
    keyboard = by_kind["keyboard"]
    for programs, counts in kb.PROGRAM_ROWS:
        found = {}
        for v in keyboard:
            if v.pc in programs:
                category = v.folder.name
                found[category] = found.get(category, 0) + 1
        assert found == counts, (programs, found)
    for group, main in kb.MAIN_BY_GROUP.items():
        members = [v for v in keyboard if kb.bank_group(v.msb, v.lsb) == group and v.branch != kb.EFFECTS]
        assert sum(v.branch == kb.MAIN for v in members) == main, group
        assert sum(v.branch == kb.LEGACY for v in members) == kb.LEGACY_BY_GROUP[group], group
    assert all(v.branch == kb.MAIN for v in keyboard if kb.only_main(*v.key_tuple))
    assert all(v.branch == kb.LEGACY for v in keyboard if kb.only_legacy(*v.key_tuple))
    for key, (branch, category, name, _) in kb.KNOWN.items():
        v = model.voices[key]
        assert branch is None or v.branch == branch, key
        assert category is None or v.category == category, key
        assert name is None or v.name == name, key

    # Elements.
    assert histogram(by_kind["GM&QVZ"]) == gm.GM_QVZ_ELEMENT_COUNTS
    assert histogram([v for v in by_kind["GM&QVZ"] if v.msb == 64]) == gm.GM_QVZ_MSB64_ELEMENT_COUNTS
    assert histogram(by_kind["GM2"]) == gm.GM2_ELEMENT_COUNTS
    assert histogram([v for v in by_kind["GM2"] if v.lsb == 0]) == gm.GM2_LSB0_ELEMENT_COUNTS
    for branch, counts in kb.ELEMENT_COUNTS.items():
        assert histogram([v for v in keyboard if v.branch == branch]) == counts, branch
    normal = [v for v in voices if v.kind != "kit"]
    for v in normal:
        covered = set()
        for low, high in v.ranges:
            assert 0 <= low <= high <= 127
            covered |= set(range(low, high + 1))
        assert len(covered) == 128, v.key_tuple
    narrow = lambda group: [v for v in group if any(r != FULL for r in v.ranges)]
    assert sorted(v.key_tuple for v in narrow(by_kind["GM&QVZ"])) == sorted(
        k for k, text in gm.GM_QVZ_RANGES.items() if any(r != FULL for r in gm.ranges(text)))
    assert len(narrow(by_kind["GM2"])) == 4
    assert sum(r == FULL for v in by_kind["GM&QVZ"] for r in v.ranges) == 812
    assert sum(r == FULL for v in by_kind["GM2"] for r in v.ranges) == 386
    assert sum(r == FULL for v in keyboard for r in v.ranges) == kb.FULL_RANGE_ELEMENTS
    assert len(narrow(keyboard)) == kb.NARROW_VOICES
    assert sum(FULL in v.ranges for v in narrow(keyboard)) == kb.NARROW_WITH_FULL
    assert sum(len(v.ranges) == 1 for v in keyboard) == 188
    shapes = {name: 0 for name in kb.NARROW_SHAPE_TARGETS}
    for v in narrow(keyboard):
        for name, value in kb.shape_stats(v.ranges).items():
            shapes[name] += value
    assert shapes == kb.NARROW_SHAPE_TARGETS, shapes
    # Other crossings overlap by 1 to 88 keys.
    overlaps = [a[1] - b[0] + 1 for v in keyboard for a in v.ranges for b in v.ranges
                if a[0] < b[0] <= a[1] < b[1] and not kb.is_octave([a, b])]
    assert (min(overlaps), max(overlaps)) == (1, 88)
    octave_ends = {}
    for v in keyboard:
        for body in v.ranges:
            if body[0] == 0 and any(t == (body[1] - 11, 127) and t[0] >= kb.G6 for t in v.ranges):
                octave_ends[body[1]] = octave_ends.get(body[1], 0) + 1
                break
    assert octave_ends == {preset_model.note_number(end): number for end, number in kb.OCTAVE_TOPS}, octave_ends
    widths = sorted((high - low + 1, v.key_tuple) for v in keyboard for low, high in v.ranges)
    assert widths[0][0] == 4 and all(w > 4 for w, k in widths if k != (104, 1, 46))
    starts = {low: set() for v in keyboard for low, _ in v.ranges}
    for v in keyboard:
        for low, high in v.ranges:
            starts[low].add(v.key_tuple)
    assert starts[1] == {(104, 19, 18), (104, 20, 18), (104, 21, 18)}
    assert starts[preset_model.note_number("A-1")] == {(0, 114, 3), (104, 0, 3)}
    assert {v.key_tuple for v in keyboard for _, high in v.ranges if high == 12} == starts[1]

    # Drum kits.
    kits = by_kind["kit"]
    assert histogram(kits) == {13: 1, 32: 1, 34: 1, 37: 1, 40: 1, 58: 1, 61: 1, 62: 1, 66: 2, 70: 2,
                               72: 19, 73: 3, 77: 1, 78: 1, 79: 11, 85: 1}
    notes = [key for v in kits for key, _ in v.keys]
    assert (min(notes), max(notes)) == (12, 96)
    assert all(len({key for key, _ in v.keys}) == len(v.keys) for v in kits)
    rising = [v for v in kits if all(b > a for (a, _), (b, _) in zip(v.keys, v.keys[1:]))]
    assert len(rising) == 35
    labels = [label for v in kits for label in v.labels]
    assert min(len(label) for label in labels) == 8 and max(len(label) for label in labels) == 38
    assert "[F3] One" in labels
    assert sum(label.endswith(" ") for label in labels) == 134
    assert sum(label.endswith("  ") for label in labels) == 4
    signs = set(" -&!'+,\"")
    assert all(c.isalnum() or c in signs for label in labels for c in label.split("] ", 1)[1])
    assert sum('"' in label for label in labels) == 40
    kit_names = [v.name for v in kits]
    assert len(set(kit_names)) == 48
    assert sum(n.endswith("Kit") for n in kit_names) == 34
    assert sum(n[:-1].endswith("Kit") and n[-1].isdigit() for n in kit_names) == 9
    assert sum(" " in n for n in kit_names) == 3 and sum("&" in n for n in kit_names) == 1
    assert all(v.path.startswith("DrumVoice/") for v in kits)
    assert all(not v.path.startswith("DrumVoice/") for v in normal)

    # Names and paths.
    for v in normal:
        assert 3 <= len(v.name) <= 19 and "/" not in v.name and "." not in v.name, v.name
        assert v.name == v.name.strip() and "  " not in v.name, v.name
        assert all(c.isascii() and (c.isalnum() or c in " !&'+-_") for c in v.name), v.name
    assert all(len(v.name) <= 18 for v in by_kind["GM2"])
    names = {}
    for v in voices:
        names.setdefault(v.name, []).append(v)
    assert sum(1 for bearers in names.values() if len(bearers) > 1) == 208
    gm_qvz_names = {v.name for v in by_kind["GM&QVZ"]}
    gm2_names = {v.name for v in by_kind["GM2"]}
    keyboard_names = {v.name for v in keyboard}
    assert len(gm_qvz_names) == 479 and len(gm2_names) == 255 and len(keyboard_names) == 1029
    assert len(gm_qvz_names & gm2_names) == 171
    assert len((gm_qvz_names - gm2_names) & keyboard_names) == 23
    assert len((gm2_names - gm_qvz_names) & keyboard_names) == 12
    assert len(keyboard_names & (gm_qvz_names | gm2_names)) == 72
    assert not set(kit_names) & (gm_qvz_names | gm2_names | keyboard_names)
    lsb0 = {v.pc: v.name for v in by_kind["GM&QVZ"] if v.msb == 0 and v.lsb == 0}
    gm2_lsb0 = {v.pc: v.name for v in by_kind["GM2"] if v.lsb == 0}
    same = [p for p in lsb0 if lsb0[p] == gm2_lsb0[p]]
    one = [p for p in lsb0 if lsb0[p] != gm2_lsb0[p] and
           (lsb0[p] == gm2_lsb0[p] + "1" or gm2_lsb0[p] == lsb0[p] + "1")]
    assert (len(same), len(one)) == (107, 19)
    paths = {}
    for v in voices:
        paths.setdefault(v.path, []).append(v.key_tuple)
    doubles = [k for k in paths.values() if len(k) > 1]
    assert doubles == [[(0, 117, 62), (0, 118, 61)]], doubles
    features = lambda group, test: sum(1 for n in group if test(n))
    assert features(keyboard_names, lambda n: " " in n) == 84
    assert features(keyboard_names, lambda n: n.count(" ") == 2) == 1
    assert features(keyboard_names, lambda n: "&" in n) == 25
    assert features(keyboard_names, lambda n: "'" in n) == 10
    assert features(keyboard_names, lambda n: "-" in n) == 2
    assert features(keyboard_names, lambda n: n.endswith("!")) == 1 and features(keyboard_names, lambda n: "!" in n) == 1
    assert features(keyboard_names, lambda n: n.endswith("+")) == 1 and features(keyboard_names, lambda n: "+" in n) == 1
    assert features(keyboard_names, lambda n: n[0].isdigit()) == 71
    assert features(keyboard_names, lambda n: n.startswith("80s")) == 60
    assert features(keyboard_names, lambda n: n[-1].isdigit()) == 135, features(keyboard_names, lambda n: n[-1].isdigit())
    assert features(gm2_names, lambda n: " " in n) == 16 and features(gm2_names, lambda n: "  " in n) == 0
    assert features(gm2_names, lambda n: n.count(" ") == 2) == 1
    assert features(gm2_names, lambda n: "&" in n) == 2
    assert features(gm2_names, lambda n: n[0].isdigit()) == 4
    assert all(c.isalnum() or c in " &" for n in gm2_names for c in n)
    wide = [v for v in by_kind["GM2"] if v.name.endswith(" Wide")]
    assert len(wide) == 7 and all(v.name == model.voices[(121, 0, v.pc)].name + " Wide" for v in wide)
    assert features(gm_qvz_names, lambda n: " " in n) == 24
    assert features(gm_qvz_names, lambda n: n.count(" ") == 2) == 2
    assert features(gm_qvz_names, lambda n: "&" in n) == 8
    assert features(gm_qvz_names, lambda n: "+" in n) == 2
    assert features(gm_qvz_names, lambda n: n[0].isdigit()) == 11
    assert features(gm_qvz_names, lambda n: not n.isalnum()) == 35
    for group in (gm_qvz_names, gm2_names, keyboard_names):
        assert not any(n[0].islower() for n in group)

    # Numbered series: names that share a stem and end in 1, 2, ... within one folder, rising
    # in the folder's display order.
    for group, series, members, gaps, singles in (
            (by_kind["GM&QVZ"], 47, 106, {"SynthStrings": [1, 2, 4, 5]}, 2),
            (by_kind["GM2"], 23, 49, {}, 0)):
        stems = {}
        for voice in group:
            stem = voice.name.rstrip("0123456789")
            if stem != voice.name:
                stems.setdefault(stem, []).append(voice)
        found = {stem: bearers for stem, bearers in stems.items() if len(bearers) > 1}
        assert (len(found), sum(map(len, found.values()))) == (series, members), (len(found), sum(map(len, found.values())))
        assert len(stems) - len(found) == singles
        for stem, bearers in found.items():
            numbers = [int(v.name[len(stem):]) for v in bearers]
            assert sorted(numbers) == gaps.get(stem, list(range(1, len(numbers) + 1))), stem
            folder = bearers[0].folder
            assert all(v.folder is folder for v in bearers), stem
            listed = sorted(bearers, key=lambda v: folder.voices.index(v))
            assert [int(v.name[len(stem):]) for v in listed] == sorted(numbers), stem

    # Voices known one by one.
    v = model.voices
    assert (v[(0, 0, 1)].name, v[(0, 0, 1)].path, v[(0, 0, 1)].labels) == (
        "BrightPiano", "NormalVoice/GM&QVZ/Piano/BrightPiano.uvf", ["Element #001[C-2:G8]"])
    assert v[(127, 0, 116)].name == "Chillkit" and len(v[(127, 0, 116)].labels) == 73
    assert v[(127, 0, 116)].path == "DrumVoice/DrumKit/Chillkit.uvf"
    assert v[(0, 1, 0)].name == "GrandPiano KSP" and v[(0, 1, 0)].folder.name == "Piano"
    assert v[(64, 0, 0)].path == "NormalVoice/GM&QVZ/SoundEffect/CuttingNoise1.uvf"
    assert model.folders[("NormalVoice", "GM&QVZ", "SoundEffect")].voices[4] is v[(64, 0, 50)]
    assert v[(0, 18, 38)].path == "NormalVoice/GM&QVZ/Bass/SynthBass1 Dark.uvf"
    assert v[(0, 40, 16)].path == "NormalVoice/GM&QVZ/Organ/16+2'2_3Organ.uvf"
    assert v[(121, 0, 0)].path == "NormalVoice/GM2/Piano/GrandPiano.uvf"
    assert v[(121, 1, 0)].path == "NormalVoice/GM2/Piano/GrandPiano Wide.uvf"
    assert v[(121, 0, 87)].path == "NormalVoice/GM2/Synth.Lead/Bass&Lead.uvf"
    assert [v[k].path for k in ((121, 0, 96), (121, 1, 122))] == [
        "NormalVoice/GM2/Synth.Effect/Rain.uvf", "NormalVoice/GM2/SoundEffect/Rain.uvf"]
    assert v[(0, 112, 1)].path == "NormalVoice/Legacy/Piano/BrightPiano.uvf"
    assert len(v[(0, 112, 1)].labels) == 2 and len(v[(121, 0, 1)].labels) == 1
    assert v[(104, 51, 81)].path == "NormalVoice/Synth/80sUnisonPoly.uvf"
    assert v[(104, 0, 122)].path == "NormalVoice/Legacy_DrumKit/SeaShore.uvf"
    assert v[(0, 108, 61)].path == "NormalVoice/Legacy/Brass/Brass f.uvf"
    assert v[(104, 6, 17)].path == "NormalVoice/Legacy/Organ/Tibia8'.uvf"
    assert v[(104, 11, 89)].path == "NormalVoice/Pad/80sWarmVCF Pad.uvf"
    assert v[(127, 0, 1)].path == "DrumVoice/Legacy_DrumKit/StandardKit2.uvf"
    assert v[(127, 0, 0)].labels[0] == "[C#-1] Surdo Mute" and v[(127, 0, 0)].labels[-1] == "[C5] Bell Tree"
    assert v[(127, 0, 89)].labels[31:33] == ["[A1] Tom Acoustic 3", "[G#1] Hi-Hat Pedal Acoustic"]
    assert v[(126, 0, 33)].labels[25:27] == ["[F1] Woodbox Kick 3", "[C#1] Click "]
    assert v[(126, 0, 33)].labels[0] == "[C-1] Plastic Box Kick"
    assert v[(126, 0, 33)].labels[-1] == "[C6] Metal Rainpipe"
    assert v[(127, 0, 114)].labels[:2] == ["[D1] Snare 1 NT", "[C6] SE 5 NT"]
    assert v[(126, 0, 43)].labels[42:44] == ["[C5] Wind Chime", "[C#-1] Cajon Low"]
    assert v[(126, 0, 110)].labels[0] == "[C2] C'mon" and v[(126, 0, 110)].labels[-1] == "[G4] Gospel Clap 2"
    assert v[(126, 0, 8)].labels[0] == "[C1] White Noise" and v[(126, 0, 8)].labels[-1] == "[C2] Pink Noise Up LFO"
    assert v[(126, 0, 21)].labels[0] == "[C#-1] Reverse BD Electro "
    assert "[F#1] BD Analog 70 L" in v[(126, 0, 20)].labels
    assert "[F#-1] Duct Tape " in v[(126, 0, 33)].labels
    assert all(label.endswith(" ") for label in v[(126, 0, 21)].labels)
    bd = {key: sound for key, sound in v[(126, 0, 20)].keys}
    assert sum(sound.startswith("BD ") for sound in bd.values()) == 59
    assert sum(not sound.endswith(" ") for sound in bd.values()) == 2
    assert sum(bd.get(key) == sound[len("Reverse "):] for key, sound in v[(126, 0, 21)].keys) == 55
    for key, code, count in (((127, 0, 114), " NT", 73), ((127, 0, 115), " CL", 73),
                             ((127, 0, 116), " CH", 60), ((126, 0, 106), " BB", 77),
                             ((126, 0, 46), " LC", 66)):
        assert sum(label.endswith(code) for label in v[key].labels) == count, key
    assert all(writer.note_name(key) in label for kit in kits for key, label in
               zip((k for k, _ in kit.keys), kit.labels))
