#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tonvec/logfault/logfault.h"

namespace tonvec::testing {

// Collects every message of this process from the first use on. Handlers cannot be
// removed, so one collector serves all tests of an executable; Clear() starts afresh.
class LogCapture {
 public:
  static LogCapture& Instance() {
    static LogCapture* capture = [] {
      auto* instance = new LogCapture();
      logfault::LogManager::Instance().AddHandler(std::make_unique<Collector>(instance));
      return instance;
    }();
    return *capture;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

  // (level, text) of each message since the last Clear.
  std::vector<std::pair<logfault::LogLevel, std::string>> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  std::vector<std::string> Texts(logfault::LogLevel level) {
    std::vector<std::string> texts;
    for (const auto& [line_level, text] : Lines()) {
      if (line_level == level) {
        texts.push_back(text);
      }
    }
    return texts;
  }

 private:
  class Collector : public logfault::Handler {
   public:
    explicit Collector(LogCapture* capture) : Handler(logfault::LogLevel::TRACE), capture_(capture) {}
    void LogMessage(const logfault::Message& message) override {
      std::lock_guard lock(capture_->mutex_);
      capture_->lines_.emplace_back(message.level, message.text);
    }

   private:
    LogCapture* capture_;
  };

  std::mutex mutex_;
  std::vector<std::pair<logfault::LogLevel, std::string>> lines_;
};

}  // namespace tonvec::testing
