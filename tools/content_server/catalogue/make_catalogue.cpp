// make-content-catalogue: writes the local catalogue, the fixture folder the content server
// serves to the program (scripts/run) and to the end-to-end tests. For each keyboard model the
// program supports it holds styles, voices, multi pads, songs and packs that install: voices are
// real UVF documents of several voice types with AIFF waves, written with the voice library;
// styles, multi pads and songs are small standard MIDI files under the names the keyboard lists.
// Every item has short WAV previews, packs and articles have PNG pictures, and each keyboard has
// a style database made with the small embedding model from its styles' previews. Test
// equipment: nothing here is musically meaningful.
//
// Usage: make-content-catalogue <folder> <embedding model>
// The folder is made anew; the model (make_embedding_model.py) is copied in.

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "app/model/instruments.h"
#include "crateloom/install/tests/voice_documents.h"
#include "crateloom/rom/tests/wave_builder.h"
#include "harmlet/embedding_database.h"
#include "harmlet/encoder.h"

// ONNX Runtime keeps a small allocation of its own after its environment is released; read by
// LeakSanitizer in sanitizer builds, ignored otherwise.
extern "C" const char* __lsan_default_suppressions() {
    // C linkage keeps the plain name under which the sanitizer's runtime looks this function up.
    return "leak:libonnxruntime.so\n";
}

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Application::Testing::bankVoiceDocument;

constexpr const char* kQt52 = "ZRD-QT52";  // the ZRD-QT32 shares its catalogue
constexpr const char* kCorvane2 = "Corvane2";
// The list form that split() takes apart. Each name must equal a modelName of the instrument table
// letter for letter, or forModel() finds no styles for that keyboard.
constexpr const char* kBoth = "Corvane2|ZRD-QT52";

constexpr int kPreviewRate = 16000;  // the embedding model's rate: previews need no resampling
constexpr const char* kCreated = "2025-03-01";
constexpr const char* kUpdated = "2025-06-01";

// ---- the items ----------------------------------------------------------------------------

// A voice's UVF text: one element playing the wave, on a program, of that many samples.
using VoiceMaker = std::string (*)(const std::string& wave, int program, int samples);

// Turns the choice of voice type and bank into template arguments, so that every instance has the
// plain signature of VoiceMaker and can stand in the table below.
template <class Voice, bool throughBank = true>
std::string bankVoice(const std::string& wave, int program, int samples) {
    return bankVoiceDocument<Voice>(wave, program, samples, throughBank);
}
std::string drumKit(const std::string& wave, int program, int samples) {
    return Application::Testing::drumKitVoiceDocument(wave, program, samples);
}
// The program parameter has no name because this voice type's document takes none; it is there to
// match VoiceMaker.
std::string ekbNormal(const std::string& wave, int, int samples) {
    return Application::Testing::ekbPitchBankVoiceDocument<VSF::VSF_VOICE_EKB_NORMAL>(wave, samples, 0, 0);
}

// One row of the voice table. The name also becomes a file name in the archive, so it must not
// hold a path separator.
struct Voice {
    const char* id;
    const char* name;
    const char* models;
    VoiceMaker document;
    const char* prefix;
    const char* category;
    const char* subcategory;
    const char* country;
    double brightness;  // each harmonic's level against the one below it
};

// A row's position is data too: voice() uses it as the program number, as the one-based order and,
// times three semitones, as the pitch of the preview. Inserting a row in the middle shifts all
// three for the rows after it.
const Voice kVoices[] = {
    {"V1", "Warm Pad", kQt52, bankVoice<VSF::VSF_VOICE_UNIVERSAL, false>, "S.Art", "Pad", "Synth", "Japan", 0.3},
    {"V2", "Bright Piano", kCorvane2, bankVoice<VSF::VSF_VOICE_NATURAL_PIANO>, "Live", "Piano", "Grand", "Germany", 0.6},
    {"V3", "Nylon Guitar", kBoth, bankVoice<VSF::VSF_VOICE_HA>, "S.Art", "Guitar", "Acoustic", "Spain", 0.5},
    {"V4", "Jazz Organ", kBoth, bankVoice<VSF::VSF_VOICE_ORGAN_FLUTE>, "Live", "Organ", "Jazz", "USA", 0.7},
    {"V5", "Studio Kit", kBoth, drumKit, "Live", "Drums", "Kit", "UK", 0.9},
    {"V6", "Brass Section", kQt52, bankVoice<VSF::VSF_VOICE_XA>, "S.Art", "Brass", "Section", "USA", 0.8},
    {"V7", "Solo Violin", kCorvane2, ekbNormal, "Sweet", "Strings", "Solo", "Austria", 0.6},
    {"V8", "Analog Bass", kCorvane2, bankVoice<VSF::VSF_VOICE_TQRM>, "Cool", "Bass", "Synth", "Japan", 0.4},
    {"V9", "Choir Aahs", kQt52, bankVoice<VSF::VSF_VOICE_RZ_ABSOLUTE_VOICE>, "Sweet", "Choir", "Vocal", "Italy", 0.3},
};

// The beat must begin with a single digit, since style() takes its first character as the beats in
// a bar. The ids in voices are copied into the record as they stand and are not looked up.
struct Style {
    const char* id;
    const char* name;
    const char* models;
    const char* type;
    const char* category;
    const char* tags;
    const char* beat;
    int tempo;
    const char* voices;  // the included voices' ids, "|"-separated
    const char* country;
    const char* song;
    const char* artist;
};

