#pragma once
// Voice-library diagnostics: the message record, the process-wide message sink and the
// error codes thrown when a lookup or creation cannot be served.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "crateloom/vsf/source_position.h"

namespace VSF {

// Severity of a message and what the library does after reporting it.
enum VMSG_LEVEL : std::int32_t {
    VMSG_INFO = 0,   // informational notice of the element reader
    VMSG_NOTICE = 2, // a value was adjusted or an element ignored; processing continues
    VMSG_ERROR = 3,  // the current operation gives up and reports failure
    VMSG_FATAL = 4,  // a VSF::ERRCODE is thrown right after the message
};

// Area codes: which part of the library a message concerns.
namespace MSGCODE {
inline constexpr std::uint32_t ROM_GENERATION = 0x10000;
inline constexpr std::uint32_t UVF_READ = 0x10100; // document reading, format update, ROM set-up
inline constexpr std::uint32_t INFORMATION = 0x10200;
inline constexpr std::uint32_t VOICE_SET = 0x10300;
inline constexpr std::uint32_t EFFECT_SET = 0x10400;
inline constexpr std::uint32_t INSERTION_EFFECT = 0x10500;
inline constexpr std::uint32_t VOICE_COMMON = 0x10600;
inline constexpr std::uint32_t VOICE_ELEMENT = 0x10700;
inline constexpr std::uint32_t ELEMENT_BANK = 0x10800;
inline constexpr std::uint32_t BLOCK_COMPOSITION = 0x10A00;
inline constexpr std::uint32_t OSCILLATOR_BLOCK = 0x10B00;
inline constexpr std::uint32_t TRIGGER_BLOCK = 0x10C00;
inline constexpr std::uint32_t PAN_BLOCK = 0x10D00;
inline constexpr std::uint32_t LFO_BLOCK = 0x10E00;
inline constexpr std::uint32_t PITCH_BLOCK = 0x10F00;
inline constexpr std::uint32_t AMPLITUDE_BLOCK = 0x11000;
inline constexpr std::uint32_t FILTER_BLOCK = 0x11100;
inline constexpr std::uint32_t EQ_BLOCK = 0x11200;
inline constexpr std::uint32_t WAVEFORM = 0x11300;
inline constexpr std::uint32_t KEYBANK = 0x11400;
inline constexpr std::uint32_t SAMPLE = 0x11500;
inline constexpr std::uint32_t ROM_BANK_TABLE = 0x1E000;
inline constexpr std::uint32_t ROM_PROGRAM_TABLE = 0x1E100;
inline constexpr std::uint32_t TABLES = 0x1F000;
inline constexpr std::uint32_t WAVE_FILE = 0x20000;
inline constexpr std::uint32_t WAVE_PROPERTY = 0x20100;
} // namespace MSGCODE

// One log record. A plain value: the sink receives it by reference for the call only.
struct VMSG {
    VMSG(VMSG_LEVEL level, std::uint32_t code, std::string message, std::string file, std::uint32_t line);

    VMSG_LEVEL level;
    std::uint32_t code;
    std::string message;
    std::string file;
    std::uint32_t line;
};

// A message sink. It must not keep the records it receives, and must not report, attach or
// detach from inside LogOutput (reports hold the sink lock while it runs).
class VSF_MESSENGER {
public:
    virtual ~VSF_MESSENGER() = default;
    virtual void LogOutput(const VMSG& message) = 0;
};

// The sink that discards everything; current from start-up.
class EMPTY_MESSENGER final : public VSF_MESSENGER {
public:
    void LogOutput(const VMSG&) override {}
};

extern EMPTY_MESSENGER empty;

// Thrown by value when a lookup or creation cannot be served.
enum ERRCODE : std::int32_t {
    ERRCODE_MAX_INDEX_OVER = 4096,   // index outside the allowed range
    ERRCODE_NOT_EXIST = 4097,        // the requested object does not exist
    ERRCODE_MAX_COUNT_OVER = 4098,   // no free number left for a new object
    ERRCODE_BAD_CAST = 4099,         // the object is of another type than requested
    ERRCODE_INVALID_ROM_TYPE = 4101, // ROM type outside 0..4
    ERRCODE_EMPTY_ATTRIBUTE = 0x3000 // a required integer attribute is empty
};

// A failed check of a binary conversion: carries exactly the message text that was logged
// before it was thrown. Writers that add context to the errors of their parts pass this one on
// unchanged.
class MESSAGE_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes `sink` current. The library does not own it; the host keeps it alive until detached.
void AttachMessenger(VSF_MESSENGER& sink);
// Makes the empty sink current again when `sink` is the current one; otherwise does nothing.
// When it returns, no report to `sink` is still in progress.
void DetachMessenger(VSF_MESSENGER& sink);

namespace LIB {

// The current sink (never null: the empty sink when nothing is attached).
VSF_MESSENGER* GetMessenger();

// Hands one record to the current sink. Safe to call from several threads.
void Report(VMSG_LEVEL level, std::uint32_t code, const std::string& text,
            const std::string& file, std::uint32_t line);
void Report(VMSG_LEVEL level, std::uint32_t code, const std::string& text,
            SOURCE_POSITION where = SOURCE_POSITION::current());

// The text logged before an ERRCODE is thrown ("Max index over." and so on; empty for codes
// that are thrown without a message).
const std::string& ErrcodeText(ERRCODE error);

// Reports the code's text at level 4 with the caller's area code, then throws the code.
[[noreturn]] void ReportAndThrow(ERRCODE error, std::uint32_t code,
                                 SOURCE_POSITION where = SOURCE_POSITION::current());

} // namespace LIB
} // namespace VSF
