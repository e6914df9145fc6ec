"""The element table of the Maristel5 preset element search, built on the model of the Maristel5
preset voice list (make_maristel5_presets.build_model) and written as
../maristel5/preset_element_rows.inc.

The keyboard's own table is not available here either. This keeps what is known of it exactly:
the rows known one by one (QUOTED), the waveform numbers without rows and their runs, the rows
per number, the condition sets with their row counts, the values each field takes, the banks
and the drum-kit keys, and the rules that tie the rows to the list (no element named twice,
note limits equal to the element's key range, the rows of one number excluding each other).
Which waveform leads to which element, and the values not fixed by those rules, are drawn from
fixed seeds, so a rerun writes the same file byte for byte.
"""

WAVEFORMS = 4044
COLUMNS = 100
TABLE = "crateloom/instrument/maristel5/preset_element_rows.inc"

# The fields a row can test, in record order, with their one-letter names used below.
FIELDS = ("ElementType", "NoteLimitHi", "NoteLimitLo", "VelocityLimitHi", "VelocityLimitLo",
          "Flag1", "Flag2", "Flag3", "Flag4")
LETTERS = "THLVW1234"
FIELD_OF = dict(zip(LETTERS, FIELDS))
ORDER = {letter: number for number, letter in enumerate(LETTERS)}

ROWS, NUMBERS, EMPTY_RUNS = 2794, 2404, 82
LONGEST_EMPTY_RUN = (3353, 3600)
ROWS_PER_NUMBER = {1: 2160, 2: 159, 3: 52, 4: 20, 5: 5, 6: 3, 7: 4, 9: 1}
CONDITION_SETS = {
    "T": 157, "V": 121, "H": 73, "W": 52, "L": 35, "3": 25, "TH": 24, "TV": 18, "VW": 18,
    "LV": 15, "4": 14, "T2": 12, "T4": 12, "TW": 12, "HV": 9, "HLV": 7, "1": 4, "T3": 4, "V3": 4,
    "24": 2, "34": 2, "W3": 2, "H4": 2, "HL": 2, "LW": 2, "VW3": 2, "TVW1": 2, "2": 1, "TVW": 1,
}
NORMAL_MSBS, DRUM_MSBS = (0, 64, 104, 121), (120, 126, 127)
NORMAL_ROWS, DRUM_ROWS, CONDITIONAL_DRUM_ROWS = 1636, 1158, 9
DRUM_SPAN, DRUM_CORE, DRUM_CORE_ROWS = (360, 3322), (2000, 3299), 999
MIXED_NUMBER = 1064
VOICES = 950
# Element codes by how many rows test them: the five commonest in order, then the rest.
CODE_ROWS = {1: 44, 5: 30, 6: 24, 10: 20, 7: 17}
OTHER_CODES = tuple(code for code in range(1, 25) if code != 16 and code not in CODE_ROWS)
VALUE_RANGES = {"H": (41, 127), "L": (0, 115), "V": (40, 127), "W": (0, 121)}
LAST_ELEMENT_INDEX = 78

