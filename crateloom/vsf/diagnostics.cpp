/*
 * Keeps one process-wide message sink and delivers log records to it. Attaching and detaching take
 * the lock exclusively and swap the sink pointer, while Report holds it shared during the call to
 * the sink. ReportAndThrow builds on this: it looks up the code's text, reports it and then
 * throws.
 */
#include "crateloom/vsf/diagnostics.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace VSF {

EMPTY_MESSENGER empty;

namespace {

// Reports hold the lock shared while the sink runs, so detaching waits for reports in flight
// and a detached sink may be destroyed as soon as DetachMessenger returns.
std::shared_mutex& SinkMutex()
{
    static std::shared_mutex mutex;
    return mutex;
}

// Atomic because GetMessenger reads it without taking the lock.
std::atomic<VSF_MESSENGER*> currentSink{&empty};

} // namespace

VMSG::VMSG(VMSG_LEVEL level, std::uint32_t code, std::string message, std::string file, std::uint32_t line)
    : level(level), code(code), message(std::move(message)), file(std::move(file)), line(line)
{
}

void AttachMessenger(VSF_MESSENGER& sink)
{
    std::unique_lock lock(SinkMutex());
    currentSink.store(&sink);
}

void DetachMessenger(VSF_MESSENGER& sink)
{
    std::unique_lock lock(SinkMutex());
    VSF_MESSENGER* expected = &sink;
    // Swaps only if sink is still current, so detaching one that was already replaced leaves its
    // successor attached.
    currentSink.compare_exchange_strong(expected, &empty);
}

namespace LIB {

VSF_MESSENGER* GetMessenger()
{
    return currentSink.load();
}

void Report(VMSG_LEVEL level, std::uint32_t code, const std::string& text, const std::string& file,
            std::uint32_t line)
{
    // Shared locking lets several threads be inside LogOutput at once, so a sink must protect its
    // own data.
    std::shared_lock lock(SinkMutex());
    VSF_MESSENGER* sink = currentSink.load();
    // Returns before the record is built, which saves copying both strings when nothing is
    // attached.
    if (sink == nullptr || sink == &empty) {
        return;
    }
    const VMSG message(level, code, text, file, line);
    sink->LogOutput(message);
}

void Report(VMSG_LEVEL level, std::uint32_t code, const std::string& text, SOURCE_POSITION where)
{
    Report(level, code, text, where.file_name(), where.line());
}

const std::string& ErrcodeText(ERRCODE error)
{
    static const std::string maxIndexOver = "Max index over.";
    static const std::string notExist = "Not exist.";
    static const std::string maxCountOver = "Max count over.";
    static const std::string badCast = "Bad cast.";
    static const std::string none;
    switch (error) {
    case ERRCODE_MAX_INDEX_OVER:
        return maxIndexOver;
    case ERRCODE_NOT_EXIST:
        return notExist;
    case ERRCODE_MAX_COUNT_OVER:
        return maxCountOver;
    case ERRCODE_BAD_CAST:
        return badCast;
    // These codes have no text, so ReportAndThrow throws them without a report.
    case ERRCODE_INVALID_ROM_TYPE:
    case ERRCODE_EMPTY_ATTRIBUTE:
        break;
    }
    return none;
}

void ReportAndThrow(ERRCODE error, std::uint32_t code, SOURCE_POSITION where)
{
    const std::string& text = ErrcodeText(error);
    if (!text.empty()) {
        Report(VMSG_FATAL, code, text, where);
    }
    throw error;
}

} // namespace LIB
} // namespace VSF
