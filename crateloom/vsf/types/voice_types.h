#pragma once

namespace VSF {

// Registers every voice type with the voice factory and the format updater. Safe to call
// more than once and from several threads; call before the first voice is loaded.
void RegisterVoiceTypes();

} // namespace VSF
