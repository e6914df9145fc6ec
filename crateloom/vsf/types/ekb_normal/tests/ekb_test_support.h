#pragma once
// Small verbs for the EKB voice type tests (and the organ flute's, which shares their levels):
// settings, a block's bytes, a block read back from its own UVF text or from a fixture, two
// voices compared part by part.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/version.h"
#include "crateloom/vsf/voice/voice_data.h"
#include "crateloom/vsf/voice/tests/hex_bytes.h"
#include "crateloom/vsf/voice/tests/record_bytes.h"
#include "crateloom/vsf/xml_stream.h"

namespace VSF::TEST {

inline UVF_BINARY_SETTING Setting(ENDIAN_TYPE endian,
                                  const UVF_BINARY_VERSION& version = UVF_BINARY_VERSION::LatestVersion(),
                                  BIN_TYPE target = BIN_TYPE_TGQ2, const std::string& model = "")
{
    UVF_BINARY_SETTING setting;
    setting.endian = endian;
    setting.version = version;
    setting.binType = target;
    setting.modelName = model;
    return setting;
}

// Reads `xml` (one block, common, element or bank element) into `object`.
template <class Object>
bool LoadFrom(Object& object, const std::string& xml, const UVF_VERSION& version = UVF_VERSION::LatestVersion())
{
    std::istringstream stream(xml);
    STANDARD_XML_STREAM_READER reader(stream);
    reader.ReadNextStartElement();
    return object.Load(&reader, version);
}

// The object's own UVF text.
template <class Object>
std::string UvfTextOf(Object& object)
{
    return object.MakeUVF().ToString(0);
}

// ---- Golden records and clamps of the blocks the EKB types share --------------------------

// A block's record written for a setting.
using RECORD_WRITER = std::function<std::vector<unsigned char>(const UVF_BINARY_SETTING&)>;

// A default block of the class, `set` applied to its record.
template <class Block>
RECORD_WRITER Written(std::function<void(typename Block::RECORD&)> set = [](typename Block::RECORD&) {})
{
    return [set](const UVF_BINARY_SETTING& setting) {
        Block block;
        set(block.GetData());
        return BinOf(block, setting);
    };
}

struct GOLDEN_CASE {
    const char* name;
    RECORD_WRITER write;
    std::string bigEndian;
    std::string littleEndian;
};

inline void ExpectGolden(const GOLDEN_CASE& golden)
{
    EXPECT_EQ(golden.write(Setting(ENDIAN_BIG)), HexBytes(golden.bigEndian));
    EXPECT_EQ(golden.write(Setting(ENDIAN_LITTLE)), HexBytes(golden.littleEndian));
}

// The default 80-byte filter record: cutoffs clamped, the second filter's output off.
inline const std::string defaultFilterBE = "00 00 00 00 80 80 80 80 80 00 "
                                           "00 00 00 00 00 00 00 00 00 00 00 00 "
                                           "FF FF FF FF FF FF FF FF FF FF 0F FF FF 00 FF FF 00 F0 "
                                           "10 20 5D C0 30 00 00 00 00 00 FF FF FF FF FF FF FF FF FF FF "
                                           "10 20 5D C0 30 00 01 31 00 00 FF FF FF FF FF FF FF FF FF FF";
inline const std::string defaultFilterLE = "00 00 00 00 80 80 80 80 80 00 "
                                           "00 00 00 00 00 00 00 00 00 00 00 00 "
                                           "FF FF FF FF FF FF FF FF FF FF 0F FF FF 00 FF FF 00 F0 "
                                           "10 20 C0 5D 30 00 00 00 00 00 FF FF FF FF FF FF FF FF FF FF "
                                           "10 20 C0 5D 30 00 31 01 00 00 FF FF FF FF FF FF FF FF FF FF";

// One value set into a default block: the big-endian bytes at `offset` and the notice it gives
// ("" for none).
struct CLAMP_CASE {
    const char* name;
    std::function<std::vector<unsigned char>()> write;
    std::size_t offset;
    std::string bytes;
    std::string notice;
};

template <class Block>
std::function<std::vector<unsigned char>()> With(std::function<void(typename Block::RECORD&)> set)
{
    return [set] { return Written<Block>(set)(Setting(ENDIAN_BIG)); };
}

// A filter whose cutoffs are in range (the default 120000 Hz is not), so that a case reports
// only its own clamp.
template <class Filter>
std::function<std::vector<unsigned char>()> WithFilter(std::function<void(typename Filter::RECORD&)> set)
{
    return With<Filter>([set](typename Filter::RECORD& r) {
        r.dcfCutoff = 1000.0;
        r.dcf2Cutoff = 1000.0;
        set(r);
    });
}

// The default cutoffs (120000 Hz) are above the range: writing a default filter gives one
// notice per filter, and nothing else.
template <class Filter>
void ExpectDefaultFilterClampsBothCutoffs()
{
    CAPTURING_MESSENGER sink;
    Filter block;
    BinOf(block, Setting(ENDIAN_BIG));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"dcfCutoff: Rounded to the range. (0..24000)",
                                                      "dcf2Cutoff: Rounded to the range. (0..24000)"}));
}

