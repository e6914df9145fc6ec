/*
 * Checks how a log message is printed, which handlers receive it and how logging behaves with
 * several threads. An LFLOG_ statement collects its text and passes it through the process-wide
 * LogManager to the handlers whose level admits it. Handlers stay registered until the process
 * ends, so each test adds to what the earlier ones left, and the targets that handlers write into
 * are static. The line format tests avoid the manager by calling Handler::PrintMessage directly.
 */
#include "tonvec/logfault/logfault.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

#include "tonvec/utils/logging.h"

namespace logfault {
namespace {

using namespace std::chrono;

// Counts how often it is formatted, to show when a statement builds its text.
struct FormatCounter {
  // Not owned; it is a pointer so that the const operator<< below can still count.
  int* count;
};
std::ostream& operator<<(std::ostream& out, const FormatCounter& counter) {
  ++*counter.count;
  return out << "counted";
}

class RecordingHandler : public Handler {
 public:
  // The vector is borrowed and must live as long as the handler, which after registration means
  // until the process ends.
  RecordingHandler(LogLevel level, std::vector<std::string>* texts) : Handler(level), texts_(texts) {}
  void LogMessage(const Message& message) override { texts_->push_back(message.text); }

 private:
  std::vector<std::string>* texts_;
};

// Takes the time as an argument instead of the clock, so that a printed line can be compared in
// full.
Message At(Message::TimePoint when, LogLevel level, std::string text) { return Message{std::move(text), when, level}; }

std::string Print(const Message& message) {
  std::ostringstream out;
  Handler::PrintMessage(out, message);
  return out.str();
}

// The id differs from run to run, so the expected text is built from the id of the calling thread.
// It matches only if the message is printed on that same thread.
std::string ThreadId() {
  std::ostringstream out;
  out << "0x" << std::hex << static_cast<unsigned long>(pthread_self());
  return out.str();
}

// Lines show local time with the zone's name, so each test runs with TZ set to UTC and the former
// setting is put back afterwards. The tzset calls make the C library take up the changed variable.
class LineFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer from getenv. An unset
    // variable is remembered as nullopt, since an unset TZ and an empty one mean different things.
    saved_tz_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_tz_) {
      setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // 2023-11-14 22:13:20 UTC
  static Message::TimePoint Second() { return Message::TimePoint(seconds(1700000000)); }

 private:
  std::optional<std::string> saved_tz_;
};

// The manager is shared by the whole process and handlers cannot be removed, so this test
// relies on running before anything registers a handler (ctest runs each test alone).
TEST(LogManagerTest, NothingIsFormattedWithoutHandlers) {
  // DISABLED is the lowest level, admitted by a handler of any level, so this asks whether any
  // handler exists at all.
  if (LogManager::Instance().WouldLog(LogLevel::DISABLED)) {
    GTEST_SKIP() << "a handler was registered earlier in this process";
  }
  int formatted = 0;
  // With no handler to receive it, the statement must not even run operator<< on its operands; the
  // counter would show it.
  LFLOG_ERROR << FormatCounter{&formatted};
  EXPECT_EQ(formatted, 0);
  EXPECT_FALSE(LogManager::Instance().WouldLog(LogLevel::ERROR));
}

TEST_F(LineFormatTest, WritesTimeLevelThreadAndText) {
  EXPECT_EQ(Print(At(Second(), LogLevel::ERROR, "Failed to open audio file 'x.wav'")),
            "2023-11-14 22:13:20.000 UTC ERROR " + ThreadId() + " Failed to open audio file 'x.wav'");
}

TEST_F(LineFormatTest, MillisecondsAreTruncatedAndPaddedToThreeDigits) {
  // 5999 microseconds are 5.999 ms, cut to 005 and not rounded to 006.
  EXPECT_EQ(Print(At(Second() + microseconds(5999), LogLevel::INFO, "t")),
            "2023-11-14 22:13:20.005 UTC INFO " + ThreadId() + " t");
  // An empty text still leaves the space after the thread id.
  EXPECT_EQ(Print(At(Second() + microseconds(123456), LogLevel::TRACE, "")),
            "2023-11-14 22:13:20.123 UTC TRACE " + ThreadId() + " ");
}

TEST_F(LineFormatTest, TimesBeforeTheEpochNeverPrintALaterSecond) {
  // 1.5 s before the epoch lies in second -2, at 500 ms. Truncating towards zero would pick second
  // -1 and print 23:59:59.
  EXPECT_EQ(Print(At(Message::TimePoint(milliseconds(-1500)), LogLevel::WARNING, "early")),
            "1969-12-31 23:59:58.500 UTC WARNING " + ThreadId() + " early");
}

TEST(HandlerTest, LevelNamesAreFixed) {
  const std::vector<std::string> names = {"DISABLED", "ERROR", "WARNING", "NOTICE", "INFO", "DEBUGGING", "TRACE"};
  for (int level = 0; level <= 6; ++level) {
    EXPECT_EQ(Handler::LevelName(static_cast<LogLevel>(level)), names[static_cast<std::size_t>(level)]);
  }
  EXPECT_THROW(Handler::LevelName(static_cast<LogLevel>(7)), std::out_of_range);
  EXPECT_THROW(Handler::LevelName(static_cast<LogLevel>(-1)), std::out_of_range);
}

TEST(LogManagerTest, HandlersReceiveOnlyTheLevelsTheyAdmit) {
  // Handlers stay registered for the whole process, so what they write into must too.
  static std::vector<std::string> warnings;
  static std::vector<std::string> everything;
  // A handler admits its own level and the more severe ones, which have lower numbers: WARNING is
  // 2 and takes ERROR, 1, but not NOTICE, 3.
  LogManager::Instance().AddHandler(std::make_unique<RecordingHandler>(LogLevel::WARNING, &warnings));
  LogManager::Instance().AddHandler(std::make_unique<RecordingHandler>(LogLevel::TRACE, &everything));

  LFLOG_ERROR << "e";
  LFLOG_WARN << "w";
  LFLOG_NOTICE << "n";
  LFLOG_INFO << "i";
  LFLOG_DEBUG << "d";
  LFLOG_TRACE << "t";

  EXPECT_EQ(warnings, (std::vector<std::string>{"e", "w"}));
  EXPECT_EQ(everything, (std::vector<std::string>{"e", "w", "n", "i", "d", "t"}));
  EXPECT_TRUE(LogManager::Instance().WouldLog(LogLevel::TRACE));
}

TEST(LogManagerTest, EnableLoggingWritesEveryLineToClogOncePerCall) {
  std::ostringstream captured;
  // The buffer of std::clog is swapped for the duration of the messages and must be put back
  // before captured is destroyed, because the handlers go on writing to std::clog.
  std::streambuf* original = std::clog.rdbuf(captured.rdbuf());
  tonvec::utils::EnableLogging();
  tonvec::utils::EnableLogging();
  LFLOG_INFO << "Loaded ONNX model from bytes.";
  std::clog.rdbuf(original);

  // This test does not set TZ, so the pattern takes any zone name, or none.
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \S* ?INFO 0x[0-9a-f]+ Loaded ONNX model from bytes\.\n)");
  const std::string text = captured.str();
  const auto count = std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator());
  // Each EnableLogging call adds a handler of its own, so one message comes out as two lines.
  EXPECT_EQ(count, 2) << text;
}