# Rows known one by one: number -> [(conditions, (msb, lsb, program, element index))].
QUOTED = {
    0: [((("T", 1),), (104, 20, 87, 2)), ((("T", 9),), (104, 18, 87, 2)),
        ((("T", 2),), (0, 66, 80, 0))],
    1: [((), (0, 112, 50, 0))],
    13: [((("2", 1),), (0, 119, 95, 2)), ((("2", 0), ("4", 1)), (0, 114, 90, 4)),
         ((("2", 0), ("4", 0)), (0, 113, 62, 0))],
    16: [((("L", low),), result) for low, result in (
        (0, (0, 113, 19, 0)), (84, (104, 2, 94, 4)), (97, (104, 32, 16, 1)),
        (101, (104, 21, 90, 6)), (103, (104, 26, 87, 4)), (108, (104, 20, 90, 2)),
        (109, (104, 11, 88, 5)), (113, (104, 1, 11, 2)), (115, (104, 33, 17, 2)))],
    19: [((("T", 7), ("2", 1)), (0, 65, 50, 1)), ((("T", 7), ("2", 0)), (0, 0, 63, 0)),
         ((("T", 6), ("V", 115)), (0, 116, 101, 2)),
         ((("T", 6), ("V", 127), ("W", 75)), (0, 116, 101, 4)),
         ((("T", 6), ("V", 127), ("W", 1), ("1", 0)), (0, 113, 63, 2)),
         ((("T", 6), ("V", 127), ("W", 1), ("1", 1)), (0, 114, 98, 1))],
    1064: [((("H", -1),), (127, 0, 60, 74)), ((("H", 127),), (0, 113, 87, 1))],
    3347: [((("H", 84), ("V", 55)), (104, 8, 4, 0)), ((("H", 84), ("V", 70)), (104, 15, 4, 0)),
           ((("H", 127), ("V", 60)), (104, 8, 4, 1)), ((("H", 127), ("V", 70)), (104, 15, 4, 1))],
    4026: [((("V", 127),), (0, 118, 26, 2)), ((("V", 105),), (0, 118, 26, 0))],
    4043: [((), (0, 115, 94, 0))],
}
EMPTY_NUMBER = 4025          # known to have no row
LAST_RUN_BEFORE_4026 = 16    # the run that ends at EMPTY_NUMBER

# The conditional numbers still to be laid out, as (condition sets of their rows, key, count).
# The key is the field that tells the rows of a number apart: for a switch, the two rows take
# 0 and 1 and otherwise share their values; for any other field, the rows take different values.
SWITCH_PAIRS = (
    (("3", "3"), "3", 12), (("4", "4"), "4", 7), (("1", "1"), "1", 2), (("V3", "V3"), "3", 2),
    (("W3", "W3"), "3", 1), (("VW3", "VW3"), "3", 1), (("H4", "H4"), "4", 1),
    (("T3", "T3"), "3", 2), (("T2", "T2"), "2", 5), (("T4", "T4"), "4", 6),
)
SWITCH_TRIPLES = ((("3", "34", "34"), 1),)  # 3 = 1; 3 = 0 with 4 = 0 or 1
KEYED = (  # (key, condition sets of its rows in the group, number sizes)
    ("H", {"H": 71, "HL": 2}, {2: 33, 3: 1, 4: 1}),
    ("L", {"L": 26}, {2: 11, 4: 1}),
    ("W", {"W": 52, "LW": 2}, {2: 24, 3: 2}),
    ("V", {"V": 119, "VW": 18, "LV": 15, "HV": 5, "HLV": 7},
     {2: 25, 3: 20, 4: 6, 5: 2, 6: 1, 7: 2}),
    ("T", {"T": 154, "TH": 24, "TV": 17, "TW": 12}, {2: 25, 3: 26, 4: 11, 5: 3, 6: 1, 7: 2}),
)
DRUM_PAIRS = 4  # numbers with two conditional drum-kit rows, found by velocity


class Row:
    def __init__(self, conditions, voice=None, index=None):
        self.conditions = dict(conditions)  # letter -> value
        self.voice, self.index = voice, index
        self.drum = None

    @property
    def letters(self):
        return "".join(sorted(self.conditions, key=ORDER.get))


def build_element_table(model, stage_random):
    """{waveform number: [Row]} for the numbers with rows."""
    table = {number: [Row(conditions, model.voices[result[:3]], result[3])
                      for conditions, result in rows] for number, rows in QUOTED.items()}
    for rows in table.values():
        for row in rows:
            row.drum = row.voice.drum
    used = {(row.voice.key, row.index) for rows in table.values() for row in rows}

    kinds = lay_out_numbers(stage_random("element numbers"))
    shapes = conditional_shapes(stage_random("element conditions"))
    place_shapes(kinds, shapes, table, stage_random("element places"))
    for number, kind in kinds.items():
        if number not in table:
            table[number] = [Row(())]
            table[number][0].drum = kind == "drum"
    assign_codes(table, stage_random("element codes"))
    assign_velocities(table, stage_random("element velocities"))
    assign_elements(model, table, used, stage_random("element choice"))
    verify_table(model, table)
    return table