// The position sets the pitch of a style's chord and with it the embedding in the style database,
// so reordering rows changes the recommendations as well as the order.
const Style kStyles[] = {
    {"S100", "Bossa Breeze", kBoth, "Pro", "Latin", "chill|bossa", "4/4", 120, "V3", "Brazil", "Sunny Day", "The Band"},
    {"S101", "Big Band Swing", kQt52, "Pro", "Jazz", "swing|big band", "4/4", 160, "V6|V5", "USA", "Night Train", "The Horns"},
    {"S102", "Waltz for Two", kBoth, "Session", "Ballroom", "waltz", "3/4", 90, "", "Austria", "Blue River", "The Strings"},
    {"S103", "Samba Street", kQt52, "Session", "Latin", "party", "2/4", 100, "V5", "Brazil", "Carnival", "Los Ritmos"},
    {"S104", "Rock Drive", kCorvane2, "Pro", "Rock", "rock|drive", "4/4", 140, "V8|V5", "UK", "Open Road", "The Amps"},
    {"S105", "Gospel Sunday", kQt52, "Pro", "Soul", "gospel|choir", "4/4", 76, "V4|V9", "USA", "Higher", "The Choir"},
    {"S106", "Piano Ballad", kCorvane2, "Pro", "Pop", "ballad", "4/4", 68, "V2", "Germany", "Slow Light", "Anna K"},
    {"S107", "Chamber Strings", kCorvane2, "Session", "Classical", "strings|quiet", "3/4", 84, "V7", "Austria", "Morning Hall", "The Quartet"},
};

// The beat and voices follow the same rules as in Style.
struct MultiPad {
    const char* id;
    const char* name;
    const char* models;
    const char* category;
    const char* type;
    const char* beat;
    int tempo;
    const char* voices;
    const char* country;
};

// A row's position moves the pad's root up by two semitones per row and gives its order number.
const MultiPad kMultiPads[] = {
    {"M7", "Funk Hits", kCorvane2, "Funk", "Loop", "4/4", 96, "V8", "USA"},
    {"M8", "Latin Percussion", kQt52, "Latin", "One Shot", "4/4", 110, "V5", "Cuba"},
    {"M9", "Brass Stabs", kQt52, "Jazz", "One Shot", "4/4", 120, "V6", "USA"},
    {"M10", "Arpeggio Lines", kBoth, "Pop", "Loop", "4/4", 128, "", "UK"},
    {"M11", "String Swells", kCorvane2, "Classical", "Loop", "3/4", 84, "V7", "Austria"},
};

struct Song {
    const char* id;
    const char* name;
    const char* models;
    const char* country;
};

const Song kSongs[] = {
    {"G1", "Evening Song", kQt52, "France"},  {"G2", "Morning Walk", kCorvane2, "Spain"},
    {"G3", "Harbour Lights", kBoth, "Italy"}, {"G4", "Mountain Air", kQt52, "Switzerland"},
    {"G5", "City Rain", kCorvane2, "Japan"},
};

// The items must be ids of voices, styles, multi pads or songs; pack() stops the run on an id it
// does not find.
struct Pack {
    const char* id;
    const char* name;
    const char* models;
    const char* tags;
    std::vector<const char*> items;
};

// Each item here is listed for every model of its pack. No code checks this, so keep to it when
// you change a pack, or a keyboard is offered a pack with items outside its own catalogue.
const Pack kPacks[] = {
    {"P1", "Latin Pack", kQt52, "latin", {"S100", "S103", "V3", "M8"}},
    {"P2", "Jazz Club Pack", kQt52, "jazz", {"S101", "S105", "V6", "V4", "M9", "G1"}},
    {"P3", "Summer Pack", kCorvane2, "summer", {"S100", "S104", "M7", "G2"}},
    {"P4", "Concert Hall Pack", kCorvane2, "classical", {"S106", "S107", "V2", "V7", "M11"}},
    {"P5", "Starter Pack", kBoth, "starter", {"S102", "V5", "M10", "G3"}},
};

// seq names the article's files and is also its month in the start date, written after a fixed 0,
// so it must stay between 1 and 9.
struct Article {
    int seq;
    const char* type;
    const char* model;
    const char* packs;  // "|"-separated pack ids, "" for none
    const char* title;
    const char* body;
};

const Article kArticles[] = {
    {1, "Release", kQt52, "P1|P2", "New Latin and jazz packs",
     "Two packs of styles, voices, multi pads and a song for the ZRD-QT52 and ZRD-QT32."},
    {2, "Release", kCorvane2, "P3|P4", "Summer and concert hall packs",
     "Two packs for the Corvane2: bright summer styles and a concert hall of strings and piano."},
    {3, "News", "all", "P5", "A starter pack for every keyboard",
     "A style, a drum kit, a multi pad and a song that every keyboard here can install."},
    {4, "Information", "all", "", "About this catalogue",
     "This catalogue is served by the local content server and made by our own code: test "
     "equipment. Its previews are tones and its style recommendations are not musically "
     "meaningful."},
};

