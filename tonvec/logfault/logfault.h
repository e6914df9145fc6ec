#pragma once

// Process-wide logging shared by libtonvec and libharmlet. The one LogManager lives in
// libtonvec and is reached through its exported interface, so a single EnableLogging
// switches output on for both libraries.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tonvec/export.h"

namespace logfault {

// A handler of level L receives every message whose level is at most L.
enum class LogLevel : int { DISABLED = 0, ERROR = 1, WARNING = 2, NOTICE = 3, INFO = 4, DEBUGGING = 5, TRACE = 6 };

struct Message {
  using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

  std::string text;
  TimePoint when;
  LogLevel level;
};

class TONVEC_API Handler {
 public:
  explicit Handler(LogLevel level) : level(level) {}
  virtual ~Handler();
  virtual void LogMessage(const Message& message) = 0;

  // One log line without its line end: "<local time>.<ms> <zone> <LEVEL> 0x<thread> <text>".
  static void PrintMessage(std::ostream& out, const Message& message);
  // Throws std::out_of_range for a level outside 0..6.
  static const std::string& LevelName(LogLevel level);

  LogLevel level;
};

// Writes one line per message to a stream it does not own, and flushes it.
class TONVEC_API StreamHandler : public Handler {
 public:
  StreamHandler(std::ostream& out, LogLevel level) : Handler(level), out(out) {}
  void LogMessage(const Message& message) override;

 private:
  std::ostream& out;
};

class TONVEC_API LogManager {
 public:
  static LogManager& Instance();

  LogManager(const LogManager&) = delete;
  LogManager& operator=(const LogManager&) = delete;

  // Registers a handler for the rest of the process; raises the manager's level to the
  // handler's when that is higher. Handlers cannot be removed.
  void AddHandler(std::unique_ptr<Handler> handler);

  // True when some handler exists and the manager's level admits `level`. Lock-free, so a
  // statement that nobody listens to costs only this test.
  bool WouldLog(LogLevel level) const noexcept {
    return has_handlers_.load(std::memory_order_acquire) &&
           static_cast<int>(level_.load(std::memory_order_acquire)) >= static_cast<int>(level);
  }

  // Hands the message to every handler whose level admits it, in registration order.
  void Dispatch(const Message& message);

 private:
  LogManager() = default;
  ~LogManager();

  std::mutex mutex_;
  std::vector<std::unique_ptr<Handler>> handlers_;
  std::atomic<LogLevel> level_{LogLevel::ERROR};
  std::atomic<bool> has_handlers_{false};
};

// One log statement: text is written into Line(); the destructor stamps the time and
// dispatches the message.
class TONVEC_API Log {
 public:
  explicit Log(LogLevel level) : level_(level) {}
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  std::ostream& Line() { return out_; }

 private:
  LogLevel level_;
  std::ostringstream out_;
};

}  // namespace logfault

// Usage: LFLOG_ERROR << fmt::format("...", value);  The text is only built when some
// handler would receive it.
#define LFLOG_AT(lvl) \
  if (!::logfault::LogManager::Instance().WouldLog(lvl)) { \
  } else \
    ::logfault::Log(lvl).Line()

#define LFLOG_ERROR LFLOG_AT(::logfault::LogLevel::ERROR)
#define LFLOG_WARN LFLOG_AT(::logfault::LogLevel::WARNING)
#define LFLOG_NOTICE LFLOG_AT(::logfault::LogLevel::NOTICE)
#define LFLOG_INFO LFLOG_AT(::logfault::LogLevel::INFO)
#define LFLOG_DEBUG LFLOG_AT(::logfault::LogLevel::DEBUGGING)
#define LFLOG_TRACE LFLOG_AT(::logfault::LogLevel::TRACE)
