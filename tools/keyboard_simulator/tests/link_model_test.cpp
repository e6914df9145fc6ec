// The link model between the program and the simulated keyboard: what its text says, bytes carried
// whole and in order each way under a delay and a rate, and a link lost at a chosen byte.

#include <gtest/gtest.h>

#include "tools/keyboard_simulator/link_model.h"

namespace crateloom::tools {
namespace {

using namespace std::chrono_literals;

struct ModelText {
    const char* name;
    const char* text;
    std::optional<LinkModel> model;  // nothing: refused
};

class LinkModelTextTest : public ::testing::TestWithParam<ModelText> {};

TEST_P(LinkModelTextTest, IsReadOrRefused) {
    const auto parsed = parseLinkModel(GetParam().text);
    if (GetParam().model) {
        ASSERT_TRUE(std::holds_alternative<LinkModel>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<LinkModel>(parsed), *GetParam().model);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_FALSE(std::get<std::string>(parsed).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LinkModelTextTest,
    ::testing::Values(ModelText{"Ideal", "", LinkModel{}},
                      ModelText{"DelayAndRate", "delay=5,rate=12500000", LinkModel{5ms, 12'500'000, {}}},
                      ModelText{"FractionOfAMillisecond", "delay=0.25", LinkModel{250us, 0, {}}},
                      ModelText{"LostAfter", "lost-after=4096", LinkModel{0us, 0, 4096}},
                      ModelText{"NotANumber", "delay=soon", std::nullopt},
                      ModelText{"Negative", "rate=-1", std::nullopt},
                      ModelText{"UnknownKey", "speed=3", std::nullopt},
                      ModelText{"NoValue", "delay", std::nullopt}),
    [](const auto& info) { return info.param.name; });

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Everything a way carries until it ends.
std::string drain(ModelledLink& link, ModelledLink::Way way) {
    std::string carried;
    while (auto bytes = link.take(way)) carried.append(bytes->begin(), bytes->end());
    return carried;
}

TEST(ModelledLinkTest, CarriesEachWayWholeAndInOrder) {
    ModelledLink link({1ms, 1'000'000, {}});
    for (const char* piece : {"one ", "two ", "three"}) {
        ASSERT_TRUE(link.put(ModelledLink::ToKeyboard, bytesOf(piece)));
    }
    ASSERT_TRUE(link.put(ModelledLink::ToProgram, bytesOf("reply")));
    link.end(ModelledLink::ToKeyboard);
    link.end(ModelledLink::ToProgram);

    EXPECT_EQ(drain(link, ModelledLink::ToKeyboard), "one two three");
    EXPECT_EQ(drain(link, ModelledLink::ToProgram), "reply");
    EXPECT_TRUE(link.ended(ModelledLink::ToKeyboard));
    EXPECT_FALSE(link.put(ModelledLink::ToKeyboard, bytesOf("late")));
}

TEST(ModelledLinkTest, BytesStillOnTheWayAreNotTakenBeforeTheirTime) {
    ModelledLink link({std::chrono::hours(1), 0, {}});
    ASSERT_TRUE(link.put(ModelledLink::ToKeyboard, bytesOf("far")));
    EXPECT_FALSE(link.take(ModelledLink::ToKeyboard, ModelledLink::Clock::now()));
}

TEST(ModelledLinkTest, IsLostAtTheChosenByteAndComesBackWhenReset) {
    ModelledLink link({0us, 0, 10});
    ASSERT_TRUE(link.put(ModelledLink::ToKeyboard, bytesOf("123456")));
    // The tenth byte crosses the link in the other way: the link goes, and what was on it.
    EXPECT_FALSE(link.put(ModelledLink::ToProgram, bytesOf("7890")));
    EXPECT_TRUE(link.lost());
    EXPECT_FALSE(link.take(ModelledLink::ToKeyboard));
    EXPECT_FALSE(link.put(ModelledLink::ToKeyboard, bytesOf("x")));

    link.reset({});
    EXPECT_FALSE(link.lost());
    ASSERT_TRUE(link.put(ModelledLink::ToKeyboard, bytesOf("again")));
    link.end(ModelledLink::ToKeyboard);
    EXPECT_EQ(drain(link, ModelledLink::ToKeyboard), "again");
}

}  // namespace
}  // namespace crateloom::tools
