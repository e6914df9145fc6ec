/*
 * Pins the bytes that the bridge's protobuf messages produce and what they decode to, so that a
 * changed field number, type or default shows up as a failing test. Messages are filled,
 * serialised and then either compared as hex text or parsed into a fresh object. The last tests
 * cover the step before that, where text passes through bridgeText so that invalid UTF-8 cannot
 * spoil a whole message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crateloom/proto/bridge_text.h"
#include "vqz_contents_install_data.pb.h"
#include "vqz_contents_list.pb.h"
#include "vqz_model_data.pb.h"
#include "vqz_progress_info.pb.h"
#include "vqz_recommend_style_list.pb.h"

namespace {

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Iterating as unsigned char keeps bytes from 80 up positive; a negative value shifted right
    // would index before the digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A result code of 0 is the field's default and is not written, so success with no entries is zero
// bytes long. The receiver must accept empty input as a valid message, not as a missing one.
TEST(BridgeMessages, EmptyListWithSuccessCodeEncodesToNoBytes) {
    ContentsInfoListWithResultCode list;
    list.set_resultcode(0);
    const std::string wire = list.SerializeAsString();
    EXPECT_TRUE(wire.empty());

    ContentsInfoListWithResultCode decoded;
    ASSERT_TRUE(decoded.ParseFromString(wire));
    EXPECT_EQ(decoded.resultcode(), 0u);
    EXPECT_EQ(decoded.contentsinfolist_size(), 0);
}

TEST(BridgeMessages, EmptyBytesDecodeToDefaults) {
    ModelData model;
    ASSERT_TRUE(model.ParseFromString(std::string()));
    EXPECT_EQ(model.modelname(), "");
    EXPECT_EQ(model.modelversion(), "");
    EXPECT_EQ(model.modelserialnumber(), "");

    BridgeProgressInfo progress;
    ASSERT_TRUE(progress.ParseFromString(std::string()));
    EXPECT_EQ(progress.totalfilesize(), 0u);
    EXPECT_EQ(progress.progressper(), 0.0);
}

// An unset path and an empty one look the same to the receiver, since both decode to "".
TEST(BridgeMessages, EmptyDestPathIsNotOnTheWire) {
    ContentsInstallData data;
    data.set_newinstallfoldername("A");
    data.set_modelname("M");
    // Field 1 "A", field 6 "M"; no tag 0x2a for field 5.
    EXPECT_EQ(hex(data.SerializeAsString()), "0a 01 41 32 01 4d");

    ContentsInstallData decoded;
    ASSERT_TRUE(decoded.ParseFromString(data.SerializeAsString()));
    EXPECT_EQ(decoded.destpath(), "");
}

// The voices are added out of alphabetical order, so sorting anywhere on the way would be noticed.
TEST(BridgeMessages, InstalledVoiceTextsKeepTheirOrder) {
    ContentsInstallData data;
    auto* pack = data.add_installedpackdata();
    pack->set_packname("Pack");
    pack->set_installeddatapath("/tmp/pack");
    for (const char* voice : {"v3", "v1", "v2"}) pack->add_installedvoicedata(voice);

    ContentsInstallData decoded;
    ASSERT_TRUE(decoded.ParseFromString(data.SerializeAsString()));
    ASSERT_EQ(decoded.installedpackdata_size(), 1);
    const auto& voices = decoded.installedpackdata(0).installedvoicedata();
    EXPECT_EQ(std::vector<std::string>(voices.begin(), voices.end()),
              (std::vector<std::string>{"v3", "v1", "v2"}));
}

TEST(BridgeMessages, GoldenBytesOfScalarKinds) {
    BridgeProgressInfo progress;
    progress.set_totalfilesize(300);
    progress.set_totalsendsize(1);
    progress.set_progressper(0.5);
    // The varint 300 is 2 * 128 + 44, sent low group first with the continuation bit set: ac 02.
    // Tag 21 is field 4 with a 64-bit value, and the double 0.5 follows in little-endian order.
    EXPECT_EQ(hex(progress.SerializeAsString()), "08 ac 02 10 01 21 00 00 00 00 00 00 e0 3f");

    RecommendStyleList styles;
    auto* style = styles.add_recommendstylelist();
    style->set_styleid("s");
    style->set_score(1.0);
    // The nested message has 0c = 12 bytes: three for the id "s" and nine for the score, a tag
    // plus eight bytes.
    EXPECT_EQ(hex(styles.SerializeAsString()), "0a 0c 0a 01 73 11 00 00 00 00 00 00 f0 3f");

    // A failure adds its reason as field 2; a success, and an empty list without a reason,
    // encode as they always did.
    RecommendStyleList failed;
    failed.set_result(RECOMMEND_STYLE_AUDIO_TOO_SHORT);
    EXPECT_EQ(hex(failed.SerializeAsString()), "10 02");
    EXPECT_EQ(RecommendStyleList().SerializeAsString(), "");
}

struct Utf8Case {
    // Used as the gtest case name, so it has to be unique and free of spaces and punctuation.
    const char* name;
    std::string text;
    bool valid;
};

class BridgeTextTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(BridgeTextTest, InvalidUtf8BecomesEmptyText) {
    const auto& c = GetParam();
    EXPECT_EQ(bridge::isValidUtf8(c.text), c.valid);
    EXPECT_EQ(bridge::bridgeText(c.text), c.valid ? c.text : std::string());
}

// Each invalid text fails a different check: FC is no lead byte, E3 81 lacks its third byte, C0 AF
// is overlong, ED A0 80 decodes to D800, and F4 90 80 80 decodes to 110000, just past the last
// code point.
INSTANTIATE_TEST_SUITE_P(
    Texts, BridgeTextTest,
    testing::Values(Utf8Case{"ascii", "Pack 1", true}, Utf8Case{"empty", "", true},
                    Utf8Case{"umlaut", "M\xC3\xBCller", true},
                    Utf8Case{"fourByte", "\xF0\x9F\x8E\xB9", true},
                    Utf8Case{"latin1", "M\xFCller", false},
                    Utf8Case{"truncated", "\xE3\x81", false},
                    Utf8Case{"overlong", "\xC0\xAF", false},
                    Utf8Case{"surrogate", "\xED\xA0\x80", false},
                    Utf8Case{"beyondUnicode", "\xF4\x90\x80\x80", false}),
    [](const auto& info) { return std::string(info.param.name); });

// FF can never start a UTF-8 sequence, so the name goes out empty. The version still arrives,
// which shows that one bad text costs only its own field and not the message.
TEST(BridgeMessages, MessageBuiltWithBridgeTextStillEncodes) {
    ModelData model;
    model.set_modelname(bridge::bridgeText("\xFF\xFE"));
    model.set_modelversion("1.0");
    ModelData decoded;
    ASSERT_TRUE(decoded.ParseFromString(model.SerializeAsString()));
    EXPECT_EQ(decoded.modelname(), "");
    EXPECT_EQ(decoded.modelversion(), "1.0");
}

}  // namespace
