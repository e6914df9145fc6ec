// The pack install file: what the writer produces reads back whole, and every damaged or unsafe
// file is refused with the place of the fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "crateloom/install/pack_file.h"

namespace Application::PackFile {
namespace {

// Most tests here start from this one small file, which write turns into bytes and PackFile::read
// or a StreamReader takes back. Damage cases alter those bytes, or write a changed sample, and
// expect both readers to refuse the result. Layout tests take the same data as records through
// layOut and must arrive at the bytes write gives. Tests call sample() again wherever they need
// the expected value, so it must build equal contents each time. Its two voices fill the 8-byte
// voice image exactly, bytes 0 to 2 and 3 to 7, while "Brass" covers a pack with no voices.
PackInstallFile sample() {
    PackInstallFile file;
    file.modelName = "ZRD-QT52";
    file.voiceRoot = "/VOICE/Expansion";
    file.voiceRom = {1, 2, 3, 4, 5, 6, 7, 8};
    file.downloadBase = 0x1000;
    file.streamBase = 0x20000;
    file.waveRom = {9, 9, 9};
    file.waveCache = "<waves/>";
    file.sideFiles = {{kXpidFileName, 12, 0xDEADBEEF}, {kWaveOffsetFileName, 20, 0x01020304}};
    file.packs = {{"Strings", {{"Violin", 0, 3}, {"Cello", 3, 5}}}, {"Brass", {}}};
    return file;
}

TEST(PackFileTest, WrittenFileReadsBackWhole) {
    const auto bytes = write(sample());
    // The qualifier is needed: inside its own initialiser, a plain read would name the variable
    // being declared, not the function.
    const auto read = PackFile::read(bytes);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, sample());
}

TEST(PackFileTest, LayoutStartsWithBigEndianFileAndHeaderChunks) {
    const auto bytes = write(sample());
    // An assertion that stops the test, since the checks below index as far as byte 17.
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PPI ");
    const uint32_t size = uint32_t(bytes[4]) << 24 | uint32_t(bytes[5]) << 16 | uint32_t(bytes[6]) << 8 | bytes[7];
    // The size field leaves out the identifier and itself, 8 bytes together.
    EXPECT_EQ(size, bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "HEAD");
    // Format version 1 right after the header chunk's size.
    EXPECT_EQ(bytes[16], 0);
    EXPECT_EQ(bytes[17], 1);
}

TEST(PackFileTest, EmptyInstallHasNoPacks) {
    PackInstallFile empty;
    empty.voiceRoot = "/VOICE/Expansion";
    const auto read = PackFile::read(write(empty));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->packs.empty());
    EXPECT_TRUE(read->voiceRom.empty());
}

// Feeds the file to a stream reader in pieces of `piece` bytes; the records, or the error, and
// the images as they were handed on.
struct Streamed {
    // Holds the error when the file is refused; the images then keep whatever was handed on before
    // that.
    tl::expected<PackRecords, Error> records;
    Bytes voiceRom;
    Bytes waveRom;
};

// The piece size must not be zero, or the loop would never advance. An empty file feeds nothing,
// so its refusal has to come from finish.
Streamed stream(const Bytes& bytes, size_t piece) {
    Bytes voiceRom;
    Bytes waveRom;
    StreamReader reader([&](Image image, std::span<const uint8_t> part) {
        Bytes& into = image == Image::Voice ? voiceRom : waveRom;
        into.insert(into.end(), part.begin(), part.end());
        return true;
    });
    for (size_t at = 0; at < bytes.size(); at += piece) {
        // The last piece is cut to what remains. A refused piece ends the feeding, and finish is
        // still called to fetch the result.
        if (!reader.feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)))) break;
    }
    auto records = reader.finish();
    // The callback writes into these two vectors by reference, so they are moved out only once the
    // reader has finished.
    return {std::move(records), std::move(voiceRom), std::move(waveRom)};
}

class PackFileStreamTest : public ::testing::TestWithParam<size_t> {};

TEST_P(PackFileStreamTest, ReadsTheSameWhateverThePiecesItComesIn) {
    const Streamed read = stream(write(sample()), GetParam());

    ASSERT_TRUE(read.records) << read.records.error().message;
    EXPECT_EQ(*read.records, recordsOf(sample()));
    EXPECT_EQ(read.voiceRom, sample().voiceRom);
    EXPECT_EQ(read.waveRom, sample().waveRom);
}

// One byte at a time splits every number and name; 8 ends the first piece right after the file
// header, and 17 ends it between the two version bytes.
INSTANTIATE_TEST_SUITE_P(Pieces, PackFileStreamTest, ::testing::Values(1, 3, 8, 17, 4096));

