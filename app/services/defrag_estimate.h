#pragma once

// How many bytes the installed voices would take after a clean-up of the expansion memory: the
// catalogue voices named in the keyboard's installed voice list, each counted once. The expansion
// drive page shows the free space from it; the drive view refreshes it whenever it reads the
// installed voices. UI thread only.

#include "app/services/contents_lists.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "vqz_contents_list.pb.h"

namespace app::services {

// Bytes of the installed voices after a clean-up; 0 until an estimate is made.
class DefragAfterSizeState : public Notifier<double> {
public:
    DefragAfterSizeState() : Notifier<double>(0.0) {}
    void set(double bytes) { setState(bytes); }
};

extern const Provider<DefragAfterSizeState> defragAfterSizeProvider;

// The sum of the `filesize` of every catalogue voice whose name is among the installed items
// of every pack of the reply. A voice counts once however often its name is installed; a
// `filesize` that is not a decimal number is left out.
double calcInstVoiceDataSize(const VoiceContentsList::List& catalogueVoices,
                             const ContentsInfoListWithResultCode& reply);
// The same over the catalogue voices held in `container`.
double calcInstVoiceDataSize(ProviderContainer& container,
                             const ContentsInfoListWithResultCode& reply);

// Reads the connected keyboard's installed voices and stores the estimate, whatever the reply's
// result code. Without a connected keyboard nothing changes. The page runs it under its busy
// indicator; a failed channel call fails it.
Task<> estimateFreeSpaceAfterDefrag(ProviderContainer& container);

}  // namespace app::services
