#pragma once
// Small verbs for the EKB voice type tests (and the organ flute's, which shares their levels):
// settings, a block's bytes, a block read back from its own UVF text or from a fixture, two
// voices compared part by part.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "crateloom/vsf/version.h"
#include "crateloom/vsf/voice/voice_data.h"
#include "crateloom/vsf/voice/tests/hex_bytes.h"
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

template <class Block>
std::vector<unsigned char> BinOf(Block& block, const UVF_BINARY_SETTING& setting)
{
    std::ostringstream stream;
    const std::uint32_t size = block.MakeBin(stream, setting);
    const std::string bytes = stream.str();
    if (size != bytes.size()) {
        return {}; // the reported size always matches what was written
    }
    return BytesOf(bytes);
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
