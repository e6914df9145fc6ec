#pragma once

// Where the user lives and what interests them: the fixed list of country names the country
// pages offer, and the three app-wide notifiers through which the menu pages announce a changed
// pick. The notifiers hold the last pick made in this run; they neither read nor write the
// preference store (the pages store each pick themselves, after setting the notifier).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/services/preferences.h"
#include "app/services/state.h"

namespace app::services {

// The country names as the country pages show them and "selectedCountry" stores them. The order
// is the one the pages use; it is not re-sorted ("NORTHERN MARIANA ISLANDS" stands before
// "NORTH KOREA").
extern const std::array<std::string_view, 247> countryList;

// The row of `country` in countryList (exact text), or none: an empty or unknown stored country
// matches no row.
std::optional<std::size_t> countryRow(std::string_view country);

// The interest regions picked on the regions page; every save publishes.
class SavedRegionsNotifier : public Notifier<StringList> {
public:
    SavedRegionsNotifier() : Notifier<StringList>({}) {}
    void saveRegions(StringList regions) { setState(std::move(regions)); }
};

// The interest categories picked on the categories page; every save publishes.
class SavedCategoriesNotifier : public Notifier<StringList> {
public:
    SavedCategoriesNotifier() : Notifier<StringList>({}) {}
    void saveCategories(StringList categories) { setState(std::move(categories)); }
};

// The country picked on the country page, "" until one is picked in this run.
class SavedSelectedCountryNotifier : public StateController<std::string> {
public:
    SavedSelectedCountryNotifier() : StateController<std::string>("") {}
};

extern const Provider<SavedRegionsNotifier> savedRegionsProvider;
extern const Provider<SavedCategoriesNotifier> savedCategoriesProvider;
extern const Provider<SavedSelectedCountryNotifier> savedSelectedCountryProvider;

}  // namespace app::services
