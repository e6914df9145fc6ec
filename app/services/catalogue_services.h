#pragma once

// The root view's parts that tie the catalogue lists to the rest: loading a catalogue and then
// copying it into its search list, the installed lists marking the catalogue, every change of a
// catalogue bringing its search list in step, and the histories loaded under the selected
// keyboard's keys.

#include <array>

#include "app/services/root_services.h"
#include "app/services/task.h"

namespace app::services {

class CatalogueServices : public CataloguePart {
public:
    Subscriptions listenInstalledLists(ProviderContainer& container) override;
    Subscriptions listenCatalogueLists(ProviderContainer& container) override;
    void fetchContentsList(ProviderContainer& container, ItemType type,
                           const KeyboardModels& models) override;

    // The last load started for a type: the catalogue fetch and the copy into its search list.
    const Task<>& lastLoad(ItemType type) const { return loads_[static_cast<std::size_t>(type)]; }

private:
    std::array<Task<>, 4> loads_;
};

class HistoryServices : public HistoryPart {
public:
    Task<> loadInstalledHistory(ProviderContainer& container) override;
    Task<> loadPreviewHistory(ProviderContainer& container, ItemType type) override;
};

}  // namespace app::services
