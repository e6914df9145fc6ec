"""Voice names of the Corvane preset voice list (make_corvane_presets.py): the general-MIDI program
names, the sound effects of bank MSB 64, and the words that invented names are made of.

Invented names follow the keyboard's manner (instrument words, sound descriptions, variant
numbers) and name no maker's product.
"""

import preset_model

# Names of the general-MIDI programs, borne by the voices of bank LSB 0 below "GM&QVZ" and "GM2".
GM_NAMES = (
    "GrandPiano", "BrightPiano", "ElectricGrand", "HonkyTonk", "ElecPiano1", "ElecPiano2",
    "Harpsichord", "Clavi", "Celesta", "Glockenspiel", "MusicBox", "Vibraphone", "Marimba",
    "Xylophone", "TubularBells", "Dulcimer", "DrawbarOrgan", "PercOrgan", "RockOrgan",
    "ChurchOrgan", "ReedOrgan", "Accordion", "Harmonica", "TangoAccordion", "NylonGuitar",
    "SteelGuitar", "JazzGuitar", "CleanGuitar", "MutedGuitar", "OverdriveGuitar",
    "DistortionGuitar", "GuitarHarmonics", "AcousticBass", "FingerBass", "PickBass",
    "FretlessBass", "SlapBass1", "SlapBass2", "SynthBass1", "SynthBass2", "Violin", "Viola",
    "Cello", "Contrabass", "TremoloStrings", "PizzicatoStr", "OrchestralHarp", "Timpani",
    "Strings1", "Strings2", "SynthStrings1", "SynthStrings2", "ChoirAahs", "VoiceOohs",
    "SynthVoice", "OrchestraHit", "Trumpet", "Trombone", "Tuba", "MutedTrumpet", "FrenchHorn",
    "BrassSection", "SynthBrass1", "SynthBrass2", "SopranoSax", "AltoSax", "TenorSax",
    "BaritoneSax", "Oboe", "EnglishHorn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder",
    "PanFlute", "BlownBottle", "Shakuhachi", "Whistle", "Ocarina", "SquareLead", "SawLead",
    "CalliopeLead", "ChiffLead", "CharangLead", "VoiceLead", "FifthsLead", "Bass&Lead",
    "NewAgePad", "WarmPad", "PolySynthPad", "ChoirPad", "BowedPad", "MetallicPad", "HaloPad",
    "SweepPad", "Rain", "SoundTrack", "Crystal", "Atmosphere", "Brightness", "Goblins", "Echoes",
    "SciFi", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "TinkleBell", "Agogo", "SteelDrums", "Woodblock", "TaikoDrum", "MelodicTom", "SynthDrum",
    "ReverseCymbal", "GtFretNoise", "BreathNoise", "Seashore", "Bird", "Telephone", "Helicopter",
    "Applause", "Gunshot",
)

# The 42 sound effects of bank MSB 64, in program order; "Dog" sits at program 48.
SFX_NAMES = (
    "CutNoise", "StringSlap", "FluteClick", "Shower", "Thunder", "Wind", "Stream", "Bubble",
    "Feed", "Cat", "Horse", "Cow", "Rooster", "Owl", "Crow", "Frog", "Cricket", "Whale", "Lion",
    "DoorSqueak", "DoorSlam", "Scratch", "WindChime", "CarEngine", "Dog", "CarStop", "CarPass",
    "CarCrash", "Siren", "Train", "Jetplane", "Starship", "Burst", "Explosion", "Laughing",
    "Screaming", "Punch", "HeartBeat", "Footsteps", "MachineGun", "LaserGun", "Typewriter",
)

# Four names that differ from another name in letter case only, and what they stand beside.
CASE_PARTNERS = {"SeaShore": "Seashore", "GunShot": "Gunshot", "Steeldrums": "SteelDrums",
                 "Panflute": "PanFlute"}

# Names of the keyboard's own voices that stand as they are (the longest among them).
SPECIAL_NAMES = {"Strings": ("Cinematic Str&Horns",), "Brass": ("Brass mf", "Brass ff"),
                 "A.Guitar": ("Steel&Body", "Taisho-kin"), "Pad": ("Pad'n Bells",),
                 "Synth": ("Lead+Sub", "Zap!")}

