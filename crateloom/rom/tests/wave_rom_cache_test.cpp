/*
 * Checks that the wave ROM cache, a keyed table of wave entries with download and stream totals,
 * survives being written as XML and read back. Save and Load wrap the stream writer and reader
 * around strings, so a test can state a document as text and inspect the cache, or save one cache
 * and load another from the result. Versions 1.0 to 1.4 differ in the fields an entry needs and in
 * how the totals are spelled, while saving writes 1.4. A bad value stops the load with a message
 * but keeps the entries read before it.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "crateloom/rom/wave_rom_cache.h"
#include "crateloom/vsf/tests/capturing_messenger.h"

namespace VSF {
namespace {

// Destroys the writer before taking the text, so that the string is read only once the writer is
// done with the stream.
std::string Save(const WaveRomCache& cache)
{
    std::ostringstream out;
    XML_STREAM_WRITER* writer = STANDARD_XML_STREAM_WRITER::Create(out);
    EXPECT_TRUE(cache.save(*writer));
    STANDARD_XML_STREAM_WRITER::Destroy(writer);
    return out.str();
}

// Hands back what cache.load returned; the result is held in a variable so that the reader can be
// destroyed first. Entries are added to the cache passed in, which may already hold totals set by
// the test.
bool Load(WaveRomCache& cache, const std::string& document)
{
    std::istringstream in(document);
    XML_STREAM_READER* reader = STANDARD_XML_STREAM_READER::Create(in);
    const bool result = cache.load(*reader);
    STANDARD_XML_STREAM_READER::Destroy(reader);
    return result;
}

// The pack key is fixed to P, so an entry made with key "a" is found in the cache as "P/a".
std::string File(const std::string& key, const std::string& fields)
{
    return "<file><wavekey>" + key + "</wavekey><packkey>P</packkey>" + fields + "</file>";
}

// The four fields that are enough for a 1.0 entry. Their numbers are hexadecimal, so the start
// address is 0x100, sixteen times the frame address 0x10.
const std::string OLD_FIELDS = "<wavetype>0</wavetype><startaddress>100</startaddress>"
                               "<frameaddress>10</frameaddress><wavesize>40</wavesize>";
// Built from OLD_FIELDS at start-up, so it has to stay below it: strings at namespace scope are
// initialised in the order of their definitions.
const std::string NEW_FIELDS = OLD_FIELDS + "<loopstartdata>0</loopstartdata><preloadindex>ffff</preloadindex>";

TEST(WaveRomCacheTest, EmptyCacheSavesVersionAndZeroTotals)
{
    const std::string xml = Save(WaveRomCache());
    EXPECT_NE(xml.find("<waves version=\"1.4\">"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<file>"), std::string::npos);
    EXPECT_NE(xml.find("<download>0</download>"), std::string::npos);
    EXPECT_NE(xml.find("<stream>0</stream>"), std::string::npos);
}

// Values wider than 32 bits lose their upper half when saved: 2^32 + 5 is written as 5, and a
// preload index of 64 one bits comes back as 0xFFFFFFFF. The reread cache therefore equals the
// saved text, not the original values.
TEST(WaveRomCacheTest, NumbersAreLowerCaseHexOfTheLowThirtyTwoBits)
{
    WaveRomCache cache;
    cache.add("P/a.aif", WaveFileCache("a.aif", "P", 0, 0x12AB0, 0x12AB, 0x400, 0, 0xFFFFFFFFFFFFFFFF));
    cache.setTotalWaveByteSize({(std::uint64_t{1} << 32) + 5, 0x20});
    const std::string xml = Save(cache);
    EXPECT_NE(xml.find("<startaddress>12ab0</startaddress>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<preloadindex>ffffffff</preloadindex>"), std::string::npos);
    EXPECT_NE(xml.find("<download>5</download>"), std::string::npos);

    WaveRomCache reread;
    ASSERT_TRUE(Load(reread, xml));
    ASSERT_NE(reread.getFileCache("P/a.aif"), nullptr);
    EXPECT_EQ(reread.getFileCache("P/a.aif")->startaddress, 0x12AB0u);
    EXPECT_EQ(reread.getFileCache("P/a.aif")->preloadindex, 0xFFFFFFFFu);
    EXPECT_EQ(reread.getTotalWaveByteSize(), (WAVEROM_OFFSET_SET{5, 0x20}));
}

// Fields that a 1.0 document does not have are filled in: loop start data with 0, the preload
// index with 0xFFFFFFFF. Three entries show that the reader moves on correctly after each
// incomplete one.
TEST(WaveRomCacheTest, VersionOneZeroEntriesGetDefaultsForLaterFields)
{
    WaveRomCache cache;
    ASSERT_TRUE(Load(cache, "<waves version=\"1.0\">" + File("a", OLD_FIELDS) + File("b", OLD_FIELDS) +
                                File("c", OLD_FIELDS) + "</waves>"));
    ASSERT_EQ(cache.entries().size(), 3u);
    EXPECT_EQ(cache.getFileCache("P/b")->loopstartdata, 0u);
    EXPECT_EQ(cache.getFileCache("P/b")->preloadindex, 0xFFFFFFFFu);
    // Without a version attribute, or without "waves", the document counts as 1.0.
    WaveRomCache unversioned;
    ASSERT_TRUE(Load(unversioned, "<waves>" + File("a", OLD_FIELDS) + "</waves>"));
    EXPECT_EQ(unversioned.entries().size(), 1u);
    WaveRomCache rootless;
    ASSERT_TRUE(Load(rootless, "<cache>" + File("a", OLD_FIELDS) + "</cache>"));
    EXPECT_EQ(rootless.entries().size(), 1u);
}

TEST(WaveRomCacheTest, VersionOneOneTotalIsTheElementText)
{
    WaveRomCache cache;
    // Values other than the expected ones, so the test sees that the load replaces both members:
    // download with 0x400 and stream with 0.
    cache.setTotalWaveByteSize({7, 7});
    ASSERT_TRUE(Load(cache, "<waves version=\"1.1\"><totalwavesize>400</totalwavesize></waves>"));
    EXPECT_EQ(cache.getTotalWaveByteSize(), (WAVEROM_OFFSET_SET{0x400, 0}));
}

// An incomplete 1.4 entry is skipped without failing the load, and the entry after it is still
// taken. Totals count only as a pair, so a lone download value changes neither member.
TEST(WaveRomCacheTest, VersionOneFourNeedsEveryFieldAndBothTotals)
{
    WaveRomCache cache;
    cache.setTotalWaveByteSize({7, 7});
    ASSERT_TRUE(Load(cache, "<waves version=\"1.4\">" + File("a", NEW_FIELDS) + File("b", OLD_FIELDS) +
                                File("c", NEW_FIELDS) + "<totalwavesize><download>10</download></totalwavesize></waves>"));
    EXPECT_EQ(cache.entries().size(), 2u);
    EXPECT_FALSE(cache.isRegistered("P/b"));
    EXPECT_EQ(cache.getTotalWaveByteSize(), (WAVEROM_OFFSET_SET{7, 7})); // stream missing: totals kept
}

// The text 0x10 gives 0 rather than 16, and the entry is still registered. The address ffffffff
// means unset: the entry is left out, but the load succeeds.
TEST(WaveRomCacheTest, PrefixedAndUnsetAddresses)
{
    WaveRomCache cache;
    ASSERT_TRUE(Load(cache, "<waves version=\"1.4\">" +
                                File("a", "<wavetype>0</wavetype><startaddress>0x10</startaddress><frameaddress>0"
                                          "</frameaddress><wavesize>2</wavesize><loopstartdata>0</loopstartdata>"
                                          "<preloadindex>ffff</preloadindex>") +
                                File("b", "<wavetype>0</wavetype><startaddress>ffffffff</startaddress><frameaddress>0"
                                          "</frameaddress><wavesize>2</wavesize><loopstartdata>0</loopstartdata>"
                                          "<preloadindex>ffff</preloadindex>") +
                                "</waves>"));
    EXPECT_EQ(cache.getFileCache("P/a")->startaddress, 0u);
    EXPECT_FALSE(cache.isRegistered("P/b"));
}

struct BAD_CASE {
    const char* name;
    std::string document;
    std::string message;
    // How many entries the cache holds after the failed load; those completed before the bad value
    // are not rolled back.
    std::size_t entriesKept;
    // Text expected from the XML reader itself. A case that gives none passes that check
    // trivially, since an empty string is found in any text.
    std::string readerReason = {};
};

class BadCacheTest : public ::testing::TestWithParam<BAD_CASE> {};

TEST_P(BadCacheTest, LoadStopsWithItsMessage)
{
    // Created before the load so that it catches the message; the comparison also demands that
    // there is exactly one.
    TEST::CAPTURING_MESSENGER messages;
    WaveRomCache cache;
    EXPECT_FALSE(Load(cache, GetParam().document));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(cache.entries().size(), GetParam().entriesKept);
    // The reason is kept for the caller's log, with the reader's own where it has one.
    EXPECT_TRUE(cache.loadError().starts_with(GetParam().message)) << cache.loadError();
    EXPECT_NE(cache.loadError().find(GetParam().readerReason), std::string::npos) << cache.loadError();
}

// Text that is no number is "Invalid value."; a number too big for its field is "Out of range.".
// The limit is 32 bits: 100000000 is hexadecimal for 2^32, the first value that does not fit. In
// the NotHex case entry "a" is complete before the bad one, hence one entry kept.
INSTANTIATE_TEST_SUITE_P(
    Documents, BadCacheTest,
    ::testing::Values(BAD_CASE{"Version", "<waves version=\"one\"/>", "version: Invalid value.", 0},
                      BAD_CASE{"NotHex", "<waves version=\"1.4\">" + File("a", NEW_FIELDS) +
                                             "<file><wavesize>zz</wavesize></file></waves>",
                               "wavesize: Invalid value.", 1},
                      BAD_CASE{"TooLarge", "<waves version=\"1.4\"><file><wavetype>100000000</wavetype></file></waves>",
                               "wavetype: Out of range.", 0},
                      // Written back as 32 bits, a wider address would come back as another one.
                      BAD_CASE{"AddressWiderThanItsText",
                               "<waves version=\"1.4\"><file><startaddress>100000010</startaddress></file></waves>",
                               "startaddress: Out of range.", 0},
                      BAD_CASE{"VersionMinorOverflows", "<waves version=\"0.300000000\"/>", "version: Out of range.", 0},
                      BAD_CASE{"VersionMajorOverflows", "<waves version=\"30000000.0\"/>", "version: Out of range.", 0},
                      BAD_CASE{"VersionBeyondAnyWidth", "<waves version=\"99999999999999999999.4\"/>",
                               "version: Out of range.", 0},
                      // The later totals under no version: a 1.0 total is the element's own text.
                      BAD_CASE{"LaterTotalsWithoutAVersion",
                               "<waves><totalwavesize><download>0</download><stream>0</stream></totalwavesize>"
                               "</waves>",
                               "totalwavesize: Invalid value.", 0, "element <download> inside a value element"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each document holds entries in the forms its version allows; what one load takes, a save
// and a second load give back unchanged.
struct ROUND_TRIP_CASE {
    const char* name;
    std::string document;
    // Entries expected after the first load, which can be fewer than the document lists because
    // incomplete or repeated ones are not taken.
    std::size_t entries;
};

class CacheRoundTripTest : public ::testing::TestWithParam<ROUND_TRIP_CASE> {};

TEST_P(CacheRoundTripTest, WhatIsReadIsWrittenSoThatItReadsTheSame)
{
    WaveRomCache first;
    // Starts from nonzero, unequal totals so that a pair lost or swapped on the way through the
    // text would show in the last comparison, even where the document has no totals.
    first.setTotalWaveByteSize({3, 4});
    Load(first, GetParam().document);
    EXPECT_EQ(first.entries().size(), GetParam().entries);
    WaveRomCache second;
    // The document read here is in version 1.4 whatever the first one was, so each entry the first
    // cache accepted must satisfy the strictest rules.
    ASSERT_TRUE(Load(second, Save(first)));
    EXPECT_EQ(second.entries(), first.entries());
    EXPECT_EQ(second.getTotalWaveByteSize(), first.getTotalWaveByteSize());
}

// The same values as OLD_FIELDS without the wave type, so the absent type is the one reason for an
// entry to be dropped.
const std::string WITHOUT_TYPE = "<startaddress>100</startaddress><frameaddress>10</frameaddress><wavesize>40</wavesize>";

// In OneTwo the second entry repeats the key "a" and the count stays 1. In OneFour entry "c" lacks
// the later fields, which leaves 2 of 3.
INSTANTIATE_TEST_SUITE_P(
    Versions, CacheRoundTripTest,
    ::testing::Values(
        // A 1.0 entry without a wave type is not taken: 1.4, the version written back, drops it.
        ROUND_TRIP_CASE{"OneZero", "<waves version=\"1.0\">" + File("a", OLD_FIELDS) + File("b", WITHOUT_TYPE) +
                                       "<totalwavesize>400</totalwavesize></waves>", 1},
        ROUND_TRIP_CASE{"Unversioned", "<waves>" + File("a", WITHOUT_TYPE) + File("b", OLD_FIELDS) + "</waves>", 1},
        ROUND_TRIP_CASE{"OneOne", "<waves version=\"1.1\">" + File("a", NEW_FIELDS) +
                                      "<totalwavesize>800</totalwavesize></waves>", 1},
        ROUND_TRIP_CASE{"OneTwo", "<waves version=\"1.2\">" + File("a", NEW_FIELDS) + File("a", OLD_FIELDS) +
                                      "<totalwavesize><download>10</download><stream>20</stream></totalwavesize>"
                                      "</waves>", 1},
        ROUND_TRIP_CASE{"OneFour", "<waves version=\"1.4\">" + File("a", NEW_FIELDS) + File("b", NEW_FIELDS) +
                                       File("c", OLD_FIELDS) + "</waves>", 2},
        // An emptied wave memory's, in the shape the writer gives it (EmptyCacheSavesVersionAndZeroTotals).
        ROUND_TRIP_CASE{"Empty", "<waves version=\"1.4\"><totalwavesize><download>0</download><stream>0</stream>"
                                 "</totalwavesize></waves>", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A second add under a used key returns false and leaves the first entry in place, so the wave key
// is still "a". The cache key "k" is independent of the entry's own keys. Removing an unknown key
// returns false and leaves "k" to be removed next.
TEST(WaveRomCacheTest, AddKeepsTheFirstAndRemoveReportsAbsence)
{
    WaveRomCache cache;
    EXPECT_TRUE(cache.add("k", WaveFileCache("a", "", 0, 1, 1, 1, 0, 0)));
    EXPECT_FALSE(cache.add("k", WaveFileCache("b", "", 0, 2, 2, 2, 0, 0)));
    EXPECT_EQ(cache.getFileCache("k")->wavekey, "a");
    EXPECT_FALSE(cache.remove("x"));
    EXPECT_TRUE(cache.remove("k"));
}

} // namespace
} // namespace VSF