// Needs an entry for every country of a voice, style or multi pad, because place() throws for one
// it does not find. Songs record the country alone and do not use this table.
const std::map<std::string, std::string> kContinents = {
    {"Austria", "Europe"}, {"Brazil", "America"}, {"Cuba", "America"},   {"France", "Europe"},
    {"Germany", "Europe"}, {"Italy", "Europe"},   {"Japan", "Asia"},     {"Spain", "Europe"},
    {"Switzerland", "Europe"}, {"UK", "Europe"},  {"USA", "America"},
};

// ---- sound --------------------------------------------------------------------------------

using Samples = std::vector<float>;

// Notes of a few harmonics each, all starting on every beat (or held), at the preview rate.
struct Sound {
    double root;                 // Hz
    std::vector<int> notes;      // semitones above the root, sounding together
    double brightness = 0.5;
    int tempo = 0;               // beats per minute; 0: the notes are held
    bool arpeggio = false;       // one note per beat, in turn
};

// The non-empty pieces of a "|"-separated list.
std::vector<std::string> split(const std::string& list) {
    // For "V6|V5" the first search ends at 2 and gives V6, start moves to 3, and the next search
    // finds no bar, so min() ends it at 5 and gives V5. Start is then 6, past the size, and the
    // loop stops. An empty list goes round once and yields nothing.
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= list.size();) {
        const auto end = std::min(list.find('|', start), list.size());
        if (end > start) pieces.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

double semitones(double frequency, int steps) {
    return frequency * std::pow(2.0, steps / 12.0);
}

// Computes every sample from its time alone, so the same sound and length give the same samples
// each time. databases() relies on that when it renders a preview again instead of reading the
// file. The sound needs at least one note, as the sum is divided by their number.
Samples render(const Sound& sound, double seconds) {
    const auto count = static_cast<std::size_t>(seconds * kPreviewRate);
    Samples samples(count);
    // A held sound counts as one beat as long as the whole preview, so the code below needs no
    // separate case for it.
    const double beat = sound.tempo > 0 ? 60.0 / sound.tempo : seconds;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / kPreviewRate;
        const double sinceBeat = std::fmod(t, beat);
        const auto beatIndex = static_cast<std::size_t>(t / beat);
        // The sound rises over the first 5 ms of each beat and fades over the last 20 ms of the
        // preview; without these ramps the jumps would click.
        double envelope = std::min(1.0, sinceBeat * 200.0) * std::min(1.0, (seconds - t) * 50.0);
        // The decay is relative to the beat: just before the next one the level is e^-4, about 2
        // percent, at any tempo.
        if (sound.tempo > 0) envelope *= std::exp(-4.0 * sinceBeat / beat);
        double value = 0;
        for (std::size_t n = 0; n < sound.notes.size(); ++n) {
            // The notes take turns and start over: with four notes, beat 5 plays note 1.
            if (sound.arpeggio && n != beatIndex % sound.notes.size()) continue;
            const double frequency = semitones(sound.root, sound.notes[n]);
            double level = 1.0;
            // With a brightness of 0.5 the four harmonics have the levels 1, 0.5, 0.25 and 0.125.
            for (int harmonic = 1; harmonic <= 4; ++harmonic, level *= sound.brightness) {
                value += level * std::sin(2 * std::numbers::pi * frequency * harmonic * t);
            }
        }
        // With a brightness of at most 1, four harmonics add up to at most 4 per note, so the
        // result stays within 0.8 however many notes sound. An arpeggio is divided by all its
        // notes too, which makes it quieter than the chord.
        samples[i] = static_cast<float>(0.2 * envelope * value / double(sound.notes.size()));
    }
    return samples;
}