// A piece is either ready bytes or a mark saying which image belongs there. Filling the marks in
// order must give the very bytes of write, with the voice image ahead of the wave image.
TEST(PackFileTest, LayOutLeavesThePlacesOfTheImagesToTheWriter) {
    const auto pieces = layOut(recordsOf(sample()));
    ASSERT_TRUE(pieces);
    Bytes joined;
    std::vector<Image> images;
    for (const Piece& piece : *pieces) {
        if (const Bytes* bytes = std::get_if<Bytes>(&piece)) {
            joined.insert(joined.end(), bytes->begin(), bytes->end());
        } else {
            images.push_back(std::get<Image>(piece));
            const Bytes& image = images.back() == Image::Voice ? sample().voiceRom : sample().waveRom;
            joined.insert(joined.end(), image.begin(), image.end());
        }
    }
    EXPECT_EQ(images, (std::vector<Image>{Image::Voice, Image::Wave}));
    EXPECT_EQ(joined, write(sample()));
}

TEST(PackFileTest, AFileOverWhatItsSizesCanSayIsNotLaidOut) {
    PackRecords records = recordsOf(sample());
    // Only the stated size changes, so no such image has to exist. 5 GiB is 5368709120, above the
    // 4294967295 a 32-bit size can hold; the cast keeps the shift itself from overflowing an int.
    records.waveRomSize = uint64_t(5) << 30;
    EXPECT_FALSE(layOut(records));
    // Fresh records, so that the wave cache alone causes the second refusal.
    records = recordsOf(sample());
    records.waveCache = std::string(kMaxHeldChunk + 1, 'x');
    EXPECT_FALSE(layOut(records));
}

TEST(PackFileTest, SideFileFormatsAreCountedLists) {
    const Bytes xpid = writeXpid({{"A", {}}, {"BC", {}}});
    // A 32-bit count, then for each pack its number counted from 1, a 16-bit name length and the
    // name.
    EXPECT_EQ(xpid, (Bytes{0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 'A', 0, 0, 0, 2, 0, 2, 'B', 'C'}));
    const Bytes offsets = writeWaveOffsets({{0x10, 0x20}});
    EXPECT_EQ(offsets.size(), 4u + 16u);
    // After the 4-byte count come two 64-bit big-endian numbers, in bytes 4 to 11 and 12 to 19, so
    // small values show in the last byte of each.
    EXPECT_EQ(offsets[11], 0x10);
    EXPECT_EQ(offsets[19], 0x20);
}

// The side files in their empty, smallest and full forms read back as written; cut short by a
// byte, or with one more, they are refused.
struct SideFileCase {
    const char* name;
    std::vector<Pack> packs;
    std::vector<WaveSpan> spans;
};

class SideFileRoundTripTest : public ::testing::TestWithParam<SideFileCase> {};

TEST_P(SideFileRoundTripTest, ReadsBackWhatItsWriterWrote) {
    const SideFileCase& c = GetParam();
    std::vector<std::string> names;
    // Only pack names are expected back, since the voices are not part of this side file.
    for (const Pack& pack : c.packs) names.push_back(pack.name);
    const Bytes xpid = writeXpid(c.packs);
    const Bytes offsets = writeWaveOffsets(c.spans);
    EXPECT_EQ(readXpid(xpid), names);
    EXPECT_EQ(readWaveOffsets(offsets), c.spans);
    auto longer = [](Bytes file) {
        file.push_back(0);
        return file;
    };
    // Even an empty list has its 4-byte count, so there is always a last byte to drop.
    auto shorter = [](const Bytes& file) { return Bytes(file.begin(), file.end() - 1); };
    EXPECT_FALSE(readXpid(longer(xpid)));
    EXPECT_FALSE(readXpid(shorter(xpid)));
    EXPECT_FALSE(readWaveOffsets(longer(offsets)));
    EXPECT_FALSE(readWaveOffsets(shorter(offsets)));
}

