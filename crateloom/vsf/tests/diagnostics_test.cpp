/*
 * Exercises the process-wide message sink and the error codes thrown after a report. A
 * CAPTURING_MESSENGER becomes the current sink for one scope, the test reports through LIB, and
 * the captured records are compared. Because the current sink is shared state, each test must
 * leave `empty` current again, which the capturing object's destructor takes care of. The last
 * test runs the same path with concurrent reporters.
 */
#include "crateloom/vsf/diagnostics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "crateloom/vsf/tests/capturing_messenger.h"

namespace VSF::diagnostics_test {
namespace {

TEST(VsfMessenger, EmptySinkIsCurrentWhenNothingIsAttached)
{
    EXPECT_EQ(LIB::GetMessenger(), &empty);
}

TEST(VsfMessenger, ReportReachesTheAttachedSinkWithEveryField)
{
    TEST::CAPTURING_MESSENGER sink;
    LIB::Report(VMSG_ERROR, MSGCODE::VOICE_COMMON, "volume: Invalid value.", "vsf_vce_cmn", 42);

    const std::vector<VMSG> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].level, VMSG_ERROR);
    // The number is written out here, so a changed value of MSGCODE::VOICE_COMMON fails the test.
    EXPECT_EQ(messages[0].code, 0x10600U);
    EXPECT_EQ(messages[0].message, "volume: Invalid value.");
    EXPECT_EQ(messages[0].file, "vsf_vce_cmn");
    EXPECT_EQ(messages[0].line, 42U);
}

TEST(VsfMessenger, ReportWithoutExplicitPlaceRecordsTheCallersFileAndLine)
{
    TEST::CAPTURING_MESSENGER sink;
    // The Report call must stay on the line directly below this one; a line put between them makes
    // the expected number wrong.
    const unsigned line = __LINE__ + 1;
    LIB::Report(VMSG_NOTICE, MSGCODE::TABLES, "x");
    ASSERT_EQ(sink.Messages().size(), 1U);
    // Searches for the name because the recorded file may carry a directory in front.
    EXPECT_NE(sink.Messages()[0].file.find("diagnostics_test.cpp"), std::string::npos);
    EXPECT_EQ(sink.Messages()[0].line, line);
}

TEST(VsfMessenger, DetachOfASinkThatIsNotCurrentLeavesTheCurrentOne)
{
    TEST::CAPTURING_MESSENGER current;
    TEST::CAPTURING_MESSENGER other;    // attaches itself over `current`
    DetachMessenger(current);           // not current: nothing changes
    EXPECT_EQ(LIB::GetMessenger(), &other);
    // Detaching the current sink falls back to `empty`, not to the sink attached before it: sinks
    // do not stack. The destructors then detach both objects once more, while neither is current.
    DetachMessenger(other);
    EXPECT_EQ(LIB::GetMessenger(), &empty);
}

struct ErrcodeCase {
    ERRCODE error;
    const char* text; // empty: thrown without a message
};

class ReportAndThrowTest : public ::testing::TestWithParam<ErrcodeCase> {};

// The message has to arrive before the exception leaves ReportAndThrow. Codes with an empty
// expected text must throw without logging, which the two last cases cover.
TEST_P(ReportAndThrowTest, LogsTheCodesTextAtLevelFourThenThrowsTheCode)
{
    TEST::CAPTURING_MESSENGER sink;
    try {
        LIB::ReportAndThrow(GetParam().error, MSGCODE::ELEMENT_BANK);
        FAIL() << "no throw";
    } catch (ERRCODE thrown) {
        EXPECT_EQ(thrown, GetParam().error);
    }
    const std::vector<VMSG> messages = sink.Messages();
    if (std::string(GetParam().text).empty()) {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_EQ(messages[0].level, VMSG_FATAL);
        EXPECT_EQ(messages[0].code, MSGCODE::ELEMENT_BANK);
        EXPECT_EQ(messages[0].message, GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(VsfCodes, ReportAndThrowTest,
                         ::testing::Values(ErrcodeCase{ERRCODE_MAX_INDEX_OVER, "Max index over."},
                                           ErrcodeCase{ERRCODE_NOT_EXIST, "Not exist."},
                                           ErrcodeCase{ERRCODE_MAX_COUNT_OVER, "Max count over."},
                                           ErrcodeCase{ERRCODE_BAD_CAST, "Bad cast."},
                                           ErrcodeCase{ERRCODE_INVALID_ROM_TYPE, ""},
                                           ErrcodeCase{ERRCODE_EMPTY_ATTRIBUTE, ""}));

// Plain numbers make a reordered or inserted enumerator fail here. They are not consecutive: 4099
// is followed by 4101.
TEST(VsfMessenger, ErrcodeValuesAreTheLibraryInterface)
{
    EXPECT_EQ(ERRCODE_MAX_INDEX_OVER, 4096);
    EXPECT_EQ(ERRCODE_NOT_EXIST, 4097);
    EXPECT_EQ(ERRCODE_MAX_COUNT_OVER, 4098);
    EXPECT_EQ(ERRCODE_BAD_CAST, 4099);
    EXPECT_EQ(ERRCODE_INVALID_ROM_TYPE, 4101);
    EXPECT_EQ(ERRCODE_EMPTY_ATTRIBUTE, 12288);
}

// Reports from several threads while the sink is attached and detached: every report reaches
// either the sink or nothing, and the sink can be destroyed right after its detach.
TEST(VsfMessenger, AttachDetachAndReportFromSeveralThreads)
{
    constexpr int reportsPerThread = 2000;
    std::atomic<bool> stop{false};
    std::vector<std::thread> reporters;
    for (int t = 0; t < 4; ++t) {
        // Captures just the stop flag; reportsPerThread is a constant expression and needs no
        // capture.
        reporters.emplace_back([&stop] {
            for (int i = 0; i < reportsPerThread && !stop; ++i) {
                LIB::Report(VMSG_NOTICE, MSGCODE::TABLES, "x", "f", 1);
            }
        });
    }
    std::size_t received = 0;
    for (int round = 0; round < 200; ++round) {
        TEST::CAPTURING_MESSENGER sink; // attached here, detached and destroyed at the end of the round
        // A snapshot taken before the round ends, so later reports of that round go uncounted.
        // That is why the final check is an upper bound of 4 * 2000 = 8000, and zero received is
        // also valid.
        received += sink.Messages().size();
    }
    // Lets the reporters finish early. They must be joined before the vector goes away, since
    // destroying a joinable std::thread ends the program.
    stop = true;
    for (std::thread& reporter : reporters) {
        reporter.join();
    }
    EXPECT_EQ(LIB::GetMessenger(), &empty);
    EXPECT_LE(received, 4U * reportsPerThread);
}

} // namespace
} // namespace VSF::diagnostics_test
