// A UVF voice document as a content pack brings it: loaded through the voice factory, written
// as its binary record, and written back as UVF.

#include <new>
#include <sstream>
#include <stdexcept>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "fuzz/fuzz_input.h"

using namespace VSF;

namespace {

// What the library throws for a document it refuses: its codes and texts, and the failed
// conversion of a number text. Running out of memory is a finding, not a refusal.
template <class BODY>
bool Refused(BODY&& body)
{
    try {
        body();
        return false;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::length_error&) {
        throw;
    } catch (const std::exception&) {
    } catch (ERRCODE) {
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterVoiceTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TEST::MEMORY_STREAM_FACTORY files;
    std::unique_ptr<VSF_VOICE> voice;
    const bool refused = Refused([&] {
        std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
        voice = FACTORY::CreateVoice(stream, files, "P", FACTORY::WithoutAdditionalUVFVersionConversion);
    });
    if (refused || !voice) {
        return 0;
    }
    // The byte order varies with the input, so that both are covered without writing twice.
    UVF_BINARY_SETTING setting;
    setting.version = UVF_BINARY_VERSION(1, 2, 4);
    setting.endian = size % 2 == 0 ? ENDIAN_BIG : ENDIAN_LITTLE;
    std::ostringstream image;
    std::uint32_t reported = 0;
    if (!Refused([&] { reported = voice->MakeBin(image, setting); })) {
        // 0: the voice has no binary record (no element to write), which the voice image
        // refuses; otherwise the record is exactly the bytes written.
        FUZZ_CHECK(reported == 0 || reported == image.str().size());
    }
    std::ostringstream text;
    Refused([&] { voice->Output(text); });
    return 0;
}
