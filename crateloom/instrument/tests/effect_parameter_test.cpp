// The insertion-effect parameter events: when they are sent, their two forms, the bytes they
// may carry, and which models send them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "crateloom/instrument/registry.h"
#include "crateloom/vsf/voice/voice_info.h"

namespace {

using namespace Instrument::ModelSpec;

VSF::UVF_EFFECT_SET EffectSet(const std::string& specList)
{
    VSF::UVF_EFFECT_SET effectSet;
    effectSet.specList = specList;
    return effectSet;
}

// Only the first of the effect's parameters is set here; the others keep whatever the struct
// starts with, so a test that cares about another one sets it itself. The type is narrowed to
// eight bits, so pass 0 to 255.
VSF::UVF_INSERTION_EFFECT InsertionEffect(int typeMsb, double firstParameter)
{
    VSF::UVF_INSERTION_EFFECT effect;
    effect.typeMsb = static_cast<std::uint8_t>(typeMsb);
    effect.prm[0] = firstParameter;
    return effect;
}

class SPEC_LIST : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

// Expansion is all or nothing: sixteen events, or an empty list.
TEST_P(SPEC_LIST, ExpandedOnlyWhenAFieldAsksForIt)
{
    const SmfEventList events = SPEC::expandEffectParameterSMF(EffectSet(GetParam().first), InsertionEffect(5, 0));
    EXPECT_EQ(events.size(), GetParam().second ? 16u : 0u);
}

// The field must equal a whole comma-separated entry, in the same case and with no space trimmed.
// A match in the middle of the list counts, but a longer word that merely starts with the name
// does not.
INSTANTIATE_TEST_SUITE_P(Fields, SPEC_LIST,
                         ::testing::Values(std::pair{"", false}, std::pair{"needsInsertionEffect", true},
                                           std::pair{"a,needsInsertionEffect,b", true},
                                           std::pair{"needsInsertionEffectX", false},
                                           std::pair{" needsInsertionEffect", false},
                                           std::pair{"NEEDSINSERTIONEFFECT", false}));

TEST(EFFECT_PARAMETER_EVENTS, TwoByteFormSplitsIntoSevenBitGroups)
{
    VSF::UVF_INSERTION_EFFECT effect = InsertionEffect(5, 200.0);
    // The last parameter carries a fraction to show that 64.4 goes out as the whole number 64,
    // bytes 0x00 0x40.
    effect.prm[15] = 64.4;
    const SmfEventList events = SPEC::expandEffectParameterSMF(EffectSet("needsInsertionEffect"), effect);
    // Stops the test on a wrong count, because indexes 0 and 15 are read next.
    ASSERT_EQ(events.size(), 16u);
    // 200 is 1 * 128 + 72, so the high group 0x01 comes first and the low group 0x48 second. The
    // byte before them is the parameter index, 0x00 here and 0x0F for the last event.
    EXPECT_EQ(events[0], (std::vector<int>{0xF0, 0x0C, 0x43, 0x73, 0x01, 0x51, 0x08, 0x00, 0x12, 0x03, 0x00, 0x01,
                                           0x48, 0xF7}));
    EXPECT_EQ(events[15], (std::vector<int>{0xF0, 0x0C, 0x43, 0x73, 0x01, 0x51, 0x08, 0x00, 0x12, 0x03, 0x0F, 0x00,
                                            0x40, 0xF7}));
}

TEST(EFFECT_PARAMETER_EVENTS, OneByteFormCarriesOneDataByte)
{
    const SmfEventList events =
        SPEC::expandEffectParameterSMF(EffectSet("needsInsertionEffect"), InsertionEffect(4, 100.0));
    // With a single data byte the event is 13 long instead of 14, so its length byte drops from
    // 0x0C to 0x0B. 100 fits in seven bits and is sent as 0x64.
    EXPECT_EQ(events[0], (std::vector<int>{0xF0, 0x0B, 0x43, 0x73, 0x01, 0x51, 0x08, 0x00, 0x12, 0x03, 0x00, 0x64,
                                           0xF7}));
    EXPECT_EQ(events[1].size(), 13u);
}

class DATA_BYTES : public ::testing::TestWithParam<std::pair<int, double>> {};

TEST_P(DATA_BYTES, StayBelow0x80)
{
    const auto [typeMsb, value] = GetParam();
    const SmfEventList events =
        SPEC::expandEffectParameterSMF(EffectSet("needsInsertionEffect"), InsertionEffect(typeMsb, value));
    for (const std::vector<int>& event : events) {
        ASSERT_EQ(event.front(), 0xF0);
        ASSERT_EQ(event.back(), 0xF7);
        // The count leaves out 0xF0 and the length byte itself but includes the closing 0xF7: 14
        // bytes give 12.
        EXPECT_EQ(event[1], static_cast<int>(event.size()) - 2) << "length of what follows";
        // The bounds skip the framing bytes, the only two allowed to have the top bit set.
        for (std::size_t i = 1; i + 1 < event.size(); ++i) {
            EXPECT_LT(event[i], 0x80) << "byte " << i;
            EXPECT_GE(event[i], 0) << "byte " << i;
        }
    }
}

// The values sit on and past the edges of each form: 16383 is 127 * 128 + 127, the most two groups
// hold, and 128 is one too many for a single byte. NaN and infinity matter because converting them
// straight to an integer is undefined in C++.
INSTANTIATE_TEST_SUITE_P(
    Values, DATA_BYTES,
    ::testing::Values(std::pair{5, 0.0}, std::pair{5, 127.0}, std::pair{5, 128.0}, std::pair{5, 16383.0},
                      std::pair{5, 70000.0}, std::pair{5, -5.0}, std::pair{124, 255.0}, std::pair{4, 128.0},
                      std::pair{4, 1e9}, std::pair{4, -1.0}, std::pair{5, std::numeric_limits<double>::quiet_NaN()},
                      std::pair{4, std::numeric_limits<double>::infinity()}));

TEST(EFFECT_PARAMETER_EVENTS, ValuesOutsideTheFormAreHeldAtItsEnds)
{
    const auto first = [](int typeMsb, double value) {
        // Returns a copy of the first event, so it outlives the temporary list.
        return SPEC::expandEffectParameterSMF(EffectSet("needsInsertionEffect"), InsertionEffect(typeMsb, value))[0];
    };
    EXPECT_EQ(first(4, 300.0)[11], 0x7F);
    EXPECT_EQ(first(4, -3.0)[11], 0x00);
    // In the two-byte form both groups must saturate, giving 16383; masking 70000 to its low bits
    // would give a different value.
    EXPECT_EQ(first(5, 70000.0)[11], 0x7F);
    EXPECT_EQ(first(5, 70000.0)[12], 0x7F);
}

class MODEL_EVENTS : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(MODEL_EVENTS, ExpandingModels)
{
    const auto [model, expands] = GetParam();
    const SmfEventList events =
        getEffectParameterSMF(model, EffectSet("needsInsertionEffect"), InsertionEffect(5, 1.0));
    EXPECT_EQ(events.size(), expands ? 16u : 0u) << model;
    // Lookup by name and the call through the referred model must agree, including for an unknown
    // name, where both give an empty list.
    EXPECT_EQ(refer(model).getEffectParameterSMF(EffectSet("needsInsertionEffect"), InsertionEffect(5, 1.0)), events);
}

// The effect set and effect are the same in each case, so the model name alone decides the
// outcome.
INSTANTIATE_TEST_SUITE_P(Models, MODEL_EVENTS,
                         ::testing::Values(std::pair{"ZRD-QT21", true}, std::pair{"Kelvon-1", true},
                                           std::pair{"ZRD-QT32", true}, std::pair{"ZRD-QT52", true},
                                           std::pair{"Corvane", true}, std::pair{"Corvane2", true},
                                           std::pair{"ZRD-QK27", false}, std::pair{"MARISTEL5", false},
                                           std::pair{"ZRD-QK16", false}, std::pair{"no such model", false}));

} // namespace
