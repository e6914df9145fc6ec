// The pack install file as the keyboard receives it: read with every size and range checked.
// What reads, writes back to a file that reads as the same thing.

#include "crateloom/install/pack_file.h"
#include "fuzz/fuzz_input.h"

using namespace Application;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto file = PackFile::read(std::span<const std::uint8_t>(data, size));
    if (!file) {
        FUZZ_CHECK(file.error().offset <= size);
        return 0;
    }
    const PackFile::Bytes written = PackFile::write(*file);
    auto again = PackFile::read(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *file);
    return 0;
}
