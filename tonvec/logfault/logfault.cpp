/*
 * Turns each log statement into one line for every handler that admits its level. A Log object
 * gathers the text; its destructor stamps the message and passes it to the one LogManager, which
 * offers it to the handlers under a mutex. StreamHandler formats it through PrintMessage and
 * flushes. Until a handler is added, as EnableLogging does, the has_handlers_ flag stays false and
 * the macros build no text.
 */
#include "tonvec/logfault/logfault.h"

#include <pthread.h>

#include <array>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <locale>

#include "tonvec/utils/logging.h"

namespace logfault {

Handler::~Handler() = default;

const std::string& Handler::LevelName(LogLevel level) {
  static const std::array<std::string, 7> names = {"DISABLED", "ERROR",     "WARNING", "NOTICE",
                                                   "INFO",     "DEBUGGING", "TRACE"};
  return names.at(static_cast<std::size_t>(level));
}

void Handler::PrintMessage(std::ostream& out, const Message& message) {
  using namespace std::chrono;
  std::time_t seconds = system_clock::to_time_t(message.when);
  // to_time_t may round up; the printed second must never lie after the message.
  if (time_point_cast<microseconds>(system_clock::from_time_t(seconds)) > message.when) {
    // A moment 0.3 s before 1970 that converts to 0 becomes -1 here, leaving 700 ms, so the
    // printed fraction stays within 0..999.
    --seconds;
  }
  std::tm local{};
  if (localtime_r(&seconds, &local) != nullptr) {
    const auto micros = message.when - time_point_cast<microseconds>(system_clock::from_time_t(seconds));
    out << std::put_time(&local, "%Y-%m-%d %H:%M:%S.") << std::setfill('0') << std::setw(3)
        << duration_cast<milliseconds>(micros).count() << std::setfill(' ')
        << std::put_time(&local, " %Z");
  } else {
    out << "0000-00-00 00:00:00.000";
  }

  std::ostringstream thread_id;
  // A global locale with digit grouping could otherwise put separators into the id.
  thread_id.imbue(std::locale::classic());
  thread_id << "0x" << std::hex << static_cast<unsigned long>(pthread_self());

  out << ' ' << LevelName(message.level) << ' ' << thread_id.str() << ' ' << message.text;
}

void StreamHandler::LogMessage(const Message& message) {
  PrintMessage(out, message);
  out << '\n';
  out.flush();
}

LogManager& LogManager::Instance() {
  static LogManager manager;
  return manager;
}

LogManager::~LogManager() {
  // Last registered goes first, mirroring registration.
  while (!handlers_.empty()) {
    handlers_.pop_back();
  }
}

void LogManager::AddHandler(std::unique_ptr<Handler> handler) {
  std::lock_guard lock(mutex_);
  if (static_cast<int>(level_.load()) < static_cast<int>(handler->level)) {
    level_.store(handler->level, std::memory_order_release);
  }
  handlers_.push_back(std::move(handler));
  // Set last: WouldLog tests this flag first, so a thread that sees it true also sees the raised
  // level.
  has_handlers_.store(true, std::memory_order_release);
}

void LogManager::Dispatch(const Message& message) {
  // Held while the handlers run, which keeps lines whole. A handler must not log from LogMessage,
  // as the mutex is not recursive.
  std::lock_guard lock(mutex_);
  for (const auto& handler : handlers_) {
    if (static_cast<int>(handler->level) >= static_cast<int>(message.level)) {
      handler->LogMessage(message);
    }
  }
}

Log::~Log() {
  const Message message{out_.str(),
                        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()),
                        level_};
  LogManager::Instance().Dispatch(message);
}

}  // namespace logfault

namespace tonvec::utils {

// Each call adds another handler, so a second call prints every line twice.
void EnableLogging() {
  logfault::LogManager::Instance().AddHandler(
      std::make_unique<logfault::StreamHandler>(std::clog, logfault::LogLevel::TRACE));
}

}  // namespace tonvec::utils
