#pragma once

// What is installed in the connected keyboard's expansion memory, as app state: one list per
// content kind, read from the native side through the channel client, and the total size of the
// installed waves. A read replaces the list with what the reply carries, whatever its result code;
// a failed call leaves the list as it was.

#include <memory>
#include <string>
#include <vector>

#include "app/services/controller.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "vqz_contents_list.pb.h"

namespace app::services {

using InstalledContents = std::vector<ContentsInfoWithPack>;

// The installed items of one kind, read with one of the channel client's listings. A load keeps
// its list alive until it ends: its container may go meanwhile.
class InstalledNameList : public Notifier<InstalledContents>,
                          public std::enable_shared_from_this<InstalledNameList> {
public:
    using Listing = Task<ContentsInfoListWithResultCode> (Controller::*)(std::string modelName);

    // Reads the list for the keyboard's model and completes with the reply's result code.
    Task<ResultCode> load(std::string modelName);

protected:
    explicit InstalledNameList(Listing listing) : Notifier(InstalledContents{}), listing_(listing) {}

private:
    Listing listing_;
};

class InstrumentStyleNameList : public InstalledNameList {
public:
    InstrumentStyleNameList() : InstalledNameList(&Controller::getInstalledStyleList) {}
    Task<ResultCode> getInstrumentStyleNameList(std::string modelName) { return load(std::move(modelName)); }
};

class InstrumentVoiceNameList : public InstalledNameList {
public:
    InstrumentVoiceNameList() : InstalledNameList(&Controller::getInstalledVoiceList) {}
    Task<ResultCode> getInstrumentVoiceNameList(std::string modelName) { return load(std::move(modelName)); }
};

class InstrumentMultiPadNameList : public InstalledNameList {
public:
    InstrumentMultiPadNameList() : InstalledNameList(&Controller::getInstalledMultiPadList) {}
    Task<ResultCode> getInstrumentMultiPadNameList(std::string modelName) { return load(std::move(modelName)); }
};

class InstrumentSongNameList : public InstalledNameList {
public:
    InstrumentSongNameList() : InstalledNameList(&Controller::getInstalledSongList) {}
    Task<ResultCode> getInstrumentSongNameList(std::string modelName) { return load(std::move(modelName)); }
};

extern const Provider<InstrumentStyleNameList> instStyleNameListProvider;
extern const Provider<InstrumentVoiceNameList> instVoiceNameListProvider;
extern const Provider<InstrumentMultiPadNameList> instMultiPadNameListProvider;
extern const Provider<InstrumentSongNameList> instSongNameListProvider;

// Bytes of wave data installed in the expansion memory; written only by
// Controller::getTotalWaveSizeWithMsdModeOff through installedWaveSizeNotifier().
class InstalledWaveSizeNotifier : public Notifier<int64_t> {
public:
    InstalledWaveSizeNotifier() : Notifier(0) {}
    void set(int64_t bytes) { setState(bytes); }
};

extern const Provider<InstalledWaveSizeNotifier> installedWaveSizeProvider;

// The app-wide reference to the notifier of installedWaveSizeProvider: none until the connection
// service binds it.
std::shared_ptr<InstalledWaveSizeNotifier> installedWaveSizeNotifier();
void setInstalledWaveSizeNotifier(std::shared_ptr<InstalledWaveSizeNotifier> notifier);

}  // namespace app::services
