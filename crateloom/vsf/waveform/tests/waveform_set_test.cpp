/*
 * Checks how a set of numbered waveforms is written, edited and synchronised with wave memory. The
 * binary area begins with a table of u32 offsets indexed by waveform number, followed by the
 * waveform records, and the tests compare both sizes and bytes. Set, Waveform, Keybank and Sample
 * accessors build the data on demand, while the lookup calls report absence with -1, false or an
 * exception. For synchronised output the order matters: ForEachSample first stores the wave-memory
 * values and fills the sync map, then MakeBin reads both.
 */
#include "crateloom/vsf/waveform/waveform_set.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <utility>

#include "crateloom/vsf/tables/tests/hex_bytes.h"
#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"

namespace VSF::waveform_set_test {
namespace {

using TEST::CAPTURING_MESSENGER;
using TEST::HexByteString;
using TEST::HexText;

const UVF_BINARY_SETTING TGQ2_BIG{BIN_TYPE_TGQ2, ENDIAN_BIG, {}};

class VsfWaveformSetTest : public ::testing::Test {
protected:
    // Declared before the set because members are built in this order and the set's constructor
    // takes the factory.
    TEST::MEMORY_STREAM_FACTORY factory;
    VSF_WAVEFORM set{factory};
};

TEST_F(VsfWaveformSetTest, EmptySetWritesNothing)
{
    std::ostringstream stream;
    EXPECT_EQ(set.MakeBin(stream, TGQ2_BIG, nullptr), 0u);
    EXPECT_EQ(set.GetBinByteSize(TGQ2_BIG), 0u);
    EXPECT_TRUE(stream.str().empty());
}

TEST_F(VsfWaveformSetTest, OffsetTableMarksHoles)
{
    // The table runs from 0 to the highest number, so four entries take 16 bytes and the record
    // starts at 0x10. Numbers 0 to 2 hold FFFFFFFF, and 16 + 4 gives the 20 bytes.
    set.CreateWaveform(3); // no keybanks: a 4-byte record
    std::ostringstream stream;
    ASSERT_EQ(set.MakeBin(stream, TGQ2_BIG, nullptr), 20u);
    EXPECT_EQ(set.GetBinByteSize(TGQ2_BIG), 20u);
    EXPECT_EQ(HexText(stream.str()), HexText(HexByteString("FFFFFFFF FFFFFFFF FFFFFFFF 00000010  0000 01 00")));
}

struct PositionCase {
    ENDIAN_TYPE endian;
    std::string table;
};

class VsfWaveformAreaPositionTest : public VsfWaveformSetTest, public ::testing::WithParamInterface<PositionCase> {};

// Offsets are absolute stream positions.
TEST_P(VsfWaveformAreaPositionTest, OffsetsCountFromTheStreamStart)
{
    set.Sample(0, 0, 0);
    set.CreateWaveform(1);
    std::stringstream stream;
    // Bytes already in the stream shift the offsets: the first record lies at 100 + 8 = 0x6C and
    // the second 52 bytes later at 0xA0. The 52 bytes are 4 for the waveform, 12 for the keybank
    // and 36 for the sample. The returned size still counts only the 64 new bytes.
    stream << std::string(100, 'x');
    const UVF_BINARY_SETTING setting{BIN_TYPE_TGQ2, GetParam().endian, {}};
    ASSERT_EQ(set.MakeBin(stream, setting, nullptr), 8u + 52u + 4u);
    EXPECT_EQ(HexText(stream.str().substr(100, 8)), HexText(HexByteString(GetParam().table)));
    EXPECT_EQ(stream.str().size(), 100u + 64u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, VsfWaveformAreaPositionTest,
                         ::testing::Values(PositionCase{ENDIAN_BIG, "0000006C 000000A0"},
                                           PositionCase{ENDIAN_LITTLE, "6C000000 A0000000"}));

// The sample's return of 0 becomes an exception that names the place, with the waveform number
// padded to six characters.
TEST_F(VsfWaveformSetTest, ErrorsNameTheirWaveformAndKeybank)
{
    set.Sample(12, 3, 0).waveStartAddress = WAVE_NO_ADDRESS;
    CAPTURING_MESSENGER messages;
    std::ostringstream stream;
    try {
        set.MakeBin(stream, TGQ2_BIG, nullptr);
        // FAIL returns from the test and does not throw, so the handler below cannot catch it by
        // mistake.
        FAIL() << "no exception";
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_STREQ(error.what(),
                     "VSF::VSF_WAVEFORM::MakeBin() Error. WAVEFORM(    12).KEYBANK(3)VSF::SAMPLE::MakeBin() failed.");
    }
}

// A failed check of the waveform's own data keeps its text, without the waveform and keybank
// prefix used for write failures.
TEST_F(VsfWaveformSetTest, CheckFailuresPassUnchanged)
{
    set.Waveform(0).maxSampleCount = 3;
    std::ostringstream stream;
    try {
        set.MakeBin(stream, TGQ2_BIG, nullptr);
        FAIL() << "no exception";
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_STREQ(error.what(), "VSF::WAVEFORM::maxSampleCount is invalid.");
    }
}

// The list replaces earlier settings: waveform 1 was strict and is cleared, and number 7, which is
// not in the set, does no harm.
TEST_F(VsfWaveformSetTest, StrictListMarksExactlyTheListedWaveforms)
{
    for (int n : {0, 1, 2}) {
        UVF_WAVEFORM& waveform = set.Waveform(n);
        waveform.maxSampleCount = 2;
        waveform.useStereoCh = true;
        set.Sample(n, 0, 0).position = POSITION_LEFT;
        set.Sample(n, 0, 1).position = POSITION_RIGHT;
        // The left sample stays LINEAR16, so all three waveforms have the same mismatched pair.
        // The error text names no waveform, so the IsStrict checks are what tie it to number 2.
        set.Sample(n, 0, 1).waveType = WAVE_TYPE_LPC;
    }
    set.GetOrCreateWvfm(1)->SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(true);
    set.SetWaveformNumberListToThrowExceptionWhenSampleCombinationIsInvalid({2, 7});
    EXPECT_FALSE(set.GetpWvfm(0)->IsStrict());
    EXPECT_FALSE(set.GetpWvfm(1)->IsStrict());
    EXPECT_TRUE(set.GetpWvfm(2)->IsStrict());

    CAPTURING_MESSENGER messages;
    std::ostringstream stream;
    try {
        set.MakeBin(stream, {BIN_TYPE_TGQ3, ENDIAN_BIG, {}}, nullptr);
        FAIL() << "no exception";
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_STREQ(error.what(), "VSF::KEYBANK::Sample::waveType is different value.");
    }
}

TEST_F(VsfWaveformSetTest, NumberingLookupAndCopies)
{
    // Without an argument the lowest free number from 0 up is taken: 0, then 1 beside the existing
    // 2, then 3. Asking for a number in use gives a null result.
    EXPECT_EQ(set.CreateWaveform()->GetData().number, 0);
    set.CreateWaveform(2);
    EXPECT_EQ(set.CreateWaveform()->GetData().number, 1);
    EXPECT_EQ(set.CreateWaveform()->GetData().number, 3);
    EXPECT_FALSE(set.CreateWaveform(2));
    EXPECT_EQ(set.NextWaveformNumber(1), 2);
    EXPECT_EQ(set.PrevWaveformNumber(0), -1);
    // A neighbour is found only from a number that exists. Keybank 39 below gives -1 too, although
    // 40 follows it.
    EXPECT_EQ(set.NextWaveformNumber(9), -1);

    set.Sample(2, 40, 0).waveFilePath = "a.wav";
    set.Keybank(2, 41);
    EXPECT_EQ(set.BeginKeybankNumber(2), 40);
    EXPECT_EQ(set.EndKeybankNumber(2), 41);
    EXPECT_EQ(set.NextKeybankNumber(2, 40), 41);
    EXPECT_EQ(set.PrevKeybankNumber(2, 41), 40);
    EXPECT_EQ(set.NextKeybankNumber(2, 39), -1);
    EXPECT_EQ(set.BeginKeybankNumber(8), -1);
    EXPECT_FALSE(set.HasSample(8, 40, 0));

    // The copy is deep and takes its new number, so editing waveform 5 leaves waveform 2 alone.
    ASSERT_TRUE(set.CopyWaveform(2, 5));
    set.Sample(5, 40, 0).waveFilePath = "b.wav";
    EXPECT_EQ(set.Sample(2, 40, 0).waveFilePath, "a.wav");
    EXPECT_EQ(set.Waveform(5).number, 5);
    EXPECT_FALSE(set.CopyWaveform(9, 1));

    VSF_WAVEFORM other(factory);
    other.CreateWaveform(0);
    // CopyKeybank does not create the target waveform, whereas the keybank number may be new.
    EXPECT_FALSE(other.CopyKeybank(set, 2, 40, 1, 0)); // no waveform 1 in `other`
    ASSERT_TRUE(other.CopyKeybank(set, 2, 40, 0, 7));
    EXPECT_EQ(other.Sample(0, 7, 0).waveFilePath, "a.wav");

    auto shared = std::make_shared<WAVEFORM>();
    // The set keeps the given object and not a copy, so a later change through the caller's
    // pointer is seen in the set.
    set.SetWaveform(shared, 20);
    shared->GetData().name = "shared";
    EXPECT_EQ(set.GetpWvfm(20)->GetData().name, "shared");

    // Copying a whole set copies its samples as well.
    const VSF_WAVEFORM copy(set);
    set.Sample(2, 40, 0).waveFilePath = "changed.wav";
    EXPECT_EQ(copy.GetpWvfm(2)->GetpKeybank(40)->FindSample(0)->GetData().waveFilePath, "a.wav");

    CAPTURING_MESSENGER messages;
    // Selects the const lookup, which reports and throws for an unknown number.
    EXPECT_THROW(std::as_const(set).GetpWvfm(9), ERRCODE);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Not exist."});
}

TEST_F(VsfWaveformSetTest, NoFreeNumberWhenOnlyNegativeNumbersExist)
{
    // A negative number can be given explicitly, but the search for a free one then fails instead
    // of starting at 0.
    set.CreateWaveform(-3);
    CAPTURING_MESSENGER messages;
    try {
        set.CreateWaveform();
        FAIL() << "no exception";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_MAX_COUNT_OVER);
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Max count over."});
}

// The synchronisation walk: store wave-memory values, build the sync map, write with it.
TEST_F(VsfWaveformSetTest, SynchronisedSamplesAreWrittenWithTheirWaveMemoryValues)
{
    set.Sample(1, 5, 0).waveType = WAVE_TYPE_LINEAR16;
    set.Sample(1, 5, 0).loopStartFrame = 2;
    set.Sample(1, 5, 0).loopEndFrame = 6;
    // Writing would be refused if this value were still there, so a successful MakeBin shows that
    // the sync replaced it.
    set.Sample(1, 5, 0).waveStartAddress = WAVE_NO_ADDRESS; // placed by the sync below
    WAVEFORM_SYNC_MAP sync;
    int visited = 0;
    set.ForEachSample([&](int w, int k, int slot, UVF_SAMPLE& sample) {
        ++visited;
        // The map is keyed by waveform, keybank and slot, the same numbers MakeBin uses to find
        // the flag.
        sync[w][k][slot] = SynchroniseSample(sample, {0x800, 0x80, 0x1234, 0xFFFF}, 1, WAVE_DATA_FORMAT::APC_L16);
    });
    EXPECT_EQ(visited, 1);
    std::ostringstream stream;
    // Two table entries (8), the waveform header (4), then 12 bytes of keybank header and the
    // 36-byte sample.
    ASSERT_EQ(set.MakeBin(stream, {BIN_TYPE_TGX1, ENDIAN_BIG, {}}, &sync), 8u + 4u + 48u);
    // Compressed: the wave start and loop come from the frame fields.
    EXPECT_EQ(HexText(stream.str().substr(8 + 4 + 12, 20)),
              HexText(HexByteString("00000080 00000000 00000002 00000006 0C 01 00 00")));
    EXPECT_EQ(HexText(stream.str().substr(8 + 4 + 12 + 32, 4)), "12 34 FF FF");
}

TEST_F(VsfWaveformSetTest, HasNoDocumentForm)
{
    std::ostringstream stream;
    set.CreateWaveform(0);
    // The two-argument form writes nothing even for a set that is not empty; real output needs the
    // form with the sync argument, which may be null.
    EXPECT_EQ(set.MakeBin(stream, TGQ2_BIG), 0u);
    EXPECT_TRUE(stream.str().empty());
    EXPECT_TRUE(set.MakeUVF().RootElement().IsNullNode());
}

} // namespace
} // namespace VSF::waveform_set_test
