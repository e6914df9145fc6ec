/*
 * Keeps the table of installed waves and its totals, and carries both to and from an XML document.
 * Saving writes version 1.4 with all numbers as 32-bit hexadecimal. Loading is one pass over the
 * start elements: fields gather in a working entry that begins with "not set" marks, and the entry
 * moves into the table once no required field bears its mark. The document's version decides which
 * fields are required and how the totals are laid out, so it has to be known before the entries
 * come.
 */
#include "crateloom/rom/wave_rom_cache.h"

#include <charconv>
#include <stdexcept>

#include <tl/expected.hpp>

#include "crateloom/vsf/lib.h"

namespace VSF {

namespace {

constexpr std::uint32_t CACHE_CODE = 0x2F000;
constexpr std::uint64_t UNSET = 0xFFFFFFFF;
// Differs from UNSET because 0xFFFFFFFF is a real preloadindex: entries from a 1.0 document get it
// and are saved as ffffffff. With one shared mark, the next load would take that field as missing.
constexpr std::uint64_t UNSET_LATE = 0xEFFFFFFF; // fields that version 1.1 added

std::string Hex32(std::uint64_t value)
{
    // Only the low 32 bits are written, in lower case without prefix or padding, so 255 becomes
    // "ff". That is 8 digits at most, and the buffer always suffices.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(value), 16);
    return std::string(buffer, result.ptr);
}

WaveFileCache EmptyEntry()
{
    // Each required field holds the mark that the completeness test in load compares against.
    return WaveFileCache("", "", WAVE_DATA_FORMAT_NOT_SET, UNSET, UNSET, UNSET, UNSET_LATE, UNSET_LATE);
}

std::string Key(const WaveFileCache& entry)
{
    // Pack "p" and wave "w" give "p/w"; without a pack the wave key stands alone. This keeps equal
    // wave keys of different packs apart.
    return entry.packkey.empty() ? entry.wavekey : entry.packkey + "/" + entry.wavekey;
}

// The largest version value (major x 100 + minor x 10) a document may state.
constexpr std::int64_t LARGEST_VERSION = 0x7FFFFFFF;

enum class VERSION_ERROR { INVALID, OUT_OF_RANGE };

// "1.4" as 140: number "." number, a further component ignored.
tl::expected<int, VERSION_ERROR> ParseVersion(const std::string& text)
{
    const std::vector<std::string> parts = LIB::SplitString(text, ".");
    if (parts.size() < 2) {
        return tl::unexpected(VERSION_ERROR::INVALID);
    }
    std::int64_t numbers[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string& part = parts[static_cast<std::size_t>(i)];
        const auto result = std::from_chars(part.data(), part.data() + part.size(), numbers[i]);
        // A number too wide for 64 bits leaves the value unwritten: the error alone tells.
        if (result.ec == std::errc::result_out_of_range) {
            return tl::unexpected(VERSION_ERROR::OUT_OF_RANGE);
        }
        // The whole part must be digits: from_chars stops at the first other character, so "4b"
        // fails on the end pointer. It also accepts a minus sign, hence the test for negative
        // numbers.
        if (part.empty() || result.ec != std::errc() || result.ptr != part.data() + part.size() ||
            numbers[i] < 0) {
            return tl::unexpected(VERSION_ERROR::INVALID);
        }
        if (numbers[i] > LARGEST_VERSION) {
            return tl::unexpected(VERSION_ERROR::OUT_OF_RANGE);
        }
    }
    // Both numbers are at most 0x7FFFFFFF by now, so the 64-bit sum cannot overflow; only the cast
    // to int needs the check below.
    const std::int64_t version = numbers[0] * 100 + numbers[1] * 10;
    if (version > LARGEST_VERSION) {
        return tl::unexpected(VERSION_ERROR::OUT_OF_RANGE);
    }
    return static_cast<int>(version);
}

} // namespace

bool WaveRomCache::add(const std::string& key, const WaveFileCache& entry)
{
    // An entry already under the key is kept and the result is false. To replace one, remove it
    // first.
    return entries_.emplace(key, entry).second;
}

bool WaveRomCache::remove(const std::string& key)
{
    // The totals are not reduced; the caller has to set them.
    return entries_.erase(key) > 0;
}

const WaveFileCache* WaveRomCache::getFileCache(const std::string& key) const
{
    const auto found = entries_.find(key);
    // The pointer is valid until that entry is removed or the table is cleared, which load also
    // does.
    return found == entries_.end() ? nullptr : &found->second;
}

void WaveRomCache::clear()
{
    entries_.clear();
    total_ = {};
}

bool WaveRomCache::save(XML_STREAM_WRITER& writer) const
{
    writer.WriteStartDocument(getXmlVersion());
    writer.WriteStartElement("waves");
    writer.WriteAttribute("version", LATEST_VERSION);
    for (const auto& [key, entry] : entries_) {
        writer.WriteStartElement("file");
        writer.WriteTextElement("wavekey", entry.wavekey);
        // Has to come before the numbers: load takes an entry as soon as its required fields are
        // there, and packkey is not one of them. The map key itself is not written, as load
        // rebuilds it from these two texts.
        writer.WriteTextElement("packkey", entry.packkey);
        writer.WriteTextElement("wavetype", Hex32(static_cast<std::uint32_t>(entry.wavetype)));
        writer.WriteTextElement("startaddress", Hex32(entry.startaddress));
        writer.WriteTextElement("frameaddress", Hex32(entry.frameaddress));
        writer.WriteTextElement("wavesize", Hex32(entry.wavesize));
        writer.WriteTextElement("loopstartdata", Hex32(entry.loopstartdata));
        writer.WriteTextElement("preloadindex", Hex32(entry.preloadindex));
        writer.WriteEndElement();
    }
    // Both children are written even when zero, because from version 1.2 on load takes the totals
    // only as a pair.
    writer.WriteStartElement("totalwavesize");
    writer.WriteTextElement("download", Hex32(total_.download));
    writer.WriteTextElement("stream", Hex32(total_.stream));
    writer.WriteEndElement();
    writer.WriteEndElement();
    writer.WriteEndDocument();
    return true;
}

bool WaveRomCache::load(XML_STREAM_READER& reader)
{
    // The totals are left alone here, so a document that states none keeps the earlier ones. Use
    // clear to reset both.
    entries_.clear();
    loadError_.clear();
    // The version of the first "waves" element; a document without one counts as 1.0.
    int version = 100;
    bool seenWaves = false;
    WaveFileCache current = EmptyEntry();
    WAVEROM_OFFSET_SET pending;
    bool haveDownload = false;
    bool haveStream = false;
    bool result = false;

    // Reported, and kept with the reader's own reason when it has one.
    auto failWith = [this, &reader](const std::string& message) {
        // Returns false in every case, so a caller can report and fail in one statement.
        LIB::Report(VMSG_LEVEL(3), CACHE_CODE, message);
        const std::string why = reader.ErrorString();
        loadError_ = why.empty() ? message : message + " (" + why + ")";
        return false;
    };

    // Reads the element's text as hexadecimal of width T; false (reported) when it cannot.
    auto readHex = [&reader, &failWith]<class T>(const std::string& name, T& out) {
        try {
            out = LIB::HexStringToIntValue<T>(reader.ReadElementText());
            return true;
        } catch (const std::out_of_range&) {
            return failWith(name + ": Out of range.");
        } catch (const std::invalid_argument&) {
            return failWith(name + ": Invalid value.");
        }
    };

    // Entry fields are written back as 32-bit numbers, so a wider value is out of range here:
    // what is read must read back the same after a save.
    auto readField = [&readHex](const std::string& name, std::uint64_t& out) {
        std::uint32_t value = 0;
        const bool ok = readHex.operator()<std::uint32_t>(name, value);
        out = value;
        return ok;
    };

    while (!reader.AtEnd()) {
        reader.ReadNext();
        // Only names count, not nesting: a known element is read wherever it stands.
        if (reader.TokenType() != XML_STREAM_READER::START_ELEMENT) {
            continue;
        }
        const std::string name = reader.Name();
        bool ok = true;
        if (name == "waves" && !seenWaves) {
            seenWaves = true;
            const std::string text = reader.AttributeValue("version");
            if (!text.empty()) {
                const auto parsed = ParseVersion(text);
                if (!parsed) {
                    failWith(parsed.error() == VERSION_ERROR::OUT_OF_RANGE ? "version: Out of range."
                                                                           : "version: Invalid value.");
                    // Drops entries that stood before the "waves" element, so a bad version leaves
                    // the table empty.
                    entries_.clear();
                    return false;
                }
                version = *parsed;
            }
        } else if (name == "file") {
            // A new "file" discards whatever an incomplete one before it had gathered.
            current = EmptyEntry();
        } else if (name == "wavekey") {
            current.wavekey = reader.ReadElementText();
        } else if (name == "packkey") {
            current.packkey = reader.ReadElementText();
        } else if (name == "wavetype") {
            std::uint32_t type = 0;
            ok = readHex.operator()<std::uint32_t>(name, type);
            // The value 12, "c" in the document, equals WAVE_DATA_FORMAT_NOT_SET, so the entry
            // counts as having no type.
            current.wavetype = static_cast<std::int32_t>(type);
        } else if (name == "startaddress") {
            ok = readField(name, current.startaddress);
        } else if (name == "frameaddress") {
            ok = readField(name, current.frameaddress);
        } else if (name == "wavesize") {
            ok = readField(name, current.wavesize);
        } else if (name == "loopstartdata") {
            ok = readField(name, current.loopstartdata);
        } else if (name == "preloadindex") {
            ok = readField(name, current.preloadindex);
        } else if (name == "chipNumber") {
            // The number is dropped after reading, but one that cannot be read still ends the
            // load.
            std::uint8_t chip = 0;
            ok = readHex.operator()<std::uint8_t>(name, chip);
        } else if (name == "totalwavesize") {
            // Before version 1.2 this element holds the download total itself, and no stream total
            // is needed. Later it only encloses "download" and "stream", so the pair starts
            // afresh.
            if (version < 120) {
                std::uint32_t total = 0;
                ok = readHex.operator()<std::uint32_t>(name, total);
                pending.download = total;
                haveDownload = ok;
            } else {
                pending = {};
                haveDownload = haveStream = false;
            }
        } else if (name == "download") {
            std::uint32_t total = 0;
            ok = readHex.operator()<std::uint32_t>(name, total);
            pending.download = total;
            haveDownload = ok;
        } else if (name == "stream") {
            std::uint32_t total = 0;
            ok = readHex.operator()<std::uint32_t>(name, total);
            pending.stream = total;
            haveStream = ok;
        }
        if (!ok) {
            // Leaves before the totals are taken over, so a bad "stream" after a good "download"
            // does not change total_.
            return false;
        }

        // Every version needs a wave type: the document written back is 1.4, which would drop
        // an entry without one, so such an entry is not taken in the first place.
        bool complete = !current.wavekey.empty() && current.wavetype != WAVE_DATA_FORMAT_NOT_SET &&
                        current.startaddress != UNSET && current.frameaddress != UNSET && current.wavesize != UNSET;
        if (complete && version >= 110) {
            complete = current.loopstartdata != UNSET_LATE && current.preloadindex != UNSET_LATE;
        } else if (complete) {
            // Version 1.0 has neither field. UNSET is not below 0xFFFF, so the entry does not pass
            // for a stream wave.
            current.loopstartdata = 0;
            current.preloadindex = UNSET;
        }
        if (complete) {
            // A repeated key keeps the first entry, as add does not overwrite. The reset after it
            // stops the same entry from being added again at the next element.
            add(Key(current), current);
            current = EmptyEntry();
            result = true;
        }
        if (haveDownload && (version < 120 || haveStream)) {
            total_ = pending;
            result = true;
        }
    }
    // Reached without a field error but with nothing taken, as with an empty "waves" element. This
    // reason is stored, not reported.
    if (!result) {
        const std::string why = reader.ErrorString();
        loadError_ = why.empty() ? "no wave entry and no totals" : why;
    }
    return result;
}

} // namespace VSF