// The full form goes to the edges: a name of 255 characters, a number beyond 32 bits, and a span
// whose two numbers add up to the largest 64-bit value without wrapping.
INSTANTIATE_TEST_SUITE_P(
    Forms, SideFileRoundTripTest,
    ::testing::Values(SideFileCase{"Empty", {}, {}},
                      SideFileCase{"Smallest", {{"A", {}}}, {{0, 0}}},
                      SideFileCase{"Full",
                                   {{"Strings", {{"Violin", 0, 3}}}, {std::string(255, 'x'), {}}, {"INCLUDED_VOICES", {}}},
                                   {{0, 0x2000}, {0x2000, uint64_t(1) << 40}, {~uint64_t(0) - 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackFileTest, XpidNumbersOutOfOrderAreRefused) {
    // A single entry numbered 2 is refused because numbering starts at 1.
    EXPECT_FALSE(readXpid(Bytes{0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 'A'}));
    EXPECT_TRUE(readXpid(Bytes{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 'A'}));
}

// A damage done to a good file, and what the reader must say.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
};

void setU32(Bytes& bytes, size_t at, uint32_t value) {
    // Overwrites four bytes in place, highest first, so the file keeps its length.
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// The offset of the first chunk with this identifier.
size_t chunkAt(const Bytes& bytes, const char* id) {
    // Skips the file's own identifier and size. The result points at the chunk's identifier: its
    // size is at +4, its content at +8.
    size_t offset = 8;
    while (offset + 8 <= bytes.size()) {
        if (std::equal(id, id + 4, bytes.begin() + offset)) return offset;
        const uint32_t size = uint32_t(bytes[offset + 4]) << 24 | uint32_t(bytes[offset + 5]) << 16 |
                              uint32_t(bytes[offset + 6]) << 8 | bytes[offset + 7];
        // Chunk sizes count content only, and the next chunk follows without padding.
        offset += 8 + size;
    }
    return bytes.size();
}

class PackFileDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PackFileDamageTest, IsRefused) {
    Bytes bytes = write(sample());
    GetParam().damage(bytes);
    const auto read = PackFile::read(bytes);
    ASSERT_FALSE(read);
    EXPECT_FALSE(read.error().message.empty());
    // Equality is allowed because a fault may lie at the very end; for the empty file, 0 is the
    // only offset that passes.
    EXPECT_LE(read.error().offset, bytes.size());
    // Taken in pieces as they come, it is refused alike.
    EXPECT_FALSE(stream(bytes, 5).records);
}

// The voice image stays at 8 bytes, so a voice of 5 bytes from offset 6 would end at 11, outside
// it.
PackInstallFile withPack(Pack pack) {
    PackInstallFile file = sample();
    file.packs = {std::move(pack)};
    return file;
}

// FileSizeTooLarge stores the whole length, 8 more than the field should hold. ChunkSizePastEnd
// picks a size that wraps to a small number if added to the chunk's position in 32 bits.
// ChunksOutOfOrder changes only the identifier, leaving size and content as they were.
INSTANTIATE_TEST_SUITE_P(
    Damage, PackFileDamageTest,
    ::testing::Values(
        DamageCase{"Empty", [](Bytes& b) { b.clear(); }},
        DamageCase{"WrongMagic", [](Bytes& b) { b[0] = 'X'; }},
        DamageCase{"Truncated", [](Bytes& b) { b.erase(b.end() - 3, b.end()); }},
        DamageCase{"TrailingBytes", [](Bytes& b) { b.push_back(0); }},
        DamageCase{"FileSizeTooLarge", [](Bytes& b) { setU32(b, 4, uint32_t(b.size())); }},
        DamageCase{"ChunkSizePastEnd", [](Bytes& b) { setU32(b, chunkAt(b, "VROM") + 4, 0xFFFFFFF0u); }},
        DamageCase{"ChunksOutOfOrder", [](Bytes& b) { std::copy_n("WROM", 4, b.begin() + chunkAt(b, "VROM")); }},
        DamageCase{"UnknownVersion", [](Bytes& b) { b[17] = 2; }},
        DamageCase{"FewerPacksThanAnnounced",
                   [](Bytes& b) {
                       // Three packs announced where two follow: the count comes after the
                       // version and the two texts "ZRD-QT52" and "/VOICE/Expansion".
                       setU32(b, chunkAt(b, "HEAD") + 8 + 2 + (2 + 8) + (2 + 16), 3);
                   }},
        DamageCase{"MorePacksThanAnnounced",
                   [](Bytes& b) { setU32(b, chunkAt(b, "HEAD") + 8 + 2 + (2 + 8) + (2 + 16), 1); }},
        DamageCase{"ListCountPastChunk",
                   [](Bytes& b) { setU32(b, chunkAt(b, "SIDE") + 8, 0x7FFFFFFF); }},
        DamageCase{"VoiceOutsideVoiceRom",
                   [](Bytes& b) { b = write(withPack({"Strings", {{"Violin", 6, 5}}})); }},
        DamageCase{"PackNameLeavesTheFolder", [](Bytes& b) { b = write(withPack({"..", {}})); }},
        DamageCase{"PackNameWithSeparator", [](Bytes& b) { b = write(withPack({"a/b", {}})); }},
        DamageCase{"VoiceNameEmpty", [](Bytes& b) { b = write(withPack({"Strings", {{"", 0, 1}}})); }},
        DamageCase{"VoiceRootNotAFolderPath",
                   [](Bytes& b) {
                       PackInstallFile file = sample();
                       // The leading slash is missing.
                       file.voiceRoot = "VOICE";
                       b = write(file);
                   }}),
    [](const auto& info) { return info.param.name; });

TEST(PackFileTest, PlainNames) {
    EXPECT_TRUE(isPlainName("My Pack 2"));
    EXPECT_FALSE(isPlainName(""));
    EXPECT_FALSE(isPlainName("."));
    EXPECT_FALSE(isPlainName(".."));
    EXPECT_FALSE(isPlainName("a\\b"));
    // The explicit length keeps the zero byte; without it the string would end at "a", a different
    // name from the one under test.
    EXPECT_FALSE(isPlainName(std::string("a\0b", 3)));
    EXPECT_FALSE(isPlainName(std::string(256, 'x')));
}

}  // namespace
}  // namespace Application::PackFile