# Words of invented names by naming kind: the keyboard's categories and the general-MIDI families.
NAME_BASES = {
    "Piano": ("Piano", "Grand", "Upright", "Ballad", "Parlor", "Concert", "Stage Grand"),
    "E.Piano": ("EP", "EPiano", "Tines", "ReedEP", "DigiEP", "Keys", "Bell EP", "Suitcase"),
    "Organ": ("Organ", "Drawbars", "Pipes", "Tonewheel", "Combo", "Chapel", "Theatre", "Jazz Org"),
    "Accordion": ("Accord", "Musette", "Bandoneon", "Bellows", "Squeeze", "Harmonica"),
    "Strings": ("Strings", "Violin", "Cello", "Viola", "Pizz", "Ensemble", "Orchestra", "Tremolo",
                "Bowed", "Harp"),
    "Brass": ("Brass", "Trumpet", "Horns", "Bone", "Tuba", "Flugel", "Cornet", "Section", "Stabs"),
    "Woodwind": ("Sax", "Flute", "Clarinet", "Oboe", "Reed", "Piccolo", "Bassoon", "Whistle",
                 "Recorder", "PanPipe"),
    "Choir": ("Choir", "Voices", "Aahs", "Oohs", "Vocal", "Chorale", "Humming", "Doos"),
    "A.Guitar": ("Nylon", "SteelGtr", "FolkGtr", "12Str", "Acoustic", "Strum", "Mandolin",
                 "Bouzouki", "Ukulele", "Koto"),
    "E.Guitar": ("Guitar", "Gtr", "Clean", "Crunch", "Drive", "GtrLead", "Muted", "Twang", "Riff",
                 "Chops"),
    "Bass": ("Bass", "FingerBs", "PickBass", "Fretless", "SlapBass", "SubBass", "Upright Bs",
             "Bassline"),
    "Percussion": ("Vibes", "Marimba", "Mallets", "Bells", "Celesta", "Xylo", "Chimes", "Glock",
                   "Steel Pan", "Kalimba", "Timpani"),
    "Pad": ("Pad", "Sweep", "Atmos", "Glow", "Haze", "Cloud", "Drift", "Aura", "Wash", "Space"),
    "Synth": ("Lead", "Saw", "Square", "Synth", "Sync", "Pulse", "Arp", "Seq", "Zap", "Hook",
              "Pluck", "Stab"),
    "ChromaticPerc": ("Glock", "Vibes", "Marimba", "Celesta", "Chime", "Bells", "MusicBox"),
    "Guitar": ("Guitar", "Nylon", "SteelGtr", "JazzGtr", "CleanGtr", "Overdrive", "Feedback"),
    "Ensemble": ("Strings", "Choir", "SynStr", "Ensemble", "Orchestra", "Voices", "Hit"),
    "Reed": ("Sax", "Oboe", "Clarinet", "Bassoon", "Reed"),
    "Pipe": ("Flute", "Piccolo", "Recorder", "PanFlute", "Whistle", "Ocarina"),
    "Synth.Lead": ("Lead", "Square", "Saw", "Sine", "Calliope", "Chiff", "Charang"),
    "Synth.Pad": ("Pad", "Halo", "Sweep", "Warm", "Bowed", "Metal", "Choir"),
    "Synth.Effect": ("Chime", "Crystal", "Atmos", "Goblin", "Echo", "Rain", "Sparkle", "Drops"),
    "Ethnic": ("Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai"),
    "Percussive": ("Drum", "Tom", "Taiko", "Agogo", "Woodblock", "Cymbal", "SteelDrum"),
    "SoundEffect": ("Noise", "Wind", "Rain", "Bird", "Phone", "Ring", "Surf", "Crowd", "Engine",
                    "Storm", "Door", "Bell"),
}
NAME_MODIFIERS = preset_model.NAME_MODIFIERS + (
    "Grand", "Little", "Tiny", "Slow", "Fast", "Open", "Closed", "Bowed", "Plucked", "Heaven",
)
