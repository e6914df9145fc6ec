#pragma once
// The caller's file and line for the diagnostics: std::source_location where the standard
// library provides it, else the compiler built-ins it rests on (clang 14 with libstdc++ 12, the
// fuzzing build's pair, lacks it).

#include <cstdint>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace VSF {

#if defined(__cpp_lib_source_location)
using SOURCE_POSITION = std::source_location;
#else
class SOURCE_POSITION {
public:
    static constexpr SOURCE_POSITION current(const char* file = __builtin_FILE(),
                                             std::uint_least32_t line = __builtin_LINE()) noexcept
    {
        SOURCE_POSITION position;
        position.file_ = file;
        position.line_ = line;
        return position;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }

private:
    const char* file_ = "";
    std::uint_least32_t line_ = 0;
};
#endif

} // namespace VSF