def lay_out_numbers(rand):
    """number -> "drum" or "normal" for the numbers with rows: 82 runs of numbers without rows,
    the drum-kit numbers inside their span, most in its core."""
    fixed = set(QUOTED) | {DRUM_SPAN[0], DRUM_SPAN[1], LONGEST_EMPTY_RUN[0] - 1,
                           LONGEST_EMPTY_RUN[1] + 1}
    empty = set(range(LONGEST_EMPTY_RUN[0], LONGEST_EMPTY_RUN[1] + 1))
    empty |= set(range(EMPTY_NUMBER - LAST_RUN_BEFORE_4026 + 1, EMPTY_NUMBER + 1))
    runs = EMPTY_RUNS - 2
    total = WAVEFORMS - NUMBERS - len(empty)
    # Mostly short runs, a few long ones (all shorter than the longest).
    sizes = [1] * runs
    while sum(sizes) < total:
        at = rand.randrange(runs) if rand.random() < 0.7 else rand.randrange(runs // 6)
        if sizes[at] < 120:
            sizes[at] += 1
    sizes.sort(reverse=True)
    core_empty_cap = 160

    def blocked(number):
        return number in empty or number in fixed or not 0 <= number < WAVEFORMS

    for size in sizes:
        while True:
            start = rand.randrange(2, WAVEFORMS - size)
            span = range(start - 1, start + size + 1)
            if any(blocked(number) for number in span):
                continue
            in_core = sum(DRUM_CORE[0] <= n <= DRUM_CORE[1] for n in range(start, start + size))
            core_now = sum(DRUM_CORE[0] <= n <= DRUM_CORE[1] for n in empty)
            if in_core and core_now + in_core > core_empty_cap:
                continue
            if any(DRUM_CORE[1] < n <= DRUM_SPAN[1] for n in range(start, start + size)):
                continue
            empty |= set(range(start, start + size))
            break
    filled = [number for number in range(WAVEFORMS) if number not in empty]
    assert len(filled) == NUMBERS

    free = [n for n in filled if n not in QUOTED]
    core = [n for n in free if DRUM_CORE[0] <= n <= DRUM_CORE[1]]
    tail = [n for n in free if DRUM_CORE[1] < n <= DRUM_SPAN[1]]
    head = [n for n in free if DRUM_SPAN[0] <= n < DRUM_CORE[0]]
    drum_numbers = DRUM_ROWS - CONDITIONAL_DRUM_ROWS + DRUM_PAIRS  # numbers without 1064
    in_core = DRUM_CORE_ROWS - DRUM_PAIRS
    in_tail = 8
    drums = set(rand.sample(core, in_core))
    drums |= {DRUM_SPAN[1]} | set(rand.sample([n for n in tail if n != DRUM_SPAN[1]], in_tail - 1))
    drums |= {DRUM_SPAN[0]} | set(rand.sample([n for n in head if n != DRUM_SPAN[0]],
                                              drum_numbers - len(drums) - 1))
    assert len(drums) == drum_numbers
    kinds = {number: "drum" if number in drums else "normal" for number in filled}
    kinds[MIXED_NUMBER] = "mixed"
    return kinds


def conditional_shapes(rand):
    """The conditional numbers not known one by one, each as a list of rows whose conditions
    hold their letters (values still None where they are drawn later) and an optional "drum"."""
    shapes = []
    for sets, key, count in SWITCH_PAIRS:
        for _ in range(count):
            rows = [Row((letter, None) for letter in sets[0]) for _ in range(2)]
            for value, row in enumerate(rows):
                row.conditions[key] = value
            shapes.append(rows)
    for sets, count in SWITCH_TRIPLES:
        for _ in range(count):
            rows = [Row((letter, None) for letter in s) for s in sets]
            rows[0].conditions["3"] = 1
            for value, row in enumerate(rows[1:]):
                row.conditions.update({"3": 0, "4": value})
            shapes.append(rows)
    for key, sets, sizes in KEYED:
        labels = [letters for letters, count in sorted(sets.items()) for _ in range(count)]
        if key == "W":  # the two rows that also test the low note form one number
            labels = [letters for letters in labels if letters != "LW"]
            shapes.append([Row((letter, None) for letter in "LW") for _ in range(2)])
            sizes = {**sizes, 2: sizes[2] - 1}
        if key == "H":
            labels = [letters for letters in labels if letters != "HL"]
            shapes.append([Row((letter, None) for letter in "HL") for _ in range(2)])
            sizes = {**sizes, 2: sizes[2] - 1}
        rand.shuffle(labels)
        numbers = [size for size, count in sorted(sizes.items(), reverse=True) for _ in range(count)]
        if key == "V":  # the drum-kit pairs test the velocity alone
            for _ in range(DRUM_PAIRS):
                labels.remove("V")
                labels.remove("V")
                numbers.remove(2)
                rows = [Row((("V", None),)) for _ in range(2)]
                for row in rows:
                    row.drum = True
                shapes.append(rows)
        at = 0
        for size in numbers:
            shapes.append([Row((letter, None) for letter in labels[at + n]) for n in range(size)])
            at += size
        assert at == len(labels)
    for rows in shapes:
        for row in rows:
            if row.drum is None:
                row.drum = False
    return shapes


def place_shapes(kinds, shapes, table, rand):
    drum_numbers = [n for n, kind in sorted(kinds.items())
                    if kind == "drum" and DRUM_CORE[0] <= n <= DRUM_CORE[1]]
    normal_numbers = [n for n, kind in sorted(kinds.items()) if kind == "normal" and n not in QUOTED]
    drum_places = iter(rand.sample(drum_numbers, DRUM_PAIRS))
    normal_shapes = [rows for rows in shapes if not rows[0].drum]
    normal_places = iter(rand.sample(normal_numbers, len(normal_shapes)))
    for rows in shapes:
        table[next(drum_places) if rows[0].drum else next(normal_places)] = rows


def spread_counts(total, keys, rand):
    counts = {key: total // len(keys) for key in keys}
    for key in rand.sample(list(keys), total - sum(counts.values())):
        counts[key] += 1
    return counts


def assign_codes(table, rand):
    """Element codes: the rows of a number that test the code take different codes, except the
    switch pairs, which share one."""
    want = dict(CODE_ROWS)
    tested = sum(1 for rows in table.values() for row in rows if "T" in row.conditions)
    want.update(spread_counts(tested - sum(CODE_ROWS.values()), OTHER_CODES, rand))
    for rows in table.values():
        for row in rows:
            if row.conditions.get("T") is not None:
                want[row.conditions["T"]] -= 1
    open_numbers = [rows for _, rows in sorted(table.items())
                    if any(row.conditions.get("T", 0) is None for row in rows)]
    pairs = [rows for rows in open_numbers if rows[0].letters in ("T2", "T3", "T4")]
    singles = [rows for rows in open_numbers if rows[0].letters not in ("T2", "T3", "T4")]

    def commonest(count, ties):
        codes = sorted(want, key=lambda code: (-want[code], ties[code]))
        return codes[:count]

    for rows in pairs:
        code = max(want, key=lambda c: (want[c] >= 2, want[c], rand.random()))
        want[code] -= 2
        for row in rows:
            row.conditions["T"] = code
    singles.sort(key=len, reverse=True)
    for rows in singles:
        codes = commonest(len(rows), {c: rand.random() for c in want})
        rand.shuffle(codes)
        for row, code in zip(rows, codes):
            want[code] -= 1
            row.conditions["T"] = code
    assert all(count == 0 for count in want.values()), want


def assign_velocities(table, rand):
    """Velocity limits: different highest velocities where they tell rows apart, a lowest
    velocity below the highest where a row tests both; the ends of both ranges are used."""
    lo_v = VALUE_RANGES["V"][0]
    lo_w, hi_w = VALUE_RANGES["W"]
    numbers = [rows for _, rows in sorted(table.items())]
    for rows in numbers:
        open_v = [row for row in rows if row.conditions.get("V", 0) is None]
        if open_v:
            # A number keyed on the velocity; in the others the code or a switch tells the rows
            # apart, and they share one velocity.
            distinct = (all("V" in row.conditions for row in rows) and rows[0].letters[0] != "T"
                        and not any(key in rows[0].letters for key in "1234"))
            values = velocity_set(len(open_v) if distinct else 1, rand)
            for number, row in enumerate(open_v):
                row.conditions["V"] = values[number if distinct else 0]
        open_w = [row for row in rows if row.conditions.get("W", 0) is None]
        if open_w:
            keyed = all(set(row.letters) <= set("LW") for row in rows)
            if keyed:
                values = sorted(rand.sample(range(lo_w, hi_w + 1), len(open_w)))
            for number, row in enumerate(open_w):
                if keyed:
                    row.conditions["W"] = values[number]
                else:
                    top = min(row.conditions.get("V", hi_w + 1) - 1, hi_w)
                    row.conditions["W"] = rand.randrange(lo_w, top + 1)
    # The ends of the ranges.
    v_rows = [row for rows in numbers if rows[0].letters == "V" and not rows[0].drum for row in rows]
    if not any(row.conditions["V"] == lo_v for rows in numbers for row in rows if "V" in row.conditions):
        row = min(v_rows, key=lambda r: r.conditions["V"])
        row.conditions["V"] = lo_v
    w_rows = [rows for rows in numbers if rows[0].letters == "W"]
    if not any(row.conditions.get("W") == hi_w for rows in numbers for row in rows):
        max(w_rows[0], key=lambda r: r.conditions["W"]).conditions["W"] = hi_w
    if not any(row.conditions.get("W") == lo_w for rows in numbers for row in rows):
        min(w_rows[1], key=lambda r: r.conditions["W"]).conditions["W"] = lo_w


def velocity_set(count, rand):
    common = (127, 100, 90, 80, 110, 70, 120, 60, 115, 105, 95, 85, 75, 64, 50)
    values = []
    while len(values) < count:
        value = rand.choice(common) if rand.random() < 0.6 else rand.randrange(40, 128)
        if value not in values:
            values.append(value)
    return values


def assign_elements(model, table, used, rand):
    """Elements for the rows: first those whose note limits name a key range, then one element
    of every further voice, then more elements of those voices; drum-kit keys for the rest."""
    voices = sorted(model.voices.values(), key=lambda v: v.key)
    normal_voices = [v for v in voices if not v.drum]
    kits = [v for v in voices if v.drum]
    free = [(v, index) for v in normal_voices for index in range(v.count)
            if (v.key, index) not in used]
    rand.shuffle(free)
    lo_h, hi_h = VALUE_RANGES["H"]
    lo_l, hi_l = VALUE_RANGES["L"]

    def take(predicate):
        for at, (voice, index) in enumerate(free):
            if predicate(voice.ranges[index]):
                del free[at]
                used.add((voice.key, index))
                return voice, index
        raise AssertionError("no element left")

    def fits(low, high):
        return lo_h <= high <= hi_h and lo_l <= low <= hi_l

    limit_rows = [(number, rows) for number, rows in sorted(table.items())
                  if any(row.voice is None and ({"H", "L"} & set(row.conditions)) for row in rows)]
    lowest_high_taken = False
    for number, rows in limit_rows:
        keyed = rows[0].letters in ("H", "L", "HL")
        key = "L" if rows[0].letters == "L" else "H"
        taken_values = set()
        for row in rows:
            if not keyed:
                narrow = rand.random() < 0.3
                row.voice, row.index = take(lambda r: fits(*r) and (r != (0, 127)) == narrow)
            elif key == "H":
                if not lowest_high_taken:
                    row.voice, row.index = take(lambda r: fits(*r) and r[1] == lo_h)
                    lowest_high_taken = True
                else:
                    full = not taken_values and rows[0].letters == "H" and rand.random() < 0.7
                    row.voice, row.index = take(
                        lambda r: fits(*r) and r[1] not in taken_values and (r[1] == hi_h) == full
                        and (rows[0].letters == "H" or r[0] > 0))
            else:
                full = not taken_values and rand.random() < 0.7
                row.voice, row.index = take(
                    lambda r: fits(*r) and r[0] not in taken_values and (r[0] == lo_l) == full)
            low, high = row.voice.ranges[row.index]
            taken_values.add(high if key == "H" else low)
            if "H" in row.conditions:
                row.conditions["H"] = high
            if "L" in row.conditions:
                row.conditions["L"] = low

    normal_rows = [row for _, rows in sorted(table.items()) for row in rows
                   if not row.drum and row.voice is None]
    chosen = {id(v) for v in normal_voices if any((v.key, i) in used for i in range(v.count))}
    wanted_voices = VOICES - len(kits)
    # Every bank of normal voices, and the first and last bank LSB and program, are named.
    must = [rand.choice([v for v in normal_voices if v.msb == msb]) for msb in NORMAL_MSBS]
    must += [rand.choice([v for v in normal_voices if getattr(v, field) == value])
             for field, value in (("lsb", 0), ("lsb", 127), ("pc", 0), ("pc", 127))]
    must = [v for number, v in enumerate(must) if id(v) not in chosen and v not in must[:number]]
    others = [v for v in normal_voices if id(v) not in chosen and v not in must]
    added = must + rand.sample(others, wanted_voices - len(chosen) - len(must))
    picks = []
    for voice in added:
        index = rand.choice([i for i in range(voice.count) if (voice.key, i) not in used])
        used.add((voice.key, index))
        picks.append((voice, index))
    chosen |= {id(v) for v in added}
    pool = [(v, i) for v, i in free if (v.key, i) not in used and id(v) in chosen]
    picks += rand.sample(pool, len(normal_rows) - len(picks))
    rand.shuffle(picks)
    for row, (voice, index) in zip(normal_rows, picks):
        row.voice, row.index = voice, index

    drum_rows = [row for _, rows in sorted(table.items()) for row in rows
                 if row.drum and row.voice is None]
    keys = [(kit, index) for kit in kits for index in range(kit.count) if (kit.key, index) not in used]
    last = rand.choice([(kit, LAST_ELEMENT_INDEX) for kit in kits if kit.count > LAST_ELEMENT_INDEX])
    firsts = [rand.choice([(k, i) for k, i in keys if k is kit]) for kit in kits
              if not any((kit.key, i) in used for i in range(kit.count))]
    chosen_keys = [last] + [pick for pick in firsts if pick[0] is not last[0]]
    rest = [key for key in keys if key not in chosen_keys]
    chosen_keys += rand.sample(rest, len(drum_rows) - len(chosen_keys))
    rand.shuffle(chosen_keys)
    for row, (kit, index) in zip(drum_rows, chosen_keys):
        row.voice, row.index = kit, index


def verify_table(model, table):
    """Every count and rule the table keeps; the generator stops before writing if one fails."""
    rows = [row for _, number_rows in sorted(table.items()) for row in number_rows]
    assert len(rows) == ROWS and len(table) == NUMBERS
    assert all(row.voice is not None and None not in row.conditions.values() for row in rows)
    runs, start = [], None
    for number in range(WAVEFORMS + 1):
        if number < WAVEFORMS and number not in table:
            start = number if start is None else start
        elif start is not None:
            runs.append((start, number - 1))
            start = None
    assert len(runs) == EMPTY_RUNS and EMPTY_NUMBER not in table
    assert max(runs, key=lambda run: run[1] - run[0]) == LONGEST_EMPTY_RUN
    assert sorted(r[1] - r[0] for r in runs)[-2] < LONGEST_EMPTY_RUN[1] - LONGEST_EMPTY_RUN[0]
    histogram = {}
    for number_rows in table.values():
        histogram[len(number_rows)] = histogram.get(len(number_rows), 0) + 1
        if len(number_rows) == 1:
            assert not number_rows[0].conditions
        else:
            assert all(row.conditions for row in number_rows)
        for first in range(len(number_rows)):
            for second in range(first):
                a, b = number_rows[first].conditions, number_rows[second].conditions
                assert any(letter in b and a[letter] != b[letter] for letter in a), (a, b)
    assert histogram == ROWS_PER_NUMBER, histogram
    sets = {}
    for row in rows:
        if row.conditions:
            sets[row.letters] = sets.get(row.letters, 0) + 1
    assert {"".join(sorted(k, key=ORDER.get)): v for k, v in CONDITION_SETS.items()} == sets, sets
    assert all(len(row.conditions) <= 4 for row in rows)
    values = {}
    for row in rows:
        for letter, value in row.conditions.items():
            values.setdefault(letter, []).append(value)
    codes = {}
    for code in values["T"]:
        codes[code] = codes.get(code, 0) + 1
    assert sorted(codes) == [code for code in range(1, 25) if code != 16]
    ranked = sorted(codes, key=lambda code: -codes[code])
    assert ranked[:5] == list(CODE_ROWS) and codes[7] > max(codes[c] for c in OTHER_CODES)
    highs = sorted(set(values["H"]))
    assert highs[0] == -1 and values["H"].count(-1) == 1 and (highs[1], highs[-1]) == VALUE_RANGES["H"]
    for letter in "LVW":
        assert (min(values[letter]), max(values[letter])) == VALUE_RANGES[letter], letter
    for letter in "1234":
        assert set(values[letter]) == {0, 1}
    # Results and the list.
    assert {row.voice.msb for row in rows} == set(NORMAL_MSBS) | set(DRUM_MSBS)
    for field in ("lsb", "pc"):
        assert {min(getattr(row.voice, field) for row in rows),
                max(getattr(row.voice, field) for row in rows)} == {0, 127}
    assert max(row.index for row in rows) == LAST_ELEMENT_INDEX
    assert all(0 <= row.index < row.voice.count and row.drum == row.voice.drum for row in rows)
    assert all(row.voice is model.voices[(row.voice.msb, row.voice.lsb, row.voice.pc)] for row in rows)
    drum = [(number, row) for number, number_rows in table.items() for row in number_rows if row.drum]
    assert len(drum) == DRUM_ROWS and sum(1 for row in rows if not row.drum) == NORMAL_ROWS
    assert sum(1 for _, row in drum if row.conditions) == CONDITIONAL_DRUM_ROWS
    assert (min(n for n, _ in drum), max(n for n, _ in drum)) == DRUM_SPAN
    assert sum(DRUM_CORE[0] <= n <= DRUM_CORE[1] for n, _ in drum) == DRUM_CORE_ROWS
    kinds = {number: {row.drum for row in number_rows} for number, number_rows in table.items()}
    assert [n for n, k in kinds.items() if len(k) == 2] == [MIXED_NUMBER]
    assert sum(k == {True} for k in kinds.values()) == 1153
    assert sum(k == {False} for k in kinds.values()) == 1250
    elements = {(row.voice.key, row.index) for row in rows}
    assert len(elements) == ROWS and len({row.voice.key for row in rows}) == VOICES
    for row in rows:
        if not row.drum:
            low, high = row.voice.ranges[row.index]
            assert row.conditions.get("H", high) == high and row.conditions.get("L", low) == low


def table_text(generator, table):
    lines = ["// Generated by %s: edit that, not this file." % generator,
             "// The rows of the Maristel5 preset element search, a generated stand-in for the",
             "// keyboard's own table: per row the bank MSB, bank LSB, program and element index",
             "// of the element it names, then its conditions; and per waveform number the first",
             "// of its rows and how many there are. The rows of one number exclude each other.",
             "", "constexpr PresetElementRow PRESET_ELEMENT_ROWS[] = {"]
    index = []
    for number in range(WAVEFORMS):
        rows = table.get(number, [])
        index.append((len(index) and index[-1][0] + index[-1][1], len(rows)))
        for row in rows:
            conditions = ", ".join("{%s, %d}" % (FIELD_OF[letter], row.conditions[letter])
                                   for letter in row.letters)
            head = "    {%d, %d, %d, %d, %d," % (row.voice.msb, row.voice.lsb, row.voice.pc,
                                                 row.index, len(row.conditions))
            tail = "{%s}}, // %d" % ("{%s}" % conditions if conditions else "", number)
            line = head + " " + tail
            lines += [line] if len(line) <= COLUMNS else [head, "     " + tail]
    lines += ["};", "", "// (first row, row count) of waveform numbers 0 to %d." % (WAVEFORMS - 1),
              "constexpr WaveformRows WAVEFORM_ROWS[] = {"]
    per_line = 8
    for start in range(0, WAVEFORMS, per_line):
        items = ["{%d, %d}" % entry for entry in index[start:start + per_line]]
        lines.append("    %s, // %d" % (", ".join(items), start))
    lines += ["};"]
    return "\n".join(lines) + "\n"
