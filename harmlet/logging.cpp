/*
 * Registers the std::clog handler first, so that the message logged right after it already has
 * somewhere to go.
 */
#include "harmlet/logging.h"

#include <iostream>
#include <memory>

#include "tonvec/logfault/logfault.h"

namespace harmlet {

void EnableLogging() {
  logfault::LogManager::Instance().AddHandler(
      std::make_unique<logfault::StreamHandler>(std::clog, logfault::LogLevel::TRACE));
  LFLOG_INFO << "Enable logging.";
}

}  // namespace harmlet
