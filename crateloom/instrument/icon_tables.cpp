/*
 * Builds the tables that lead from an icon key to a bitmap path for the common and the Maristel5
 * list, and the ordered icon lists drawn from them. Key sequences are written as single keys and
 * ranges, which keys() expands. The common table joins keys to files, the Maristel5 table is
 * derived from it, and orderFrom() reduces a key sequence to the keys that a table holds. Tables
 * and lists are function-local statics, built on first use, so they can call one another in
 * whatever order they are needed.
 */
#include "crateloom/instrument/icon_tables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <set>
#include <utility>

namespace Instrument::ModelSpec::Icons {

namespace {

// Constant-initialised data only at namespace scope, so that no use at load time can see it unbuilt.
constexpr std::string_view commonFolder = "instruments/zrd-qt51/icons/";
constexpr std::string_view maristel5Folder = "instruments/maristel5/icons/";

// A key range such as "S001".."S999": the prefix and the numbers, written with `digits` digits.
struct Range {
    const char* prefix;
    int first;
    // Inclusive: the range ends with this number, and a last below first gives no keys.
    int last;
    // A minimum width, filled with leading zeros; a longer number is written in full.
    int digits;
};

// A piece of a key sequence: either one key or a range.
struct KeyPiece {
    // Both constructors are implicit, so that bare literals and ranges can be mixed in one braced
    // list. The pointer is stored without a copy, so the text has to outlive the piece; literals
    // do.
    constexpr KeyPiece(const char* key) : key(key) {}
    constexpr KeyPiece(Range range) : range(range) {}
    // Stays null for a range, which is how keys() tells the two kinds apart.
    const char* key = nullptr;
    Range range{};
};

// Prefix "S", number 7 and 3 digits give "S007". The buffer holds up to seven characters and the
// closing null; snprintf would cut off anything longer.
std::string numberedKey(const char* prefix, int number, int digits)
{
    char text[8];
    std::snprintf(text, sizeof text, "%0*d", digits, number);
    return prefix + std::string(text);
}

// Expands the pieces in the order written and keeps duplicates. {"MID", two("P")} gives 101 keys:
// MID, then P00 to P99.
KeyList keys(std::initializer_list<KeyPiece> pieces)
{
    KeyList result;
    for (const KeyPiece& piece : pieces) {
        if (piece.key != nullptr) {
            result.emplace_back(piece.key);
            continue;
        }
        for (int number = piece.range.first; number <= piece.range.last; ++number) {
            result.push_back(numberedKey(piece.range.prefix, number, piece.range.digits));
        }
    }
    return result;
}

constexpr Range two(const char* prefix) { return {prefix, 0, 99, 2}; }
constexpr Range three(const char* prefix, int first, int last) { return {prefix, first, last, 3}; }

// Bitmaps known for keys of the common list. The list names 432 bitmaps over 1973 keys; only these
// are available, the other keys have no entry.
struct KnownBitmap {
    // One file can serve many keys, but each key stands in one entry only, so entries do not
    // compete for a key.
    KeyList keys;
    // Without a folder; commonTable() puts the common one in front.
    const char* file;
};

const std::vector<KnownBitmap>& commonKnownBitmaps()
{
    static const std::vector<KnownBitmap> known = [] {
        KeyList locks = keys({two("C")});
        // C05 has a bitmap of its own further down, so it leaves the lock group here, as E05
        // leaves the edit group. The search has to succeed, because erasing the end iterator is
        // undefined; two("C") guarantees it by covering C00 to C99.
        locks.erase(std::find(locks.begin(), locks.end(), "C05"));
        KeyList edits = keys({two("E")});
        edits.erase(std::find(edits.begin(), edits.end(), "E05"));
        KeyList notes = keys({"MID", two("P")});
        return std::vector<KnownBitmap>{
            {{"AIF", "WAV"}, "i41WaveAiff.bmp"},
            {{"TXT"}, "i37TextFile.bmp"},
            {{"STY", "ST2", "AUS", "SCP"}, "S_style.bmp"},
            {notes, "st053Note82L_1.bmp"},
            {{"PAD", "PD2"}, "taD08Mpad.bmp"},
            {{"PPI", "CPI", "JEP", "JP2", "CJE"}, "S_pack.bmp"},
            {locks, "Security_VGA_Lock.bmp"},
            {{"C05"}, "vgaC_OS_Org_FaRa.bmp"},
            {edits, "Security_VGA_Edit.bmp"},
            {{"E05"}, "vgaC_OS_Ed_FaRa.bmp"},
            {{"S001"}, "T228_GrandPiano.bmp"},
            {{"S914"}, "ST052S_.BMP"},
            {{"S958"}, "DummyIcon.bmp"},
            {{"PLL"}, "songlist.bmp"},
            {{"T602"}, "S_pack_security.bmp"},
        };
    }();
    return known;
}

// Maristel5 bitmaps known for keys whose Maristel5 picture differs from the common one.
constexpr std::pair<std::string_view, std::string_view> maristel5KnownOwnBitmaps[] = {
    {"S914", "ST052S_.bmp"},
    {"S958", "T268_EthnicKit.bmp"},
    {"PLL", "i38Playlistfile.bmp"},
};

// File-kind codes of the common list that the Maristel5 list lacks.
constexpr std::string_view notInMaristel5[] = {"CLB", "CLD", "KQD", "KQS", "SCP", "TSV"};
// The Maristel5 second set ends here.
constexpr int maristel5LastSecondSetKey = 463;

std::string upper(const std::string& text)
{
    return SPEC::s2xxx(text, [](int c) { return std::toupper(c); });
}

} // namespace

// Gives 1973 keys: 71 file-kind codes, 300 from the C, E and P ranges, S000 to S999 and T001 to
// T602. S000 comes after S999, so the order is not numeric, and commonFullOrder() takes it over.
const KeyList& commonKeysInWrittenOrder()
{
    static const KeyList list = keys({
        "AIF", "AUD", "BCS", "BMP", two("C"), "CWN", "CQV", "CVD", "CVN", "CWD", "DRM", two("E"),
        "EFF", "ESQ", "EVT", "HTM", "KAR", "LDR", "LQV", "MDA", "MFD", "MID", "MSU", "NLV", "ORG", two("P"),
        "PAD", "PCS", "PLL", "PLS", "POF", "PRS", "PST", "RGT", "XQR", "SFX", "SME", "SST", "SSU", "ST2",
        "STY", "SQV", "TVI", "TVD", "TVN", "TXT", "VCE", "WAV", "VZI", "UVI", "CV1", "VV1", "UVD", "UVN",
        "KBQ", "LSF", "XQ2", "FPS", "CV0", "VV0", "MP3", "JP2", "JEP", "CJE", "PD2", "AUS", "PPI", "CPI",
        "SCP", "TSV", "KQS", "KQD", "CLB", "CLD", three("S", 1, 999), "S000", three("T", 1, 602),
    });
    return list;
}

// Filters the common list and keeps its order: 1973 keys less 6 file kinds and less T464 to T602
// leave 1828.
const KeyList& maristel5Keys()
{
    static const KeyList list = [] {
        KeyList result;
        for (const std::string& key : commonKeysInWrittenOrder()) {
            // The length test has to come first. Codes such as TXT also begin with T, and
            // std::stoi would throw on "XT"; with three characters they never reach it.
            const bool beyondSecondSet = key.size() == 4 && key[0] == 'T' && std::stoi(key.substr(1)) > maristel5LastSecondSetKey;
            const bool fileKindNotThere = std::find(std::begin(notInMaristel5), std::end(notInMaristel5), key) != std::end(notInMaristel5);
            if (!fileKindNotThere && !beyondSecondSet) {
                result.push_back(key);
            }
        }
        return result;
    }();
    return list;
}

// Being listed here withholds the common bitmap from a key. A key without an entry in
// maristel5KnownOwnBitmaps, such as S373, therefore gets no picture instead of a differing one.
const KeyList& maristel5OwnPictureKeys()
{
    static const KeyList list = keys({
        "PLL", "S373", "S427", three("S", 745, 753), three("S", 771, 777), "S914", "S938", "S939", "S942", "S943",
        three("S", 956, 989), "T073", three("T", 134, 137), "T148", three("T", 150, 158), three("T", 160, 178),
        three("T", 279, 282), "T284", three("T", 288, 290), three("T", 292, 295), three("T", 297, 302), "T305",
        three("T", 308, 311), "T313", "T315", "T317", "T319", "T386", three("T", 406, 411),
    });
    return list;
}

namespace {
// Instrument pictures of the voice categories, at the head of both curated order lists.
const std::initializer_list<KeyPiece> voiceCategoryKeys = {
    "S001", "S017", "S010", "S006", "S348", "S033", "S011", "S015", "S014", "S042", "S068", "T414", "S038", "S056",
    "S054", "S130", "S287", "S150", "S209", "S332", "S286", "T236", "S069", "S073", "S077", "S151", "S168", "S169",
    "S123", "S145", "S263", "S268", "S261", "S281", "S179", "S182", "S180", "S194", "S190", "S198", "S232", "S231",
    "S230", "S243", "S239", "S249", "S233", "S245", "S247", "S240", "S256", "S250", "S259", "S080", "S081", "S085",
    "S110", "S115", "S083", "S124", "S118", "S082", "S347", "S346", "S356", "S358", "S171", "S361", "S349", "S362",
    "S374", "S442", "S438", "S448", "S379", "S357", "S172", "S260", "T086", "S403", "S257", "S322", "S382",
};
const std::initializer_list<KeyPiece> natureKeys = {
    "S850", "S684", "S714", "S702", "S645", "S706", "S533", "S711", "S716", "S717", "S718", "S719",
    "S707", "S712", "S852", "S851", "S704", "S853", "S687", "S686", "S694", "S688", "S691", "S693",
};
const std::initializer_list<KeyPiece> audioFileKeys = {"T014", "T146", "T013"};

// Joins the parts in the order given and drops no duplicates. Elements of an initializer_list are
// const, so the keys are copied.
KeyList concat(std::initializer_list<KeyList> parts)
{
    KeyList result;
    for (const KeyList& part : parts) {
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}
} // namespace

const KeyList& commonOrderKeys()
{
    static const KeyList list = concat({
        keys(voiceCategoryKeys),
        keys({three("T", 547, 561), "T588", "T589", three("T", 563, 566)}),
        keys({"T175", "T176", "T177", "T172", "T174"}),
        keys(natureKeys),
        keys(audioFileKeys),
        keys({"S766", "S801", "S828", "S822", "T016", "T073", "T591", "T590", "T562", "S825", "S812", "S837", "S910",
              "S913", "S859"}),
        keys({"T567", "T568", "T569"}),
        keys({three("T", 592, 601)}),
    });
    return list;
}

// Stays within the Maristel5 keys: the highest T key is T414, below the limit of 463.
const KeyList& maristel5OrderKeys()
{
    static const KeyList list = concat({
        keys(voiceCategoryKeys),
        keys({"T162", "T160", "T161", "T152", "T155", "T157", "T153", "T148", "T154", "T151", "T164", "T158", "T406",
              "T163", "T150", "T156", "T407"}),
        keys({"T175", "T176", "T177", "T178", "T172", "T173", "T174"}),
        // Country pictures, in alphabetical order of the country's English name.
        keys({"S753", "S752", "T408", "T410", "T165", "S750", "S748", "T166", "T409", "S942", "S749",
              "S746", "T171", "T167", "T168", "S943", "S751", "T169", "T411", "T170", "S747", "S745"}),
        keys(natureKeys),
        keys(audioFileKeys),
        keys({"S766", "S801", "S828", "S822", "T016", "T073", "S859", "S825", "S812", "S837", "S910", "S835", "S913"}),
    });
    return list;
}

const IconTable& commonTable()
{
    static const IconTable table = [] {
        IconTable result;
        for (const KnownBitmap& bitmap : commonKnownBitmaps()) {
            for (const std::string& key : bitmap.keys) {
                // S001 becomes "instruments/zrd-qt51/icons/T228_GrandPiano.bmp". maristel5Table()
                // relies on each path starting with this folder.
                result.emplace(key, std::string(commonFolder) + bitmap.file);
            }
        }
        return result;
    }();
    return table;
}

const IconTable& maristel5Table()
{
    // A Maristel5 key shows the same bitmap file as the common list, from the Maristel5 folder,
    // unless the Maristel5 keyboard has its own picture for it.
    static const IconTable table = [] {
        const KeyList& own = maristel5OwnPictureKeys();
        // A set, because the loop below asks it once for each of the 1828 keys.
        const std::set<std::string> ownKeys(own.begin(), own.end());
        IconTable result;
        for (const std::string& key : maristel5Keys()) {
            if (ownKeys.count(key) != 0) {
                continue;
            }
            const auto common = commonTable().find(key);
            if (common != commonTable().end()) {
                // Cuts off the common folder by its length and puts the Maristel5 one in front, so
                // the bare file name is kept.
                result.emplace(key, std::string(maristel5Folder) + common->second.substr(commonFolder.size()));
            }
        }
        // The loop above skipped these keys because maristel5OwnPictureKeys() lists them, so their
        // places are still free. A key added here has to be added there too.
        for (const auto& [key, file] : maristel5KnownOwnBitmaps) {
            result.emplace(std::string(key), std::string(maristel5Folder) + std::string(file));
        }
        return result;
    }();
    return table;
}

// The sequence comes from the keys and the content from the table; a key without an entry is
// dropped silently. From commonOrderKeys() only S001 remains.
IconOrder orderFrom(const KeyList& keys, const IconTable& table)
{
    IconOrder order;
    order.reserve(keys.size());
    for (const std::string& key : keys) {
        const auto found = table.find(key);
        if (found != table.end()) {
            order.emplace_back(found->first, found->second);
        }
    }
    return order;
}

const IconOrder& commonOrder()
{
    static const IconOrder order = orderFrom(commonOrderKeys(), commonTable());
    return order;
}

const IconOrder& commonFullOrder()
{
    static const IconOrder order = orderFrom(commonKeysInWrittenOrder(), commonTable());
    return order;
}

const IconOrder& maristel5Order()
{
    static const IconOrder order = orderFrom(maristel5OrderKeys(), maristel5Table());
    return order;
}

// Tries the icon id first and the extension second, and returns an empty string when neither has
// an entry. An unknown id with the extension STY thus still gets the style bitmap. Keys hold no
// dot, so ".STY" would not match.
std::string lookUp(const IconTable& table, const std::string& iconId, const std::string& extension)
{
    if (table.empty()) {
        return {};
    }
    for (const std::string* key : {&iconId, &extension}) {
        // The keys are stored in upper case, so the text is converted before the search.
        const auto found = table.find(upper(*key));
        if (found != table.end()) {
            return found->second;
        }
    }
    return {};
}

} // namespace Instrument::ModelSpec::Icons
