/*
 * Tests how the selected keyboard, the found devices, the connection states and the user's own
 * keyboards are held in providers and kept in the preferences. A typical test puts stored text in
 * place, lets a notifier load or change it, and then compares the provider's value, the number of
 * publications, the written preferences and the logged events. Loads and saves run as tasks, and
 * the store writes after a delay, so tasks have to finish and the clock has to advance before
 * stored data is checked.
 */
#include "app/services/keyboard_selection.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/services/analytics.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using engine::testing::drainEvents;
using model::Instruments;
using model::SelectedInstrument;
using json = nlohmann::json;

class KeyboardSelectionTest : public testing::ServicesTest {
protected:
    // Analytics must be running before a test saves keyboards, because keyboardEvents() reads what
    // was recorded. EXPECT_TRUE is used since the fatal ASSERT macros return from the function and
    // cannot be used in a constructor.
    KeyboardSelectionTest() { EXPECT_TRUE(analytics().start(false, {})); }

    static void store(std::string_view key, std::string value) {
        PreferenceStore::instance()->set<std::string>(key, std::move(value));
    }
    static void store(std::string_view key, StringList value) {
        PreferenceStore::instance()->set<StringList>(key, std::move(value));
    }
    // What the preference file holds under `key` once the pending write has happened.
    json storedAfterWrite(const std::string& key) {
        // The clock has to pass the write delay first, or the file would still show the state
        // before the last change. A file not yet written or a missing key gives a null value,
        // which fails the comparison in the test instead of throwing.
        advance(PreferenceStore::kWriteDelay);
        const json stored = storedPreferences();
        return stored.is_object() && stored.contains(key) ? stored.at(key) : json();
    }
    template <class T>
    static void run(const Task<T>& task) {
        // A failed assertion here leaves only this helper, so the calling test goes on. The result
        // is taken only after the task is done.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return task.isDone(); }));
        task.result();
    }
    // Returns the model names in the order they were logged and skips other events. Each save of
    // the keyboard list logs one event per entry, so the result shows both how often the list was
    // saved and what it held.
    static std::vector<std::string> keyboardEvents() {
        std::vector<std::string> models;
        for (const auto& event : recordedEvents()) {
            if (event.at("name") == "saveConnectKeyboard") {
                EXPECT_EQ(event.at("parameters").size(), 1u);
                models.push_back(event.at("parameters").at("modelName"));
            }
        }
        return models;
    }
    std::shared_ptr<SelectedInstrumentNotifier> selection() {
        return container.notifier(selectedInstrumentProvider);
    }
};