// The case's bytes at its offset, and its notice among `notices` (alone, or none).
inline void ExpectClamp(const CLAMP_CASE& clamp, const std::vector<unsigned char>& bytes,
                        const std::vector<std::string>& notices)
{
    const std::vector<unsigned char> expected = HexBytes(clamp.bytes);
    ASSERT_GE(bytes.size(), clamp.offset + expected.size());
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(clamp.offset);
    EXPECT_EQ(std::vector<unsigned char>(from, from + static_cast<std::ptrdiff_t>(expected.size())), expected);
    if (clamp.notice.empty()) {
        EXPECT_TRUE(notices.empty()) << notices.front();
    } else {
        EXPECT_EQ(notices, std::vector<std::string>{clamp.notice});
    }
}

// Writing the oscillator for a product that is not its preset's fails with the product's
// message, one error under the oscillator's code, before a byte is written.
template <class Oscillator>
void ExpectUnknownProductRefused(Oscillator& block, const UVF_BINARY_SETTING& setting)
{
    CAPTURING_MESSENGER sink;
    std::ostringstream stream;
    try {
        block.MakeBin(stream, setting);
        ADD_FAILURE() << "no error";
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_STREQ(error.what(), "presetWaveformProduct: Unknown product.");
    }
    EXPECT_TRUE(stream.str().empty());
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::OSCILLATOR_BLOCK);
}

// Two voices of one type hold equal records, blocks and banks, element by element.
template <class Voice>
void ExpectSameVoice(const Voice& a, const Voice& b)
{
    const auto& ca = a.VsfVoiceCommon();
    const auto& cb = b.VsfVoiceCommon();
    EXPECT_TRUE(ca.GetData() == cb.GetData());
    ASSERT_EQ(ca.Elements().size(), cb.Elements().size());
    for (const auto& [number, element] : ca.Elements()) {
        const auto& other = cb.VsfVoiceElement(number);
        EXPECT_TRUE(element->GetData() == other.GetData()) << number;
        // The EQ block has no UVF text; the seven parameter blocks must match.
        for (BLOCK_KIND kind : {BLOCK_KIND::Osc, BLOCK_KIND::Trg, BLOCK_KIND::Pan, BLOCK_KIND::Lfo, BLOCK_KIND::Pit,
                                BLOCK_KIND::Amp, BLOCK_KIND::Flt}) {
            const auto& mine = element->VsfBlockComposition();
            const auto& theirs = other.VsfBlockComposition();
            ASSERT_EQ(mine.HasBlock(kind), theirs.HasBlock(kind));
            if (mine.HasBlock(kind)) {
                EXPECT_TRUE(mine.VsfBlock(kind).GetRecord() == theirs.VsfBlock(kind).GetRecord()) << number;
            }
        }
        for (int bank = 0; bank <= MAX_BANK_INDEX; ++bank) {
            ASSERT_EQ(element->HasElementBank(bank), other.HasElementBank(bank));
            if (element->HasElementBank(bank)) {
                EXPECT_TRUE(element->VsfElementBank(bank) == other.VsfElementBank(bank)) << bank;
            }
        }
    }
}

} // namespace VSF::TEST
