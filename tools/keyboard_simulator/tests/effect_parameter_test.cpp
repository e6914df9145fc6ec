// The effect-parameter changes the program's model descriptions write, as the simulated keyboard
// reads them: every value comes back as written, whatever its low byte.

#include <gtest/gtest.h>

#include "crateloom/instrument/effect_zrd_qk16.h"
#include "crateloom/instrument/model_spec.h"
#include "crateloom/vsf/voice/voice_info.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"

namespace crateloom::tools {
namespace {

namespace fs = std::filesystem;
using Instrument::ModelSpec::SmfEventList;

// The insertion effect's parameters 0 and 1 set to the two values, in the two-byte form.
SmfEventList insertionEffectEvents(double first, double second) {
    VSF::UVF_EFFECT_SET effectSet;
    effectSet.specList = "needsInsertionEffect";
    VSF::UVF_INSERTION_EFFECT effect;
    effect.typeMsb = 8;
    effect.prm[0] = first;
    effect.prm[1] = second;
    return Instrument::ModelSpec::SPEC::expandEffectParameterSMF(effectSet, effect);
}

struct WriterCase {
    const char* name;
    SmfEventList events;
};

class EffectParameterTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(EffectParameterTest, TheKeyboardReadsBackEveryValueWritten) {
    const fs::path root = makeTemporaryFolder("effect-parameters");
    KeyboardSimulator::Options options;
    options.root = root;
    options.model = *findModel("Corvane2");
    {
        KeyboardSimulator keyboard(std::move(options));
        KeyboardSimulator::Session session(keyboard);
        for (const std::vector<int>& event : GetParam().events) {
            // On the cable, the message without the file event's length byte.
            std::vector<uint8_t> message{0xF0};
            for (std::size_t i = 2; i < event.size(); ++i) message.push_back(static_cast<uint8_t>(event[i]));
            bool drop = true;
            EXPECT_TRUE(keyboard.handleMidi(session, message, drop).empty()) << "not answered";
            EXPECT_FALSE(drop);
        }
        // Cross Delay 2: 3650 (low byte 0x42) and 3750 (low byte 0xA6).
        EXPECT_EQ(keyboard.effectParameter(0), 3650);
        EXPECT_EQ(keyboard.effectParameter(1), 3750);
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, EffectParameterTest,
    ::testing::Values(WriterCase{"VariationOfTheEffectType", Instrument::ModelSpec::ZRD_QK16::dspVariationFast({8, 16})},
                      WriterCase{"VoiceInsertionEffect", insertionEffectEvents(3650.0, 3750.0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadEffectParameterChange, TakesOnlyWholeChangesOfSevenBitData) {
    const std::vector<uint8_t> header = {0xF0, 0x43, 0x73, 0x01, 0x51, 0x08, 0x00, 0x12, 0x03};
    const auto with = [&](std::vector<uint8_t> data) {
        std::vector<uint8_t> message = header;
        message.insert(message.end(), data.begin(), data.end());
        return readEffectParameterChange(message);
    };
    EXPECT_EQ(with({0x05, 0x7F, 0x7F, 0xF7}), (EffectParameterChange{5, 0x3FFF}));
    EXPECT_EQ(with({0x02, 0x64, 0xF7}), (EffectParameterChange{2, 100}));  // the one-byte form
    EXPECT_FALSE(with({0x00, 0x0E, 0xC2, 0xF7})) << "a data byte of 0x80 or more";
    EXPECT_FALSE(with({0x00, 0x0E, 0x42})) << "no F7";
    EXPECT_FALSE(with({0x00, 0xF7})) << "no value";
    EXPECT_FALSE(readEffectParameterChange(std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
}

}  // namespace
}  // namespace crateloom::tools