struct StoredSelectionCase {
    // Becomes part of the generated test name, so it must be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    std::string stored;
    std::optional<SelectedInstrument> before;
    std::optional<SelectedInstrument> loaded;
    int publications = 1;  // a load that assigns publishes, also an unchanged selection
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name on a
// failure, in place of the raw bytes of the struct.
void PrintTo(const StoredSelectionCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredSelectionTest : public KeyboardSelectionTest,
                            public ::testing::WithParamInterface<StoredSelectionCase> {};

TEST_P(StoredSelectionTest, LoadsTheStoredForm) {
    const auto& c = GetParam();
    store(preference_keys::selectedInstrument, c.stored);
    // The starting selection is set without saving, as a save would replace the stored text under
    // test. The listener is attached only afterwards, so the count covers the load alone.
    selection()->setValue(c.before, /*execSave=*/false);
    int published = 0;
    auto listening =
        container.listen(selectedInstrumentProvider, [&](const auto&) { ++published; });

    run(selection()->loadPreference());

    EXPECT_EQ(container.read(selectedInstrumentProvider), c.loaded);
    EXPECT_EQ(published, c.publications);
}

// A stored value is either JSON with model and serial number, or a bare model name, which loads
// with an empty serial number. Text that is neither, such as "Corvane 2" with its space, and JSON
// with an unknown model keep the previous selection and publish nothing.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, StoredSelectionTest,
    ::testing::Values(
        StoredSelectionCase{"Json", R"({"instrument":"corvane2","serialNumber":"C2-0042"})",
                            std::nullopt, SelectedInstrument{Instruments::corvane2, "C2-0042"}},
        StoredSelectionCase{"LegacyModelName", "ZRD-QT52", std::nullopt,
                            SelectedInstrument{Instruments::qt52, ""}},
        StoredSelectionCase{"NeitherLeavesTheSelection", "Corvane 2",
                            SelectedInstrument{Instruments::qt32, "Q-1"},
                            SelectedInstrument{Instruments::qt32, "Q-1"}, 0},
        StoredSelectionCase{"JsonOfAnUnknownModel", R"({"instrument":"qt99","serialNumber":"1"})",
                            SelectedInstrument{Instruments::qt32, "Q-1"},
                            SelectedInstrument{Instruments::qt32, "Q-1"}, 0},
        StoredSelectionCase{"EmptyClearsIt", "", SelectedInstrument{Instruments::qt52, "7"},
                            std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardSelectionTest, ALegacySelectionIsStoredAsJsonByTheNextSave) {
    store(preference_keys::selectedInstrument, "ZRD-QT52");
    run(selection()->loadPreference());

    run(selection()->savePreference());

    // The preference is a string that itself contains JSON, so it is taken out as text and then
    // parsed. Comparing parsed values makes the key order irrelevant.
    EXPECT_EQ(json::parse(storedAfterWrite("selectedInstrument").get<std::string>()),
              json({{"instrument", "qt52"}, {"serialNumber", ""}}));
}

TEST_F(KeyboardSelectionTest, SetValueSavesAndPublishesAnEqualValueToo) {
    int published = 0;
    auto listening =
        container.listen(selectedInstrumentProvider, [&](const auto&) { ++published; });
    const SelectedInstrument keyboard{Instruments::corvane2, "C2-7"};

    selection()->setValue(keyboard);
    selection()->setValue(keyboard);
    // setValue returns no task to wait for, so the saves it started get their turn on the event
    // loop before the write delay is advanced.
    drainEvents();

    EXPECT_EQ(published, 2);
    EXPECT_EQ(json::parse(storedAfterWrite("selectedInstrument").get<std::string>()),
              json({{"instrument", "corvane2"}, {"serialNumber", "C2-7"}}));
}

TEST_F(KeyboardSelectionTest, ClearingTheSelectionWritesNothing) {
    store(preference_keys::selectedInstrument, R"({"instrument":"qt32","serialNumber":"9"})");
    // Saving is left on here, yet an empty selection does not touch the preference: the file keeps
    // the keyboard that was stored before.
    selection()->setValue(std::nullopt);
    drainEvents();
    EXPECT_EQ(storedAfterWrite("selectedInstrument"),
              R"({"instrument":"qt32","serialNumber":"9"})");
}

TEST_F(KeyboardSelectionTest, PerKeyboardListsFollowTheSelection) {
    // Ties the per-keyboard list functions to this container's selection. It has to come before
    // the first save, which builds its key from that selection.
    useSelectedKeyboardFrom(container);
    selection()->setValue(SelectedInstrument{Instruments::qt52, "Q-1"});
    run(saveSharedStringListData("style_favorite_list_", {"P-1"}));
    selection()->setValue(std::nullopt, /*execSave=*/false);
    run(saveSharedStringListData("style_favorite_list_", {"P-2"}));

    // The key is the prefix, the model name, an underscore and the serial number:
    // "style_favorite_list_" + "ZRD-QT52" + "_" + "Q-1". Without a selection the bare prefix is
    // the key, so the two lists do not overwrite each other.
    EXPECT_EQ(storedAfterWrite("style_favorite_list_ZRD-QT52_Q-1"), json({"P-1"}));
    EXPECT_EQ(storedPreferences().at("style_favorite_list_"), json({"P-2"}));
}

TEST_F(KeyboardSelectionTest, DeviceListReplacesItsListOnEveryChange) {
    auto devices = container.notifier(deviceDataProvider);
    const model::DeviceData usbA{model::MidiDevice{"1", "Digital Keyboard A"}, std::nullopt,
                                 model::ConnectType::usb};
    const model::DeviceData network{
        std::nullopt,
        model::NetworkDeviceData{"_apple-midi._udp", "QT52", "qt52.local", 5004, "192.0.2.7"},
        model::ConnectType::network};
    const model::DeviceData usbB{model::MidiDevice{"2", "Digital Keyboard B"}, std::nullopt,
                                 model::ConnectType::usb};
    int published = 0;
    auto listening = container.listen(deviceDataProvider, [&](const auto&) { ++published; });

    devices->add(usbA);
    devices->add(network);
    devices->add(usbB);
    // Removal goes by connection type and takes both USB devices at once. The second call finds
    // none and still publishes, which makes five publications: three for the adds and two for the
    // removals.
    devices->remove(model::ConnectType::usb);
    devices->remove(model::ConnectType::usb);

    EXPECT_EQ(container.read(deviceDataProvider), std::vector<model::DeviceData>{network});
    EXPECT_EQ(published, 5);
}

TEST_F(KeyboardSelectionTest, ConnectionStatesStartEmpty) {
    EXPECT_EQ(container.read(connectedInstrumentProvider), std::nullopt);
    EXPECT_FALSE(container.read(usbConnectedProvider));
    EXPECT_FALSE(container.read(deviceConnectedProvider));
    const model::ConnectedInstrument connected{Instruments::qt52, "1.1", "Q-5",
                                               model::ConnectType::usb};
    container.notifier(connectedInstrumentProvider)->setValue(connected);
    EXPECT_EQ(container.read(connectedInstrumentProvider), connected);
}

// ---- my keyboards ----

std::string itemText(const char* modelName, const char* name, const char* serialNumber) {
    // In the order the App writes the keys.
    return model::Json({{"instrument", {{"modelName", modelName}}},
                        {"user_defined_name", name},
                        {"serial_number", serialNumber}})
        .dump();
}

class MyKeyboardsTest : public KeyboardSelectionTest {
protected:
    std::shared_ptr<MyKeyboardsListChangeNotifier> keyboards() {
        return container.notifier(myKeyboardsListProvider);
    }
    // The list once the stored one has been read at the next turn of the event loop.
    const std::vector<MyKeyboardEntry>& loaded() {
        // Asking for the notifier is enough to start the read of the stored list, and draining the
        // events lets it finish. Without the drain the list would still be empty.
        keyboards();
        drainEvents();
        return container.read(myKeyboardsListProvider);
    }
    // Gives the stored elements as parsed JSON, so that tests can compare them without regard to
    // key order. An element that does not parse is kept as its plain text, and a missing
    // preference gives an empty array.
    json storedKeyboards() {
        json items = json::array();
        for (const auto& text : storedAfterWrite("my_keyboards")) {
            const auto parsed = json::parse(text.get<std::string>(), nullptr, false);
            items.push_back(parsed.is_discarded() ? text : parsed);
        }
        return items;
    }
};

TEST_F(MyKeyboardsTest, StartsEmptyAndTakesTheStoredListAtTheNextTurn) {
    store(preference_keys::myKeyboards,
          StringList{itemText("ZRD-QT52", "Stage", "Q-1"), itemText("Corvane2", "", "C-9")});

    // The read comes before any event has run, so the list is still empty although two keyboards
    // are stored.
    EXPECT_TRUE(container.read(myKeyboardsListProvider).empty());
    const auto& list = loaded();

    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(*list[0], (model::MyKeyboardItem{Instruments::qt52, "Stage", "Q-1"}));
    EXPECT_EQ(*list[1], (model::MyKeyboardItem{Instruments::corvane2, "", "C-9"}));
}

TEST_F(MyKeyboardsTest, AddingTheSameKeyboardTwiceSavesOnce) {
    loaded();
    run(keyboards()->addValue(Instruments::qt52, "Q-1"));
    run(keyboards()->addValue(Instruments::qt52, "Q-1"));

    ASSERT_EQ(container.read(myKeyboardsListProvider).size(), 1u);
    // A save logs each entry of the list. One event after two adds therefore means that the second
    // add, with the same model and serial number, saved nothing.
    EXPECT_EQ(keyboardEvents(), std::vector<std::string>{"ZRD-QT52"});
    EXPECT_EQ(storedKeyboards(), json::array({json::parse(itemText("ZRD-QT52", "", "Q-1"))}));
}

TEST_F(MyKeyboardsTest, RemovingAnAbsentKeyboardStillSavesAndLogsEachEntry) {
    store(preference_keys::myKeyboards,
          StringList{itemText("ZRD-QT52", "A", "Q-1"), itemText("Corvane2", "B", "C-9")});
    loaded();

    // The model matches the first entry but the serial number does not, so nothing is removed. The
    // save still happens and logs both remaining entries.
    run(keyboards()->removeValue(Instruments::qt52, "Q-2"));

    EXPECT_EQ(keyboardEvents(), (std::vector<std::string>{"ZRD-QT52", "Corvane2"}));
    EXPECT_EQ(storedKeyboards().size(), 2u);
}

TEST_F(MyKeyboardsTest, RemovingAKeyboardKeepsTheOthersInOrder) {
    store(preference_keys::myKeyboards,
          StringList{itemText("ZRD-QT52", "A", "Q-1"), itemText("ZRD-QT52", "B", "Q-2"),
                     itemText("Corvane2", "C", "C-9")});
    loaded();

    // Two entries share the model, and the serial number picks the one to remove.
    run(keyboards()->removeValue(Instruments::qt52, "Q-1"));

    EXPECT_EQ(storedKeyboards(), json::array({json::parse(itemText("ZRD-QT52", "B", "Q-2")),
                                              json::parse(itemText("Corvane2", "C", "C-9"))}));
}

// Renaming one card must not rename another keyboard of the same model.
TEST_F(MyKeyboardsTest, ChangeNameRenamesOnlyThatKeyboard) {
    store(preference_keys::myKeyboards,
          StringList{itemText("ZRD-QT52", "Left", "Q-1"), itemText("ZRD-QT52", "Right", "Q-2")});
    // This copies the list, but its elements are pointers, so the copy refers to the same entries
    // as the notifier's list. The rename changes the entry in place and is visible through the
    // copy as well.
    const auto before = loaded();
    int published = 0;
    auto listening = container.listen(myKeyboardsListProvider, [&](const auto&) { ++published; });

    run(keyboards()->changeName(Instruments::qt52, "Q-2", "Studio"));

    EXPECT_EQ(published, 1);
    EXPECT_EQ(before[1]->userDefinedName, "Studio") << "the entries are shared with the old list";
    EXPECT_EQ(storedKeyboards(), json::array({json::parse(itemText("ZRD-QT52", "Left", "Q-1")),
                                              json::parse(itemText("ZRD-QT52", "Studio", "Q-2"))}));
}

TEST_F(MyKeyboardsTest, StoredElementsThatDoNotDecodeSurviveASave) {
    const std::string unknownModel = itemText("ZRD-XX9", "Old", "X-1");
    // Three of the four elements do not decode: one is not JSON, one names an unknown model, and
    // "[]" is valid JSON but not a keyboard. Only the second element reaches the list.
    store(preference_keys::myKeyboards,
          StringList{"not json", itemText("ZRD-QT52", "A", "Q-1"), unknownModel, "[]"});
    ASSERT_EQ(loaded().size(), 1u);

    run(keyboards()->addValue(Instruments::corvane2, "C-1"));

    advance(PreferenceStore::kWriteDelay);
    // The raw strings are compared here, not parsed ones, so the kept elements must be unchanged
    // to the character. The save writes the decoded keyboards first, with the new one last among
    // them, and then the undecoded elements in their old order.
    EXPECT_EQ(storedPreferences().at("my_keyboards"),
              json({itemText("ZRD-QT52", "A", "Q-1"), itemText("Corvane2", "", "C-1"), "not json",
                    unknownModel, "[]"}));
    // Elements that did not decode are written back but not logged.
    EXPECT_EQ(keyboardEvents(), (std::vector<std::string>{"ZRD-QT52", "Corvane2"}));
}

// The connection service may add a keyboard before anything has read the list in this run: the
// stored keyboards are read first, not overwritten.
TEST_F(MyKeyboardsTest, AChangeBeforeTheFirstLoadKeepsTheStoredKeyboards) {
    store(preference_keys::myKeyboards, StringList{itemText("ZRD-QT52", "A", "Q-1")});

    // There is no loaded() call before this, so the add itself has to bring in the stored list. If
    // it saved only its own entry, the "A" keyboard would be lost from the preferences.
    run(keyboards()->addValue(Instruments::corvane2, "C-1"));
    // Runs any load still waiting for its turn. It must neither drop the new keyboard nor add the
    // stored one a second time, so the size stays 2.
    drainEvents();

    EXPECT_EQ(container.read(myKeyboardsListProvider).size(), 2u);
    EXPECT_EQ(storedKeyboards(), json::array({json::parse(itemText("ZRD-QT52", "A", "Q-1")),
                                              json::parse(itemText("Corvane2", "", "C-1"))}));
}

}  // namespace
}  // namespace app::services