TEST(LogManagerTest, LinesFromSeveralThreadsDoNotInterleave) {
  static std::ostringstream out;
  LogManager::Instance().AddHandler(std::make_unique<StreamHandler>(out, LogLevel::ERROR));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        LFLOG_ERROR << "thread " << t << " line " << i;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Read only after all threads are joined, so no handler is still writing to out. Interleaved
  // writes would leave a line that fails the pattern; lost ones would bring the count below 4 *
  // 200 = 800.
  std::istringstream lines(out.str());
  const std::regex whole(R"(.* ERROR 0x[0-9a-f]+ thread \d line \d+)");
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
  }
  EXPECT_EQ(count, 800);
}

class CountingHandler : public Handler {
 public:
  CountingHandler(LogLevel level, std::atomic<int>* count) : Handler(level), count_(count) {}
  void LogMessage(const Message&) override { ++*count_; }

 private:
  // Atomic because messages arrive from several threads while the test reads the count.
  std::atomic<int>* count_;
};

TEST(LogManagerTest, HandlersMayBeAddedWhileOtherThreadsLog) {
  static std::atomic<int> received{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> loggers;
  for (int t = 0; t < 3; ++t) {
    loggers.emplace_back([&stop] {
      while (!stop.load()) {
        LFLOG_NOTICE << "busy";
      }
    });
  }
  // Handlers of level DISABLED do not admit NOTICE, so these twenty change the list under the
  // running loggers but leave received at 0.
  for (int i = 0; i < 20; ++i) {
    LogManager::Instance().AddHandler(std::make_unique<CountingHandler>(LogLevel::DISABLED, &received));
  }
  LogManager::Instance().AddHandler(std::make_unique<CountingHandler>(LogLevel::NOTICE, &received));
  // Only the NOTICE handler can end this wait, which shows that a handler added during logging
  // gets messages. The loggers have to be running still, so stop is set afterwards.
  while (received.load() == 0) {
    std::this_thread::yield();
  }
  stop.store(true);
  for (std::thread& thread : loggers) {
    thread.join();
  }
  EXPECT_TRUE(LogManager::Instance().WouldLog(LogLevel::NOTICE));
}

}  // namespace
}  // namespace logfault
