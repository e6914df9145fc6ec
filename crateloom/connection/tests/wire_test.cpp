/*
 * Pins the wire format with literal bytes, so a change that keeps encoder and decoder in agreement
 * but alters the layout still fails. The checksum is compared with a slow reference, the 7-bit
 * packing and both framings with hand-worked messages, and damaged copies of valid input must be
 * refused. Fixtures are written as text and turned into bytes by hexToBytes, so a fault there
 * shows up in many of the tests. The last group feeds packets to one assembler per case and
 * compares the messages that come out and the drop count.
 */
#include <gtest/gtest.h>

#include "crateloom/connection/file_protocol.h"
#include "crateloom/connection/midi_port.h"
#include "crateloom/connection/wire.h"

namespace crateloom::connection {
namespace {

TEST(Crc32Test, MatchesTheStandardCheckValue) {
    const Bytes text = hexToBytes("'123456789'");
    EXPECT_EQ(crc32(text), 0xCBF43926u);
    // Continuing over two pieces gives the same value as one pass.
    EXPECT_EQ(crc32(std::span(text).subspan(4), crc32(std::span(text).first(4))), 0xCBF43926u);
}

// Bit by bit, as the polynomial defines it: the reference for the folded long runs.
uint32_t bitwiseCrc32(std::span<const uint8_t> bytes) {
    uint32_t crc = ~0u;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        // In reflected form the lowest bit leaves first, so the register shifts right and the
        // polynomial is XORed in when that bit was 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Lengths around the folding's 64- and 16-byte steps, and a split inside a run.
class Crc32LengthTest : public ::testing::TestWithParam<size_t> {};

TEST_P(Crc32LengthTest, LongRunsMatchTheBitwiseDefinition) {
    Bytes bytes(GetParam());
    uint32_t seed = 12345;
    // A fixed seed gives the same bytes on each run. Bits 16 to 23 are taken because the low bits
    // of such a generator repeat after very short periods.
    for (uint8_t& byte : bytes) byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    const uint32_t expected = bitwiseCrc32(bytes);
    EXPECT_EQ(crc32(bytes), expected);
    // A third makes the pieces take different paths: 200 splits into 66 and 134, both long enough
    // to fold, while 64 splits into 21 and 43, which both go to zlib although the whole is folded.
    const size_t split = bytes.size() / 3;
    EXPECT_EQ(crc32(std::span(bytes).subspan(split), crc32(std::span(bytes).first(split))), expected);
}

// 63 stays below the folding threshold, 79 folds 64 bytes and leaves 15, 80 adds one 16-byte step,
// and 128 needs a second 64-byte round.
INSTANTIATE_TEST_SUITE_P(Lengths, Crc32LengthTest, ::testing::Values(63, 64, 65, 79, 80, 127, 128, 200, 4099, 70000));

struct PackCase {
    // Becomes part of the test's name, so it must be unique within the list and hold only letters,
    // digits or underscores.
    const char* name;
    Bytes plain;
    Bytes packed;
};

class Pack7Test : public ::testing::TestWithParam<PackCase> {};

TEST_P(Pack7Test, PacksAndUnpacks) {
    const auto& c = GetParam();
    EXPECT_EQ(pack7(c.plain), c.packed);
    EXPECT_EQ(unpack7(c.packed), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Pack7Test,
    ::testing::Values(
        PackCase{"empty", {}, {}},
        PackCase{"lowBytes", hexToBytes("01 02 03"), hexToBytes("00 01 02 03")},
        PackCase{"highBitOfFirst", hexToBytes("80 7F"), hexToBytes("40 00 7F")},
        PackCase{"fullGroup", hexToBytes("FF 00 00 00 00 00 81"), hexToBytes("41 7F 00 00 00 00 00 01")},
        PackCase{"twoGroups", hexToBytes("00 00 00 00 00 00 00 F0"),
                 hexToBytes("00 00 00 00 00 00 00 00 40 70")}),
    [](const auto& info) { return info.param.name; });

TEST(Pack7Test, RefusesBytesWithTheHighBitAndLoneGroupHeads) {
    EXPECT_FALSE(unpack7(hexToBytes("00 80")));
    // Eight bytes form a full group; the ninth is a head with no data after it.
    EXPECT_FALSE(unpack7(hexToBytes("00 01 02 03 04 05 06 07 00")));
}

TEST(Pack7Test, CapacityFollowsTheGroupSize) {
    EXPECT_EQ(unpackedCapacity(8), 7u);
    EXPECT_EQ(unpackedCapacity(10), 8u);
    // 1016 is the message limit of 1024 less 8 bytes of framing: 127 groups of 8, each carrying 7
    // bytes, make 889.
    EXPECT_EQ(unpackedCapacity(1016), sysex::kMaxBody);
    // 889 bytes gain 127 heads and 8 bytes of framing, which lands exactly on 1024.
    Bytes largest(sysex::kMaxBody, 0xAA);
    EXPECT_EQ(sysex::encode({uint8_t(Op::SendData), 1, largest}).size(), sysex::kMaxMessage);
}

TEST(SysExFrameTest, EncodesTheDocumentedLayout) {
    // Sequence 0x0101 is 257, or 2 * 128 + 1. The bytes from the op to the end of the packed body
    // add up to 4E, and 80 - 4E gives the checksum 32.
    const Message request{uint8_t(Op::Delete), 0x0101, hexToBytes("00 01 'A' 01")};
    // op 08, sequence 0101 as 02 01, body packed, checksum making the 7-bit sum zero.
    EXPECT_EQ(sysex::encode(request), hexToBytes("F0 43 73 08 02 01 00 00 01 41 01 32 F7"));
    EXPECT_EQ(sysex::decode(sysex::encode(request)), request);
}

TEST(SysExFrameTest, RefusesDamagedMessages) {
    Bytes frame = sysex::encode({uint8_t(Op::DriveList), 7, hexToBytes("12 34")});
    ASSERT_TRUE(sysex::decode(frame));
    Bytes flipped = frame;
    // Index 7 is the first data byte after the packed group's head. Its high bit stays clear, so
    // the checksum is the only check that can catch the change.
    flipped[7] ^= 0x01;
    EXPECT_FALSE(sysex::decode(flipped)) << "checksum";
    Bytes otherMaker = frame;
    // The maker byte lies outside the checksum, so the sum still matches and the prefix comparison
    // has to refuse this one.
    otherMaker[1] = 0x41;
    EXPECT_FALSE(sysex::decode(otherMaker));
    EXPECT_FALSE(sysex::decode(std::span(frame).first(frame.size() - 1))) << "no end byte";
    EXPECT_FALSE(sysex::decode(hexToBytes("F0 43 73 F7")));
}

TEST(ZfpFrameTest, HeaderIsTwelveBigEndianBytes) {
    const Message reply{uint8_t(replyOp(Op::Install)), 0x01020304, hexToBytes("00 00 00 17")};
    EXPECT_EQ(zfp::encode(reply), hexToBytes("'ZF' 4A 01 01020304 00000004 00000017"));
    // The encoded frame is a temporary that lives until the end of this statement; the header
    // holds copies of its fields and may be used afterwards.
    const auto header = zfp::decodeHeader(std::span<const uint8_t, 12>(zfp::encode(reply).data(), 12));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->op, 0x4A);
    EXPECT_EQ(header->seq, 0x01020304u);
    EXPECT_EQ(header->bodyLength, 4u);
}

TEST(ZfpFrameTest, RefusesForeignAndOversizedHeaders) {
    const Bytes wrongMagic = hexToBytes("'ZG' 01 01 00000001 00000000");
    const Bytes wrongVersion = hexToBytes("'ZF' 01 02 00000001 00000000");
    // 0x00100001 is one byte more than the 1 MiB body limit.
    const Bytes tooLong = hexToBytes("'ZF' 01 01 00000001 00100001");
    for (const Bytes* bytes : {&wrongMagic, &wrongVersion, &tooLong}) {
        EXPECT_FALSE(zfp::decodeHeader(std::span<const uint8_t, 12>(bytes->data(), 12)));
    }
}

TEST(ByteReaderTest, ShortBodiesFailInsteadOfReadingPastTheEnd) {
    const Bytes body = hexToBytes("00 05 'ab'");
    ByteReader reader(body);
    EXPECT_FALSE(reader.text());
    EXPECT_TRUE(reader.failed());
    // Two bytes are still unread here, yet the read fails, because one failure holds for the rest
    // of the reader's life.
    EXPECT_FALSE(reader.u8());
}

TEST(ProtocolRecordTest, DriveAndEntryRecordsRoundTrip) {
    // 1 << 33 does not fit in 32 bits, so a size narrowed on the way would not compare equal.
    const DriveRecord drive{kDriveTypeExpansion, 1, "EXPANSION", "I:", 1ull << 33, 12345};
    const EntryRecord entry{kEntryIsFolder, "\xE9t\xE9", 0};
    ByteWriter writer;
    writeDrive(writer, drive);
    writeEntry(writer, entry);
    ByteReader reader(writer.bytes());
    EXPECT_EQ(readDrive(reader), drive);
    EXPECT_EQ(readEntry(reader), entry);
    // Nothing left over shows that the readers consume exactly what the writers produced, which
    // matters when records follow one another.
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(IdentityMessageTest, ReplyCarriesTheMemberCodeInSevenBitHalves) {
    // 4017 is 0x1F * 128 + 0x31, sent low half first as 31 1F, the reverse of the sequence
    // number's order in the file protocol.
    EXPECT_EQ(identityReply(0x00, 0x44, 4017, {1, 2, 3, 4}),
              hexToBytes("F0 7E 7F 06 02 43 00 44 31 1F 01 02 03 04 F7"));
    EXPECT_TRUE(isIdentityRequest(kIdentityRequest));
    EXPECT_TRUE(isIdentityRequest(hexToBytes("F0 7E 10 06 01 F7")));
    EXPECT_FALSE(isIdentityRequest(hexToBytes("F0 7E 7F 06 02 F7")));
}

// The assembler: packets in, complete messages out.
struct AssemblyCase {
    const char* name;
    std::vector<Bytes> packets;
    std::vector<Bytes> messages;
    size_t dropped;
};

class SysExAssemblerTest : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(SysExAssemblerTest, GivesCompleteMessages) {
    const auto& c = GetParam();
    // One assembler serves all packets of a case, so a message begun in one packet can end in a
    // later one.
    SysExAssembler assembler;
    std::vector<Bytes> messages;
    for (const Bytes& packet : c.packets) {
        for (Bytes& message : assembler.feed(packet)) messages.push_back(std::move(message));
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(assembler.droppedCount(), c.dropped);
}

// The size includes the F0, which replaces the first filler byte, so a starting piece needs a size
// of at least 1.
Bytes longPiece(size_t size, bool start) {
    Bytes bytes(size, 0x11);
    if (start) bytes[0] = 0xF0;
    return bytes;
}

// A message that outgrows the buffer counts as one drop, and its remaining packets vanish with it
// up to F7 or the next F0. A message cut short by a new F0 is given up without being counted.
INSTANTIATE_TEST_SUITE_P(
    Packets, SysExAssemblerTest,
    ::testing::Values(
        AssemblyCase{"whole", {hexToBytes("F0 43 01 F7")}, {hexToBytes("F0 43 01 F7")}, 0},
        AssemblyCase{"split",
                     {hexToBytes("F0 43"), hexToBytes("01 02"), hexToBytes("03 F7")},
                     {hexToBytes("F0 43 01 02 03 F7")}, 0},
        AssemblyCase{"activeSensingIgnored",
                     {hexToBytes("F0 43"), hexToBytes("FE"), hexToBytes("01 F7")},
                     {hexToBytes("F0 43 01 F7")}, 0},
        AssemblyCase{"otherMidiPassesOn", {hexToBytes("90 3C 40")}, {hexToBytes("90 3C 40")}, 0},
        AssemblyCase{"exactlyFull",
                     {longPiece(1000, true), Bytes(23, 0x22), hexToBytes("F7")},
                     {[] {
                          // 1000 + 23 + 1 bytes make 1024, the largest message that must still
                          // arrive.
                          Bytes m = longPiece(1000, true);
                          m.insert(m.end(), 23, 0x22);
                          m.push_back(0xF7);
                          return m;
                      }()},
                     0},
        AssemblyCase{"overlongDroppedWholeThenNextArrives",
                     {longPiece(1000, true), Bytes(30, 0x22), hexToBytes("33 F7"),
                      hexToBytes("F0 43 02 F7")},
                     {hexToBytes("F0 43 02 F7")}, 1},
        AssemblyCase{"startAfterALostEnd",
                     {hexToBytes("F0 43 01"), hexToBytes("F0 43 02"), hexToBytes("03 F7")},
                     {hexToBytes("F0 43 02 03 F7")}, 0},
        AssemblyCase{"startWhileDiscarding",
                     {longPiece(1100, true), hexToBytes("F0 43 02 F7")},
                     {hexToBytes("F0 43 02 F7")}, 1},
        AssemblyCase{"overlongFirstPacket",
                     {longPiece(1100, true), hexToBytes("F7"), hexToBytes("F0 01 F7")},
                     {hexToBytes("F0 01 F7")}, 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace crateloom::connection