// The clamp comes before the scaling because a value past full scale would not fit 16 bits. The
// ends map to 32767 and -32767; -32768 is not produced.
std::int16_t toPcm(float value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

// A mono 16-bit PCM WAV file at the preview rate.
std::string wavFile(const Samples& samples) {
    using VSF::TEST::Le16;
    // The cast to unsigned keeps the two's complement bits of a negative sample, which is what the
    // file stores.
    std::string data;
    for (float value : samples) data += Le16(static_cast<std::uint16_t>(toPcm(value)));
    return VSF::TEST::Riff(VSF::TEST::Fmt(1, kPreviewRate, 16, 2) + VSF::TEST::RiffChunk("data", data));
}

// What the WAV file holds, as the model reads it.
Samples quantised(Samples samples) {
    // Reading divides by 32768 where writing multiplied by 32767, so a sample of 1.0 comes back as
    // 32767 / 32768. Skipping this step would embed a signal slightly different from the file's.
    for (float& value : samples) value = float(toPcm(value)) / 32768.0f;
    return samples;
}

// A looped wave of whole periods of a note near middle C, as the keyboard's wave memory takes it.
std::vector<std::int16_t> waveSamples(double brightness) {
    // 24 periods make 4032 samples. Because the periods are whole, the last sample leads straight
    // into the first and the loop has no jump; a period that is not an integer would break this.
    constexpr int period = 168;  // 262.5 Hz at 44.1 kHz
    std::vector<std::int16_t> samples;
    for (int i = 0; i < period * 24; ++i) {
        double value = 0;
        double level = 1.0;
        for (int harmonic = 1; harmonic <= 6; ++harmonic, level *= brightness) {
            value += level * std::sin(2 * std::numbers::pi * harmonic * i / period);
        }
        // There is no clamp here, so 8000 times the sum of the harmonics has to fit 16 bits. At a
        // brightness of 0.5 the levels add up to 1.96875, at most 15750; check the sum again
        // before raising the level or adding harmonics.
        samples.push_back(static_cast<std::int16_t>(std::lround(value * 8000.0)));
    }
    return samples;
}

// ---- standard MIDI files ------------------------------------------------------------------

std::string varLength(std::uint32_t value) {
    // MIDI's variable-length number: seven bits a byte, highest first, with the top bit set on all
    // bytes but the last. The last byte is made first and the others go in front of it. 480 is 3 x
    // 128 + 96 and becomes 83 60 in hex; 0 becomes a single zero byte.
    std::string bytes(1, char(value & 0x7f));
    while (value >>= 7) bytes.insert(bytes.begin(), char(0x80 | (value & 0x7f)));
    return bytes;
}

// Note 69 is A at 440 Hz, with twelve notes to the octave. 262 Hz comes out at about 60.02 and
// rounds to 60, middle C.
int midiNote(double frequency) {
    return int(std::lround(69 + 12 * std::log2(frequency / 440.0)));
}

// A format-0 file named `name`: `bars` bars of the sound, a quarter note each beat.
std::string midiFile(const std::string& name, const Sound& sound, int beatsPerBar, int bars) {
    // Ticks per quarter note. The header announces this number and each beat below lasts as many
    // ticks, so both must use the same constant.
    constexpr int division = 480;
    // A held sound has no tempo of its own, and dividing by 0 must be avoided, so it gets 90.
    const int tempo = sound.tempo > 0 ? sound.tempo : 90;
    // The tempo event holds microseconds per quarter note in three bytes, highest first: 120 beats
    // a minute is 500000, or 07 A1 20 in hex.
    const std::uint32_t microseconds = 60'000'000u / std::uint32_t(tempo);
    std::string track = varLength(0) + "\xff\x03" + varLength(std::uint32_t(name.size())) + name;
    track += varLength(0) + std::string("\xff\x51\x03", 3) + char(microseconds >> 16) + char(microseconds >> 8) +
             char(microseconds);
    // The denominator is stored as a power of two, so the 2 means quarter notes. It is fixed, and
    // the beats in the tables above are all quarters.
    track += varLength(0) + std::string("\xff\x58\x04", 3) + char(beatsPerBar) + std::string("\x02\x18\x08", 3);
    for (int beat = 0; beat < beatsPerBar * bars; ++beat) {
        std::vector<int> notes;
        for (std::size_t n = 0; n < sound.notes.size(); ++n) {
            // The same turn-taking as in render(), so the file plays the notes in the order of the
            // preview.
            if (!sound.arpeggio || n == std::size_t(beat) % sound.notes.size()) {
                notes.push_back(midiNote(semitones(sound.root, sound.notes[n])));
            }
        }
        // A delta of 0 makes all notes of a chord start together.
        for (int note : notes) track += varLength(0) + char(0x90) + char(note) + char(96);
        for (std::size_t n = 0; n < notes.size(); ++n) {
            // Only the first note-off waits out the beat; the others follow at once. Three notes
            // have the deltas 480, 0 and 0. Giving each its own 480 would make the beat three
            // times as long.
            track += varLength(n == 0 ? division : 0) + char(0x80) + char(notes[n]) + char(0);
        }
    }
    // The length is given because the event ends in a zero byte, which a plain C string would
    // drop.
    track += varLength(0) + std::string("\xff\x2f\x00", 3);
    const auto be32 = VSF::TEST::Be32;
    const auto be16 = VSF::TEST::Be16;
    // The track's length comes before its data, so the header is put together last, when the
    // end-of-track event is already counted.
    return "MThd" + be32(6) + be16(0) + be16(1) + be16(division) + "MTrk" + be32(std::uint32_t(track.size())) + track;
}

// ---- the folder ---------------------------------------------------------------------------

class Catalogue {
public:
    // Nothing is written until write() or databases() is called. The folder must exist by the time
    // of databases(), which creates only one level below it.
    explicit Catalogue(fs::path folder) : folder_(std::move(folder)) {}

    // The order matters. Each step leaves records in the maps below: pack() looks its items up in
    // details_, so the four kinds come first; the getinfo files need the packs in packInfo_;
    // keywords() reads catalogue_; and articles() takes pack names from packs_.
    void write() {
        for (std::size_t i = 0; i < std::size(kVoices); ++i) voice(kVoices[i], int(i));
        for (std::size_t i = 0; i < std::size(kStyles); ++i) style(kStyles[i], int(i));
        for (std::size_t i = 0; i < std::size(kMultiPads); ++i) multiPad(kMultiPads[i], int(i));
        for (std::size_t i = 0; i < std::size(kSongs); ++i) song(kSongs[i], int(i));
        for (std::size_t i = 0; i < std::size(kPacks); ++i) pack(kPacks[i], int(i));
        // Covers voices, styles, multi pads and songs. Packs are not in details_, as pack() writes
        // their getinfo files itself.
        for (const auto& [id, detail] : details_) {
            json answer = {{"results", json::array({detail})}, {"pack_info", packInfo_[id]}};
            writeJson("getinfo/" + id + ".json", answer);
        }
        for (const auto& [kind, records] : catalogue_) writeJson("catalogue/" + kind + ".json", records);
        keywords();
        articles();
        // The manual, the licence agreement and the privacy policy the program opens in the browser.
        writePage("manual", "Crateloom manual (local test server)",
                  "This page stands in for the manual: the local content server serves it so that "
                  "MANUAL opens a page. It is test equipment, not the manual.");
        writePage("licence", "End user licence agreement (local test server)",
                  "This page stands in for the licence agreement: the local content server serves it "
                  "so that END USER LICENSE AGREEMENT opens a page. It is test equipment, not an "
                  "agreement.");
        writePage("privacy", "Privacy policy (local test server)",
                  "This page stands in for the privacy policy: the local content server serves it so "
                  "that PRIVACY POLICY opens a page. It is test equipment, not a policy.");
    }

    // The database of each model's styles: the embedding of each style's played preview.
    void databases(const std::string& modelPath) {
        // Makes the harmlet folder before the model and the databases go into it. This part uses
        // the style table and not the files of write(), so it does not depend on their having been
        // written.
        fs::create_directories(folder_ / "harmlet");
        // copy_file() fails if the target exists, so a second call on the same folder throws.
        fs::copy_file(modelPath, folder_ / "harmlet" / "20240508_vggish.onnx");
        // Loading the model is done once, and the encoder serves all keyboards.
        auto encoder = harmlet::Encoder::Init(modelPath);
        if (!encoder) throw std::runtime_error("cannot load the embedding model " + modelPath);
        for (const auto& instrument : app::model::instrumentTable) {
            // The ZRD-QT32 lists the ZRD-QT52's catalogue.
            const auto model = instrument.modelName == "ZRD-QT32" ? std::string(kQt52) : std::string(instrument.modelName);
            // Each row of the instrument table gets its own file. The ZRD-QT32 and the ZRD-QT52
            // thus receive the same embeddings, each under its own database file name.
            harmlet::EmbeddingDatabase database;
            for (const auto& style : kStyles) {
                if (!forModel(style.models, model)) continue;
                // The same sound, length and rounding as the file behind preview_c, so the stored
                // embedding belongs to exactly what a card plays. Change one of the two places and
                // the other must follow.
                auto embedding = encoder->Encode(quantised(render(styleSound(style), kPlayedSeconds)));
                if (!embedding) throw std::runtime_error(std::string("cannot encode the preview of ") + style.id);
                // The id is the product id, which ties an entry of the database to its catalogue
                // record.
                embedding->SetID(style.id);
                database.Push(*embedding);
            }
            const auto path = folder_ / "harmlet" / std::string(instrument.databaseFileName);
            if (database.Dump(path.string()) != harmlet::ErrorCode::Succeeded) {
                throw std::runtime_error("cannot write " + path.string());
            }
        }
    }

private:
    static constexpr double kPlayedSeconds = 1.5;  // the preview a card plays
    static constexpr double kShortSeconds = 0.5;

    // Whole names are compared, not substrings, so a model whose name begins another model's name
    // does not match it.
    static bool forModel(const std::string& models, const std::string& model) {
        const auto listed = split(models);
        return std::find(listed.begin(), listed.end(), model) != listed.end();
    }

    // Styles sound a fifth apart from each other, so each one's spectrum is its own.
    static Sound styleSound(const Style& style) {
        // The index comes from the address, so the argument must be a reference into kStyles
        // itself. With a copy the subtraction would be meaningless.
        const auto index = &style - kStyles;
        return {semitones(110.0, int(index) * 7), {0, 4, 7}, 0.5, style.tempo};
    }

    // Creates the folders in between, so callers name only the file. An open or write that fails
    // leaves the stream in a failed state and throws, which ends the run instead of leaving a
    // catalogue with a hole.
    void writeFile(const std::string& relative, const std::string& bytes) {
        const fs::path path = folder_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
    void writeJson(const std::string& relative, const json& value) { writeFile(relative, value.dump(1) + "\n"); }
    // media/<name>.html: a heading and one paragraph.
    void writePage(const std::string& name, const std::string& title, const std::string& body) {
        // Title and body go into the page as they are, so a text with a markup character must come
        // already escaped.
        writeFile("media/" + name + ".html",
                  "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                      "</title></head>\n<body><h1>" + title + "</h1><p>" + body + "</p></body></html>\n");
    }

    // Writes `archives/<name>/PACK/<relative>`; its size.
    std::size_t archiveFile(const std::string& name, const std::string& relative, const std::string& bytes) {
        writeFile("archives/" + name + "/PACK/" + relative, bytes);
        // Callers add these sizes up for the filesize of the record. It is therefore the size of
        // the plain files, while the download address names a zip.
        return bytes.size();
    }

    // A preview at media/<name>.wav; its address.
    std::string preview(const std::string& name, const Sound& sound, double seconds) {
        writeFile("media/" + name + ".wav", wavFile(render(sound, seconds)));
        // The origin in braces is written literally, here and in every other address; this program
        // does not fill in a host.
        return "{origin}/media/" + name + ".wav";
    }

    // A picture at media/<name>.png: two bands of colour; its address.
    std::string picture(const std::string& name, int hue) {
        QImage image(168, 168, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            // The hue wraps at 360: article 4 asks for 200 + 4 x 40 = 360 and gets 0. Both bands
            // share the hue and differ in brightness, split at row 84.
            const QColor colour = QColor::fromHsv(hue % 360, 140, y < image.height() / 2 ? 230 : 150);
            for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, colour);
        }
        const fs::path path = folder_ / "media" / (name + ".png");
        fs::create_directories(path.parent_path());
        // QImage reports a failed save only through its return value, so it is turned into an
        // exception like the other write errors.
        if (!image.save(QString::fromStdString(path.string()), "PNG")) throw std::runtime_error("cannot write " + path.string());
        return "{origin}/media/" + name + ".png";
    }

    // The keys every record has: catalogue record and detail record.
    void addRecord(const std::string& kind, const std::string& type, json record, json detailOnly = json::object()) {
        // Files a product under three maps at once: the short record by kind, the detail by id and
        // an empty list of packs by id. The record must already hold productid and productname, or
        // at() throws.
        const std::string id = record.at("productid");
        // A copy, so that the changes below stay out of the catalogue record. It must be taken
        // before the record is moved away.
        json detail = record;
        detail.erase("type");
        detail["producttype"] = type;
        detail["unavailable_area"] = nullptr;
        detail["keywords"] = lower(record.at("productname").get<std::string>());
        detail["created"] = kCreated;
        detail["updated"] = kUpdated;
        // Merged last, so a key given here wins over the one from the record.
        detail.update(detailOnly);
        catalogue_[kind].push_back(std::move(record));
        details_[id] = std::move(detail);
        // A product in no pack then answers with an empty list, and pack() has an array to append
        // to.
        packInfo_[id] = json::array();
    }

    static json place(const char* country) {
        // An unknown country throws here instead of putting a record without a continent into the
        // catalogue.
        return {{"country", country}, {"region", nullptr}, {"continent", kContinents.at(country)}};
    }

    static std::string lower(std::string text) {
        // The parameter is unsigned because tolower() is undefined for negative values, which a
        // plain char can have.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }

    static std::string slug(const std::string& text) {
        // "V1 Warm Pad" becomes "v1_warm_pad". Only spaces are replaced; other characters stay.
        std::string slug = lower(text);
        std::replace(slug.begin(), slug.end(), ' ', '_');
        return slug;
    }

    json common(const char* id, const char* name, const char* models, const char* type, int order) {
        // The name of the order key depends on the type: Voice gives voice_order and MultiPad
        // gives multipad_order. Its value is a string counting from 1, so index 0 is written as
        // "1".
        return {{"productid", id},          {"productname", name}, {"model", models},
                {"type", type},             {"available_area", "ALL"},
                {std::string(lower(type)) + "_order", std::to_string(order + 1)}};
    }

    void voice(const Voice& voice, int index) {
        // One name serves twice, inside the voice document and as the file in the wave archive.
        // The two must agree, or the voice refers to a wave that is not there.
        const std::string wave = slug(std::string(voice.id) + " " + voice.name) + ".aif";
        const auto samples = waveSamples(voice.brightness);
        // The document is told the number of samples, so the wave has to be made first and the
        // same samples written to the archive.
        std::size_t size = archiveFile(std::string(voice.id) + "_uvf", std::string("UVF-Voice/") + voice.name + ".uvf",
                                       voice.document(wave, index, int(samples.size())));
        size += archiveFile(std::string(voice.id) + "_wave", "UVF-Waves/" + wave,
                            VSF::TEST::LoopedL16(samples, 0, std::uint32_t(samples.size())));
        // A voice comes in two archives, document and wave, and so has two addresses where the
        // other kinds have one.
        writeJson(std::string("download/") + voice.id + ".json",
                  {{"productid", voice.id},
                   {"uvf_downloadurl", std::string("{origin}/archives/") + voice.id + "_uvf.zip"},
                   {"wave_downloadurl", std::string("{origin}/archives/") + voice.id + "_wave.zip"}});
        json record = common(voice.id, voice.name, voice.models, "Voice", index);
        // The size is text, as are the order numbers; pack() turns it back into a number to add it
        // up.
        record.update({{"filesize", std::to_string(size)},
                       {"voice_prefix", voice.prefix},
                       {"voice_category", voice.category},
                       {"voice_subcategory", voice.subcategory},
                       {"preview_downloadfile",
                        preview(voice.id, {semitones(131.0, index * 3), {0}, voice.brightness}, 1.0)}});
        record.update(place(voice.country));
        // The wavefile flag goes only into the detail record, not into the catalogue list.
        addRecord("voice", "Voice", std::move(record), {{"wavefile", true}});
    }

    // The four previews of a style or multi pad: preview_c is the one a card plays.
    json fourPreviews(const std::string& id, const Sound& sound) {
        json previews;
        for (const char part : {'a', 'b', 'c', 'd'}) {
            Sound variant = sound;
            // Parts a and d always play the notes in turn; b and c keep the sound as given. A
            // style is given as a chord and so has both forms, while a multi pad is already an
            // arpeggio and stays one in all four parts.
            variant.arpeggio = sound.arpeggio || part == 'a' || part == 'd';
            previews[std::string("preview_") + part] =
                preview(id + "_" + part, variant, part == 'c' ? kPlayedSeconds : kShortSeconds);
        }
        return previews;
    }

    void style(const Style& style, int index) {
        const Sound sound = styleSound(style);
        // The first character as a digit: "3/4" gives 3.
        const int beatsPerBar = style.beat[0] - '0';
        const std::size_t size =
            archiveFile(style.id, std::string("UVF-Style/") + style.name + ".sty", midiFile(style.name, sound, beatsPerBar, 2));
        writeJson(std::string("download/") + style.id + ".json",
                  {{"productid", style.id}, {"style_downloadurl", std::string("{origin}/archives/") + style.id + ".zip"}});
        json record = common(style.id, style.name, style.models, "Style", index);
        record.update({{"filesize", std::to_string(size)},
                       {"style_type", style.type},
                       {"style_category", style.category},
                       {"reference_song_title", style.song},
                       {"artist_name", style.artist},
                       {"tags", style.tags},
                       {"beat", style.beat},
                       {"tempo", style.tempo},
                       {"voice_id", style.voices}});
        record.update(place(style.country));
        // The four preview addresses go in before addRecord(), so they appear in the list and in
        // the detail record, where pack() reads two of them.
        record.update(fourPreviews(style.id, sound));
        addRecord("style", "Style", std::move(record));
    }

    void multiPad(const MultiPad& pad, int index) {
        // The last note is the octave of the root. One note sounds per beat, so a 4/4 bar goes
        // through all four and a 3/4 bar stops at the third.
        const Sound sound{semitones(196.0, index * 2), {0, 4, 7, 12}, 0.6, pad.tempo, true};
        const int beatsPerBar = pad.beat[0] - '0';
        const std::size_t size =
            archiveFile(pad.id, std::string("MultiPad/") + pad.name + ".pad", midiFile(pad.name, sound, beatsPerBar, 1));
        writeJson(std::string("download/") + pad.id + ".json",
                  {{"productid", pad.id}, {"multipad_downloadurl", std::string("{origin}/archives/") + pad.id + ".zip"}});
        json record = common(pad.id, pad.name, pad.models, "MultiPad", index);
        record.update({{"multipad_category", pad.category},
                       {"multipad_type", pad.type},
                       {"reference_song_title", "Groove"},
                       {"artist_name", "The Pads"},
                       {"beat", pad.beat},
                       {"tempo", pad.tempo},
                       {"voice_id", pad.voices},
                       {"filesize", std::to_string(size)}});
        record.update(place(pad.country));
        record.update(fourPreviews(pad.id, sound));
        addRecord("multipad", "MultiPad", std::move(record));
    }

    void song(const Song& song, int index) {
        // Eight notes that climb a fifth and a sixth above the root and come back. The file has 4
        // bars of 4 beats and so plays the figure twice; the preview of 1.5 s at 132 beats a
        // minute gets as far as the fourth note.
        const Sound sound{semitones(262.0, index * 2), {0, 2, 4, 7, 9, 7, 4, 2}, 0.4, 132, true};
        const std::size_t size =
            archiveFile(song.id, std::string("Song/") + song.name + ".mid", midiFile(song.name, sound, 4, 4));
        writeJson(std::string("download/") + song.id + ".json",
                  {{"productid", song.id}, {"song_downloadurl", std::string("{origin}/archives/") + song.id + ".zip"}});
        json record = common(song.id, song.name, song.models, "Song", index);
        record.update({{"country", song.country},
                       {"preview_downloadfile", preview(song.id, sound, kPlayedSeconds)},
                       {"filesize", std::to_string(size)}});
        addRecord("song", "Song", std::move(record));
    }

    // Works from the finished detail records of its items and fills in the other direction too,
    // from item to pack. It must run after all items are recorded and before their getinfo files
    // are written.
    void pack(const Pack& pack, int index) {
        const std::string previewUrl = preview(pack.id, {semitones(220.0, index), {0, 3, 7}, 0.5, 100}, 1.0);
        const std::string image = picture(pack.id, 40 + index * 67);
        long long size = 0;
        // A loop of its own, ahead of the next one, because every item's entry states the size of
        // the whole pack. An id without a detail record throws here.
        for (const std::string id : pack.items) size += std::stoll(details_.at(id).at("filesize").get<std::string>());
        json items = json::array();
        for (const std::string id : pack.items) {
            const json& detail = details_.at(id);
            const std::string type = detail.at("producttype");
            // Voices and songs have one preview, styles and multi pads have parts a to d. The keys
            // of the other form are set to null. Only the chosen branch is evaluated, so at() is
            // not asked for a key the record lacks.
            const bool single = type == "Voice" || type == "Song";
            items.push_back({{"item_id", id},
                             {"productname", detail.at("productname")},
                             {"producttype", type},
                             {"preview_downloadfile", single ? detail.at("preview_downloadfile") : json(nullptr)},
                             {"preview_a", single ? json(nullptr) : detail.at("preview_a")},
                             {"preview_c", single ? json(nullptr) : detail.at("preview_c")}});
            // An item collects one entry for each pack that holds it: S100 is in P1 and P3 and
            // ends up with two.
            packInfo_[id].push_back({{"pack_id", pack.id},
                                     {"pack_name", pack.name},
                                     {"preview_downloadfile", previewUrl},
                                     {"image_downloadfile", image},
                                     {"filesize", std::to_string(size)},
                                     {"tags", pack.tags}});
        }
        packs_[pack.id] = pack.name;
        // Built by hand instead of through addRecord(), so packs stay out of catalogue_ and get
        // neither a catalogue list nor filter words.
        json detail = {{"productid", pack.id},
                       {"productname", pack.name},
                       {"producttype", "Pack"},
                       {"model", pack.models},
                       {"available_area", "ALL"},
                       {"unavailable_area", nullptr},
                       {"keywords", lower(pack.name)},
                       {"created", kCreated},
                       {"updated", kUpdated},
                       {"preview_downloadfile", previewUrl},
                       {"image_downloadfile", image},
                       {"filesize", std::to_string(size)}};
        writeJson(std::string("getinfo/") + pack.id + ".json",
                  {{"results", json::array({detail})}, {"pack_items", std::move(items)}});
    }

    // The vocabularies of each kind's filters, in the order the records first use them.
    void keywords() {
        struct Vocabulary {
            const char* kind;
            std::vector<std::pair<const char*, const char*>> keys;  // vocabulary key, record key
        };
        // The record keys must exist in every record of the kind and hold strings, since they are
        // read with at() and split as text. Tempo, a number, could not be listed here.
        const Vocabulary vocabularies[] = {
            {"style", {{"country", "country"}, {"tag", "tags"}, {"beat", "beat"}, {"category", "style_category"}}},
            {"voice",
             {{"country", "country"}, {"category", "voice_category"}, {"subcategory", "voice_subcategory"},
              {"type", "voice_prefix"}}},
            {"multipad",
             {{"country", "country"}, {"beat", "beat"}, {"category", "multipad_category"}, {"type", "multipad_type"}}},
            {"song", {{"country", "country"}}},
        };
        for (const auto& vocabulary : vocabularies) {
            json answer = json::object();
            for (const auto& [key, recordKey] : vocabulary.keys) {
                std::vector<std::string> words;
                for (const auto& record : catalogue_[vocabulary.kind]) {
                    // A field with several values counts as separate words: "chill|bossa" gives
                    // chill and bossa. An empty field gives none.
                    for (const auto& word : split(record.at(recordKey))) {
                        // The list is searched instead of using a set, which would sort the words.
                        // The beats of the styles come out as 4/4, 3/4, 2/4.
                        if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
                    }
                }
                answer[key] = words;
            }
            writeJson(std::string("listtags/") + vocabulary.kind + ".json", answer);
        }
    }

    void articles() {
        static const char* const kLanguages[] = {"en", "de", "fr", "es", "pt", "zh", "vi", "id", "ja"};
        json titles = json::array();
        for (const auto& article : kArticles) {
            // Used in the file names and in the date below, where article 1 gets
            // "2025-01-08T09:00:00Z".
            const std::string seq = std::to_string(article.seq);
            json title = {{"seq", article.seq}, {"model", article.model}, {"type", article.type}};
            json detail = {{"seq", article.seq},
                           {"start_date", "2025-0" + seq + "-08T09:00:00Z"},
                           {"image_downloadfile", picture("article" + seq, 200 + article.seq * 40)},
                           {"model", article.model}};
            std::string packNames;
            // "P1|P2" becomes "Latin Pack|Jazz Club Pack", with names and ids in the same order.
            // An id that pack() has not seen throws.
            for (const auto& id : split(article.packs)) packNames += (packNames.empty() ? "" : "|") + packs_.at(id);
            // Without packs both fields are null, not empty strings.
            detail["pack"] = packNames.empty() ? json(nullptr) : json(packNames);
            detail["pack_id"] = packNames.empty() ? json(nullptr) : json(article.packs);
            writePage("article" + seq, article.title, article.body);
            // Every language has its keys in both records, but only English has text; the rest are
            // null.
            for (const char* language : kLanguages) {
                const bool english = std::string(language) == "en";
                title[std::string("title_") + language] = english ? json(article.title) : json(nullptr);
                detail[std::string("title_") + language] = english ? json(article.title) : json(nullptr);
                detail[std::string("body_") + language] = english ? json(article.body) : json(nullptr);
                detail[std::string("url_") + language] =
                    english ? json("{origin}/media/article" + seq + ".html") : json(nullptr);
            }
            // Moved only now, as the language loop still adds titles to it.
            titles.push_back(std::move(title));
            writeJson("notification/" + seq + ".json", {{"results", json::array({detail})}});
        }
        writeJson("notification/titlelist.json", {{"results", std::move(titles)}});
    }

    fs::path folder_;
    // Filled by addRecord() in table order, which is the order of the lists and of the filter
    // words.
    std::map<std::string, json> catalogue_;   // kind: its records
    std::map<std::string, json> details_;     // product id: its detail record
    std::map<std::string, json> packInfo_;    // product id: the packs that hold it
    // Filled by pack() and read by articles().
    std::map<std::string, std::string> packs_;  // pack id: its name
};

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage returns 2 before the folder is touched; a failure during the work returns 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-content-catalogue <folder> <embedding model>\n");
        return 2;
    }
    try {
        const fs::path folder = argv[1];
        // Deletes everything in the given folder without asking, so it must be one kept for the
        // catalogue. The model file must lie outside it, because it is read only after this point.
        fs::remove_all(folder);
        fs::create_directories(folder);
        Catalogue catalogue(folder);
        catalogue.write();
        // The same path is used to copy the model and to load it. An error here leaves the files
        // of write() in place, and the exit code tells that the catalogue is incomplete.
        catalogue.databases(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-content-catalogue: %s\n", error.what());
        return 1;
    }
    return 0;
}
