/*
 * Builds ROM images in memory and checks their bytes, the wave addresses and numbers written back
 * to the voices, the wave cache and the refusals. A test puts wave files into the fixture's
 * factory, makes voices whose samples name those files, adds the voices to a generator by pointer
 * and lets it write to string streams. Failures come back as a false result, a list of failed
 * voices, captured messages or an exception. Some tests drive the voice image writer directly,
 * without a generator. Builds change the voices and the cache, so the order of calls within a test
 * matters.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "crateloom/rom/rom_generator.h"
#include "crateloom/rom/tests/fixed_clock.h"
#include "crateloom/rom/tests/wave_builder.h"
#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"

namespace VSF {
namespace {

using namespace VSF::TEST;

// Reads four bytes from the given offset, most significant first: 00 00 40 40 gives 0x4040, which
// is 16448. The index is not checked, so at + 4 must not pass the end of the image.
std::uint32_t U32BE(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return v;
}

class RomGeneratorTest : public ::testing::Test {
protected:
    // A voice whose element i plays user waveform waves[i].first from file waves[i].second.
    TEST_VOICE& Voice(const std::vector<std::pair<int, std::string>>& waves, int program = 0,
                      const std::string& pack = "")
    {
        // Voices live on the heap and the vector holds only their owners, so the returned
        // reference stays valid when a later call makes the vector grow.
        auto voice = std::make_unique<TEST_VOICE>(factory);
        voice->SetPackKey(pack);
        voice->EnsureInformation().voicePcNum = static_cast<std::uint8_t>(program);
        voice->CreateVoiceCommon();
        voice->EnsureVoiceElement(0);
        int element = 0;
        for (const auto& [w, path] : waves) {
            voice->SetWaveformNumElementOscBlock(element++, w);
            UVF_SAMPLE& sample = voice->EnsureSample(w, 0, 0);
            sample.waveFilePath = path;
            sample.waveType = WAVE_TYPE_LINEAR16;
            // 104 samples of 16 bits are 208 bytes. The size tests get their 224 from here, so a
            // change to this value shifts their expected totals.
            sample.sampleSize = 104;
            sample.loopStartPoint = 0;
            sample.loopEndPoint = 100;
        }
        voices.push_back(std::move(voice));
        return *voices.back();
    }

    std::unique_ptr<VSF_ROMGENERATOR> Generator(ROM_TYPE type,
                                                const UVF_BINARY_VERSION& version = UVF_BINARY_VERSION::Version1_2_2())
    {
        auto generator = std::make_unique<VSF_ROMGENERATOR>(factory, type, 3, version, "MODEL");
        generator->SetClock(FixedNow);
        return generator;
    }

    void Wave(const std::string& path) { factory.files[path] = LoopedL16(Ramp(100), 0, 100); }

    MEMORY_STREAM_FACTORY factory;
    std::vector<std::unique_ptr<TEST_VOICE>> voices;
    std::ostringstream voiceImage;
    std::ostringstream waveImage;
};

TEST_F(RomGeneratorTest, UnknownRomTypeIsRefused)
{
    EXPECT_THROW(VSF_ROMGENERATOR(factory, static_cast<ROM_TYPE>(5), 0, UVF_BINARY_VERSION::Version1_2_2(), ""),
                 ERRCODE);
}

TEST_F(RomGeneratorTest, NothingRegisteredBuildsNothing)
{
    auto generator = Generator(ROM_TYPE_TGQ2);
    EXPECT_FALSE(generator->MakeRom(voiceImage, waveImage, {}, true));
    EXPECT_TRUE(voiceImage.str().empty());
    EXPECT_TRUE(waveImage.str().empty());
    EXPECT_EQ(generator->GetVoiceROMSize(), 0u);
}

TEST_F(RomGeneratorTest, WaveMapCountsSharedWavesOnce)
{
    auto generator = Generator(ROM_TYPE_TGQ2);
    TEST_VOICE& a = Voice({{0, "w.aif"}});
    TEST_VOICE& b = Voice({{0, "w.aif"}});
    EXPECT_TRUE(generator->Add(&a));
    EXPECT_FALSE(generator->Add(&a));
    EXPECT_TRUE(generator->Add(&b));
    // The map is held by reference and read again after Remove, so the expectations below see its
    // current state without a new call. No file named w.aif was put into the factory: the 224
    // bytes come from the sample's own fields.
    const auto& map = generator->WaveMap();
    ASSERT_EQ(map.files.size(), 1u);
    EXPECT_EQ(map.files.at("w.aif").refCount, 2);
    EXPECT_EQ(map.downloadByteSize, 224u); // 2 x 104 + 8 bytes, + 8 overhead, to 32
    EXPECT_TRUE(generator->Remove(&a));
    EXPECT_EQ(map.files.at("w.aif").refCount, 1);
    EXPECT_EQ(map.downloadByteSize, 224u);
}

// One counter runs over the voices in the order they were added: the first keeps 0 and 1, the
// second moves to 2 and 3. Sharing the same files makes no difference to the numbers, and the old
// numbers are given up, not copied.
TEST_F(RomGeneratorTest, UserWaveformsAreNumberedAcrossVoices)
{
    Wave("a.aif");
    Wave("b.aif");
    auto generator = Generator(ROM_TYPE_TGQ2);
    TEST_VOICE& first = Voice({{0, "a.aif"}, {1, "b.aif"}}, 0);
    TEST_VOICE& second = Voice({{0, "a.aif"}, {1, "b.aif"}}, 1);
    generator->Add(&first);
    generator->Add(&second);
    ASSERT_TRUE(generator->MakeRom(voiceImage, waveImage, {}, false));
    EXPECT_EQ(second.GetWaveformNumElementOscBlock(0), 2);
    EXPECT_EQ(second.GetWaveformNumElementOscBlock(1), 3);
    EXPECT_TRUE(second.HasWaveform(2));
    EXPECT_TRUE(second.HasWaveform(3));
    EXPECT_FALSE(second.HasWaveform(0));
    EXPECT_EQ(first.GetWaveformNumElementOscBlock(1), 1);
}

// Both refusals must come before any output. Streams and cache stay empty, so the same generator
// can build again once size and offsets fit, as the last call shows.
TEST_F(RomGeneratorTest, ImageBeyondTheWaveMemoryFailsBeforeAnythingIsWritten)
{
    Wave("a.aif");
    CAPTURING_MESSENGER messages;
    auto generator = Generator(ROM_TYPE_TGQ3_NAND_BIG);
    TEST_VOICE& voice = Voice({{0, "a.aif"}});
    ASSERT_TRUE(generator->Add(&voice));
    generator->SetWaveMemoryByteSize(200); // the wave takes 224 bytes of the download area
    EXPECT_FALSE(generator->MakeRom(voiceImage, waveImage, {}, false));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Wave image does not fit the keyboard's wave memory: 224 bytes needed, 200 available."});
    // Without a size, the installed areas and the new ones together stay within 4 GiB.
    generator->SetWaveMemoryByteSize(VSF_ROMGENERATOR::ADDRESSABLE_WAVE_MEMORY);
    // The two installed areas already add up to 0xFFFFFF00 + 0x100 = 0x100000000, which is 4 GiB,
    // so the 224 bytes of the new wave no longer fit.
    EXPECT_FALSE(generator->MakeRom(voiceImage, waveImage, {0xFFFFFF00, 0x100}, false));
    EXPECT_TRUE(waveImage.str().empty());
    EXPECT_TRUE(voiceImage.str().empty());
    EXPECT_TRUE(generator->InstalledWaveCache().entries().empty());
    EXPECT_TRUE(generator->MakeRom(voiceImage, waveImage, {0x1000, 0}, false));
}

TEST_F(RomGeneratorTest, FirstVoiceWaveformsStartAtZero)
{
    TEST_VOICE& voice = Voice({{5, "a.aif"}, {7, "b.aif"}});
    int next = 0;
    // next is both input and result: the first number to hand out goes in and the next free one
    // comes back, here 0 and then 2. Waveforms 5 and 7 become 0 and 1, and their samples move with
    // them.
    ReassignUserWaveformNumber(voice, next);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), 0);
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(1), 1);
    EXPECT_EQ(voice.EnsureSample(1, 0, 0).waveFilePath, "b.aif");
    EXPECT_FALSE(voice.HasWaveform(5));
}

// Numbers are not reassigned for this target, so both voices still claim waveform 0. The voice
// added first keeps it and the second one fails. Their programs differ, so the two do not also
// compete for one program.
TEST_F(RomGeneratorTest, StreamOnlyTargetKeepsNumbersAndRefusesTheSecondOwner)
{
    TEST::CAPTURING_MESSENGER messages;
    Wave("a.aif");
    auto generator = Generator(ROM_TYPE_TGQ3_NAND_STREAM);
    TEST_VOICE& first = Voice({{0, "a.aif"}}, 0);
    TEST_VOICE& second = Voice({{0, "a.aif"}}, 1);
    generator->Add(&first);
    generator->Add(&second);
    const auto result = generator->MakeRom(voiceImage, waveImage, {}, true);
    EXPECT_TRUE(result);
    EXPECT_EQ(result.failedVoices, std::vector<const VSF_VOICE*>{&second});
    const auto texts = messages.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Waveform with same waveform number already exists"), texts.end());
}

TEST_F(RomGeneratorTest, MissingWaveFailsOnlyItsVoiceWhenContinuing)
{
    TEST::CAPTURING_MESSENGER messages;
    Wave("a.aif");
    auto generator = Generator(ROM_TYPE_TGQ2);
    TEST_VOICE& good = Voice({{0, "a.aif"}}, 0);
    TEST_VOICE& bad = Voice({{0, "missing.aif"}}, 1);
    generator->Add(&good);
    generator->Add(&bad);
    const auto result = generator->MakeRom(voiceImage, waveImage, {}, true);
    // With continuing, one good voice is enough for a true result, so a caller must look at
    // failedVoices as well to learn what was left out.
    EXPECT_TRUE(result);
    EXPECT_EQ(result.failedVoices, std::vector<const VSF_VOICE*>{&bad});
    EXPECT_EQ(generator->FailedVoices(), result.failedVoices);

    auto strict = Generator(ROM_TYPE_TGQ2);
    strict->Add(&bad);
    std::ostringstream v, w;
    const auto refused = strict->MakeRom(v, w, {}, false);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.failedVoices, std::vector<const VSF_VOICE*>{&bad});
}

// A factory whose file "b.aif" opens once, then never again.
struct VANISHING_FACTORY final : IOSTREAM_FACTORY {
    MEMORY_STREAM_FACTORY inner;
    std::map<std::string, std::string>& files = inner.files;
    int opens = 0;

    std::istream* CreateIStream(const std::string& path) override
    {
        // The path is tested first, so only opens of b.aif are counted: the first makes opens 1
        // and passes, the second makes it 2 and returns null, as do later ones. Setting opens back
        // to 0 allows one more.
        if (path == "b.aif" && ++opens > 1) {
            return nullptr;
        }
        return inner.CreateIStream(path);
    }
    void DestroyIStream(std::istream* stream) override { inner.DestroyIStream(stream); }
    std::ostream* CreateOStream() override { return inner.CreateOStream(); }
    void DestroyOStream(std::ostream* stream) override { inner.DestroyOStream(stream); }
    std::iostream* CreateIOStream(const std::string& path) override { return inner.CreateIOStream(path); }
    void DestroyIOStream(std::iostream* stream) override { inner.DestroyIOStream(stream); }
    XML_STREAM_READER* CreateXMLStreamReader(std::istream& stream) override { return inner.CreateXMLStreamReader(stream); }
    void DestroyXMLStreamReader(XML_STREAM_READER* reader) override { inner.DestroyXMLStreamReader(reader); }
    XML_STREAM_WRITER* CreateXMLStreamWriter(std::ostream& stream) override { return inner.CreateXMLStreamWriter(stream); }
    void DestroyXMLStreamWriter(XML_STREAM_WRITER* writer) override { inner.DestroyXMLStreamWriter(writer); }
};

TEST_F(RomGeneratorTest, WaveThatCannotBeReadAgainFailsItsVoiceAndStaysOutOfTheCache)
{
    TEST::CAPTURING_MESSENGER messages;
    Wave("a.aif");
    VANISHING_FACTORY vanishing;
    vanishing.files["b.aif"] = LoopedL16(Ramp(100), 0, 100);
    auto generator = Generator(ROM_TYPE_TGQ3_NAND_LITTLE);
    TEST_VOICE& kept = Voice({{0, "a.aif"}}, 0);
    // b.aif exists only in the vanishing factory, which this voice was given and the generator was
    // not. The file can be opened once, so the failure shows only when the wave is opened a second
    // time.
    TEST_VOICE lost(vanishing);
    lost.EnsureInformation().voicePcNum = 1;
    lost.CreateVoiceCommon();
    lost.SetWaveformNumElementOscBlock(0, 1);
    lost.EnsureSample(1, 0, 0) = kept.EnsureSample(0, 0, 0);
    lost.EnsureSample(1, 0, 0).waveFilePath = "b.aif";
    generator->Add(&kept);
    generator->Add(&lost);
    const auto result = generator->MakeRom(voiceImage, waveImage, {}, true);
    EXPECT_TRUE(result);
    EXPECT_EQ(result.failedVoices, std::vector<const VSF_VOICE*>{&lost});
    EXPECT_TRUE(generator->InstalledWaveCache().isRegistered("a.aif"));
    EXPECT_FALSE(generator->InstalledWaveCache().isRegistered("b.aif"));

    // Without continuing, the build fails.
    auto strict = Generator(ROM_TYPE_TGQ3_NAND_LITTLE);
    // Without the reset the wave would be missing from the first open on, and the strict build
    // would fail for a different reason than the one tested.
    vanishing.opens = 0;
    strict->Add(&lost);
    std::ostringstream v, w;
    EXPECT_FALSE(strict->MakeRom(v, w, {}, false));
}

TEST_F(RomGeneratorTest, Tgq2BuildWritesBothImagesAndUpdatesTheCache)
{
    Wave("a.aif");
    auto generator = Generator(ROM_TYPE_TGQ2);
    TEST_VOICE& voice = Voice({{0, "a.aif"}}, 0, "P");
    generator->Add(&voice);
    ASSERT_TRUE(generator->MakeRom(voiceImage, waveImage, {0x1000, 0}, false));

    const std::string image = voiceImage.str();
    EXPECT_EQ(image.substr(0, 32), "ZOD VPRM 25 03 05 09 07 O    10 ");
    // Three offsets lead through the image. The bank table starts at 64 and has 128 x 128 = 16384
    // entries of one byte, the program table follows at 16448 with 128 entries of two bytes, and
    // the voice offsets follow at 16704.
    EXPECT_EQ(U32BE(image, 36), 64u);
    EXPECT_EQ(U32BE(image, 40), 16448u);
    EXPECT_EQ(U32BE(image, 44), 16448u + 256u);
    EXPECT_EQ(image.substr(48, 16), std::string(16, '\0'));
    EXPECT_EQ(static_cast<std::uint8_t>(image[64]), 0); // bank 0/0 -> line 0
    EXPECT_EQ(static_cast<std::uint8_t>(image[65]), 0xFF);
    // The length is given because the literal begins with zero bytes, at which the constructor
    // without a length would stop. FF FF marks a program without a voice.
    EXPECT_EQ(image.substr(16448, 4), std::string("\x00\x00\xFF\xFF", 4)); // program 0 -> voice 0
    EXPECT_EQ(U32BE(image, 16448 + 256), 16448u + 256u + 4u);

    const UVF_SAMPLE& sample = voice.EnsureSample(0, 0, 0);
    // 0x1000 bytes are 0x800 words. The wave sits 512 bytes, or 256 words, into the new image,
    // behind the text header, which gives 0x900.
    EXPECT_EQ(sample.waveStartAddress, 0x800u + 256u); // download offset in words + the wave's address
    EXPECT_EQ(sample.chipNumber, 3);
    EXPECT_EQ(waveImage.str().rfind("ZOD WAVEQ2", 0), 0u);

    const WaveRomCache& cache = generator->InstalledWaveCache();
    ASSERT_TRUE(cache.isRegistered("P/a.aif"));
    EXPECT_EQ(cache.getFileCache("P/a.aif")->startaddress, 0x800u + 256u);
    // 4096 bytes installed before, 224 for the wave and 512 for the header make 4832. The same
    // total after the second build shows that nothing was counted twice.
    EXPECT_EQ(cache.getTotalWaveByteSize().download, 0x1000u + 224u + 512u);

    // Everything is installed now: a second build adds no wave and keeps the totals.
    std::ostringstream v2, w2;
    ASSERT_TRUE(generator->MakeRom(v2, w2, {0x1000, 0}, false));
    EXPECT_TRUE(w2.str().empty());
    EXPECT_EQ(cache.getTotalWaveByteSize().download, 0x1000u + 224u + 512u);
}

TEST_F(RomGeneratorTest, FullBuildCountsEveryWaveAsNewAndKeepsTheCache)
{
    Wave("a.aif");
    auto generator = Generator(ROM_TYPE_TGQ2);
    TEST_VOICE& voice = Voice({{0, "a.aif"}});
    generator->Add(&voice);
    ASSERT_TRUE(generator->MakeRom(voiceImage, waveImage, {}, false));
    // A copy, not a reference: the later comparison needs the state from before the full build,
    // and a reference would compare the cache with itself.
    const WaveRomCache before = generator->InstalledWaveCache();
    EXPECT_EQ(generator->GetWaveSize_add(), (VSF_ROMGENERATOR::SIZE_PAIR{0, 0}));
    EXPECT_EQ(generator->GetWaveSize_installed_used(), (VSF_ROMGENERATOR::SIZE_PAIR{1, 0}));
    EXPECT_EQ(generator->GetTotalWaveSize(), (VSF_ROMGENERATOR::SIZE_PAIR{1, 0}));

    std::ostringstream v, w;
    ASSERT_TRUE(generator->MakeRomAsFull(v, w, {}, false));
    EXPECT_EQ(w.str().rfind("ZOD WAVEQ2", 0), 0u); // the wave is written again
    EXPECT_EQ(generator->InstalledWaveCache().entries(), before.entries());
    EXPECT_EQ(generator->InstalledWaveCache().getTotalWaveByteSize(), before.getTotalWaveByteSize());
}

// This header lacks the 16 zero bytes and the digits after the letter O. The bank table therefore
// starts at 64 - 16 = 48 and the program table at 48 + 16384 = 16432.
TEST_F(RomGeneratorTest, OldBinaryVersionHasTheShortHeader)
{
    auto generator = Generator(ROM_TYPE_TGQ2, UVF_BINARY_VERSION::Version0_50_0());
    TEST_VOICE& voice = Voice({});
    generator->Add(&voice);
    ASSERT_TRUE(generator->MakeVoiceRom(voiceImage, false));
    const std::string image = voiceImage.str();
    EXPECT_EQ(image.substr(24, 8), "O       ");
    EXPECT_EQ(U32BE(image, 36), 48u);
    EXPECT_EQ(U32BE(image, 40), 16432u);
    EXPECT_EQ(generator->GetVoiceROMSize(), image.size());
}

TEST_F(RomGeneratorTest, NandTargetMarksTheHeaderAndPlacesStreamWavesAfterTheOffset)
{
    factory.files["big.aif"] = LoopedL16(Ramp(3000), 0, 3000);
    auto generator = Generator(ROM_TYPE_TGQ3_NAND_LITTLE);
    TEST_VOICE& voice = Voice({{0, "big.aif"}});
    voice.EnsureSample(0, 0, 0).loopEndPoint = 3000;
    generator->Add(&voice);
    ASSERT_TRUE(generator->MakeRom(voiceImage, waveImage, {0x100, 0x40000}, false));
    EXPECT_EQ(voiceImage.str()[24], 'A');
    const UVF_SAMPLE& sample = voice.EnsureSample(0, 0, 0);
    EXPECT_EQ(sample.preloadIndex, 0u);
    // The second offset belongs to the stream area: 0x40000 bytes are 0x20000 words, and the first
    // stream wave starts right there.
    EXPECT_EQ(sample.waveStartAddress, 0x20000u);
    EXPECT_EQ(sample.waveStartFrame, 0x2000);
    // No text header on the NAND image, so no 512 bytes in the totals.
    EXPECT_EQ(generator->InstalledWaveCache().getTotalWaveByteSize().download, 0x100u);
}

TEST_F(RomGeneratorTest, VoiceWithoutWaveformsPassesTheStreamTargetCheck)
{
    auto generator = Generator(ROM_TYPE_TGQ3_NAND_STREAM);
    TEST_VOICE& voice = Voice({});
    voice.EnsureElementOscBlock(0).presetNum = 3; // a preset of no product of this model
    voice.EnsureElementOscBlock(0).product = "OTHER";
    generator->Add(&voice);
    EXPECT_TRUE(generator->MakeRom(voiceImage, waveImage, {}, false));
}

TEST_F(RomGeneratorTest, SyncNamesEveryMissingWave)
{
    TEST_VOICE& voice = Voice({{2, "gone.aif"}});
    VOICEROM voiceRom(UVF_BINARY_SETTING{}, factory);
    VSF_WAVEFORM set(factory);
    set.SetWaveform(voice.GetpWvfm(2), 2);
    ASSERT_TRUE(voiceRom.AddWaveform(&set, 2));
    WAVEROM_TGQ2 writer;
    WAVEFORM_SYNC_MAP map;
    TEST::CAPTURING_MESSENGER messages;
    try {
        // FAIL() returns from the test, so a Sync that does not throw cannot pass unnoticed.
        voiceRom.Sync(writer, map, 0, nullptr, nullptr, false);
        FAIL();
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_EQ(std::string(error.what()), "Wave file: Not found. (wvfm: 2, kbnk: 0, smpl: 0)\n  >>  gone.aif\n");
    }
}

TEST_F(RomGeneratorTest, SameBankAndProgramTakesTheLaterVoice)
{
    TEST::CAPTURING_MESSENGER messages;
    VOICEROM voiceRom(UVF_BINARY_SETTING{}, factory);
    TEST_VOICE& a = Voice({});
    TEST_VOICE& b = Voice({});
    EXPECT_TRUE(voiceRom.AddVoice(&a, 0, 0, 5));
    // A clash is reported as a message, not as a false result. The later voice takes the place,
    // but the replaced one still uses up a number in the voice area, so the next free number is 2.
    EXPECT_TRUE(voiceRom.AddVoice(&b, 0, 0, 5));
    EXPECT_EQ(voiceRom.Voice(0, 0, 5), &b);
    EXPECT_EQ(voiceRom.GetEmptyNumberInVoiceArea(), 2);
    EXPECT_FALSE(voiceRom.AddVoice(&a, 128, 0, 0));
    EXPECT_EQ(messages.Texts().front(), "VSF::PCNUM_TABLE::Bank Select MSB(0)/LSB(0) and PC(5) is already used.");
}

TEST_F(RomGeneratorTest, ManyBanksWidenTheBankTable)
{
    UVF_BINARY_SETTING setting;
    setting.version = UVF_BINARY_VERSION::Version1_2_2();
    VOICEROM voiceRom(setting, factory);
    TEST_VOICE& voice = Voice({});
    for (int bank = 0; bank < 256; ++bank) {
        ASSERT_TRUE(voiceRom.AddVoice(&voice, bank / 128, bank % 128, 0));
    }
    std::ostringstream out;
    ASSERT_TRUE(voiceRom.MakeROM(out, nullptr));
    EXPECT_EQ(out.str()[30], '1');
    // A one-byte entry can name 255 lines, 0 to 254, since 0xFF means no line. The 256th bank
    // forces entries of two bytes: 128 x 128 x 2 = 32768, and byte 30 turns to 1.
    EXPECT_EQ(U32BE(out.str(), 40), 64u + 32768u);

    UVF_BINARY_SETTING old;
    old.version = UVF_BINARY_VERSION::Version0_50_0();
    VOICEROM oldRom(old, factory);
    for (int bank = 0; bank < 255; ++bank) {
        ASSERT_TRUE(oldRom.AddVoice(&voice, bank / 128, bank % 128, 0));
    }
    TEST::CAPTURING_MESSENGER messages;
    // The old version has no wide table: 255 banks fit, and the next new bank is refused as it is
    // added, not when the image is written.
    EXPECT_FALSE(oldRom.AddVoice(&voice, 127, 127, 0));
}

// Stands in for the drum kit type: the drum-kit test voices, their cycle counts from a table.
struct DRUM_SUPPORT final : VOICE_TYPE_SUPPORT {
    // at() throws for an element without an entry, so a test must list each element the build asks
    // about. The maxima are recorded beside it instead of in the voice, for comparison.
    std::map<int, int> counts; // element -> wave-cycle count
    mutable std::map<int, int> maxima;
    bool IsDrumKit(const VSF_VOICE& voice) const override { return voice.VoiceType() == VOICE_TYPE_DRUM_KIT; }
    int WaveCycleCount(const VSF_VOICE&, int element) const override { return counts.at(element); }
    void SetWaveCycleMaxNumber(VSF_VOICE&, int element, int count) const override { maxima[element] = count; }
};

using DRUM_VOICE = TEST_VOICE_OF<VOICE_TYPE_DRUM_KIT>;

TEST_F(RomGeneratorTest, DrumElementsOnOneNoteShareTheLargestWaveCycleCount)
{
    DRUM_VOICE drum(factory);
    drum.CreateInformation();
    drum.CreateVoiceCommon();
    for (const auto& [element, note] : std::vector<std::pair<int, int>>{{0, 36}, {1, 36}, {2, 38}}) {
        UVF_VOICE_ELEMENT& e = drum.EnsureVoiceElement(element);
        e.noteLimitHi = note;
        e.noteLimitLo = note;
    }
    DRUM_SUPPORT support;
    // Note 36 has the counts 2 and 4, so both of its elements get 4; note 38 has only its own 1.
    support.counts = {{0, 2}, {1, 4}, {2, 1}};
    auto generator = Generator(ROM_TYPE_TGQ2, UVF_BINARY_VERSION::Version1_1_0());
    generator->SetVoiceTypeSupport(&support);
    generator->Add(&drum);
    ASSERT_TRUE(generator->MakeVoiceRom(voiceImage, false));
    EXPECT_EQ(support.maxima, (std::map<int, int>{{0, 4}, {1, 4}, {2, 1}}));
    EXPECT_TRUE(generator->IsEditableVoice(drum));
}

TEST_F(RomGeneratorTest, OldBinaryVersionsRefuseFullKeyboardDrumKitsAndHaVoices)
{
    TEST::CAPTURING_MESSENGER messages;
    DRUM_VOICE drum(factory);
    drum.CreateInformation();
    drum.CreateVoiceCommon();
    drum.EnsureVoiceElement(0).noteLimitHi = 12; // outside 13..91: a 128-key drum kit
    drum.EnsureVoiceElement(0).noteLimitLo = 12;
    DRUM_SUPPORT support;
    support.counts = {{0, 1}};
    auto oldGenerator = Generator(ROM_TYPE_TGQ2, UVF_BINARY_VERSION::Version1_0_0());
    oldGenerator->SetVoiceTypeSupport(&support);
    oldGenerator->Add(&drum);
    EXPECT_FALSE(oldGenerator->MakeVoiceRom(voiceImage, false));
    const auto texts = messages.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "VSF::VSF_VOICE_DRUM_KIT::128-Key Drum Kit is not supported."),
              texts.end());

    TEST_VOICE_OF<VOICE_TYPE_HA> ha(factory);
    ha.CreateInformation();
    ha.CreateVoiceCommon();
    ha.EnsureVoiceElement(0);
    auto haGenerator = Generator(ROM_TYPE_TGQ2, UVF_BINARY_VERSION::Version1_2_1());
    haGenerator->Add(&ha);
    std::ostringstream out;
    EXPECT_FALSE(haGenerator->MakeVoiceRom(out, false));
    // The same voice goes through two generators, so the version alone decides: 1.2.1 refuses it
    // and 1.2.2 takes it.
    auto newGenerator = Generator(ROM_TYPE_TGQ2, UVF_BINARY_VERSION::Version1_2_2());
    newGenerator->Add(&ha);
    std::ostringstream out2;
    EXPECT_TRUE(newGenerator->MakeVoiceRom(out2, false));
}

} // namespace
} // namespace VSF
