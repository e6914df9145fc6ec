#include "crateloom/vsf/types/voice_types.h"

#include <mutex>

namespace VSF {

void RegisterVoiceTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
    });
}

} // namespace VSF
