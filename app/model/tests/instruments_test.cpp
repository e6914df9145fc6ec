// The keyboard model table and the keyboard records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/instruments.h"

namespace app::model {
namespace {

TEST(Instruments, TableHoldsEachModelsConstants) {
    EXPECT_EQ(info(Instruments::qt32).modelName, "ZRD-QT32");
    EXPECT_EQ(info(Instruments::qt52).modelName, "ZRD-QT52");
    EXPECT_EQ(info(Instruments::corvane2).modelName, "Corvane2");
    EXPECT_EQ(info(Instruments::qt32).waveMemorySize, 1052770304);      // 1004 MiB
    EXPECT_EQ(info(Instruments::qt52).waveMemorySize, 2116026368);      // 2018 MiB
    EXPECT_EQ(info(Instruments::corvane2).waveMemorySize, 3221225472);  // 3072 MiB
    EXPECT_EQ(info(Instruments::qt52).databaseFileName, "style_embeddings_zrd-qt52.jsonl");
    EXPECT_EQ(info(Instruments::corvane2).imageAsset, "assets/images/corvane2.svg");
    EXPECT_EQ(info(Instruments::qt32).smallIcon, "assets/images/model_icon_qt.svg");
    EXPECT_EQ(info(Instruments::corvane2).smallIcon, "assets/images/model_icon_corvane.svg");
    EXPECT_EQ(toString(Instruments::qt52), "Instruments.qt52");
    EXPECT_EQ(toString(ConnectType::network), "ConnectType.network");
}

TEST(Instruments, LookUpByModelNameIsExactAndCaseSensitive) {
    EXPECT_EQ(getInstrument("ZRD-QT52"), Instruments::qt52);
    EXPECT_EQ(getInstrument("Corvane2"), Instruments::corvane2);
    EXPECT_EQ(getInstrument("zrd-qt52"), std::nullopt);
    EXPECT_EQ(getInstrument("ZRD-QT52 "), std::nullopt);
    EXPECT_TRUE(checkCompatibleInstrument("ZRD-QT32"));
    EXPECT_FALSE(checkCompatibleInstrument("Not Instrument"));
    EXPECT_FALSE(checkCompatibleInstrument(""));
}

TEST(Instruments, TheQt32SharesTheQt52Catalogue) {
    using List = std::vector<Instruments>;
    EXPECT_EQ(replaceInstruments({Instruments::qt32, Instruments::corvane2, Instruments::qt52}),
              (List{Instruments::qt52, Instruments::corvane2}));
    EXPECT_EQ(replaceInstruments({Instruments::qt52, Instruments::qt52}),
              (List{Instruments::qt52, Instruments::qt52}));
    EXPECT_EQ(replaceInstruments({}), List{});
    EXPECT_EQ(replaceName("ZRD-QT52"), "ZRD-QT52/ZRD-QT32");
    EXPECT_EQ(replaceName("ZRD-QT32"), "ZRD-QT32");
    EXPECT_EQ(replaceName("Corvane2"), "Corvane2");
}

TEST(SelectedInstrument, StoredAsJsonTextWithTheModelsStoredName) {
    const SelectedInstrumentData data{Instruments::qt52, "SN-7"};
    const std::string text = selectedInstrumentDataToJson(data);
    EXPECT_EQ(text, R"({"instrument":"qt52","serialNumber":"SN-7"})");
    EXPECT_EQ(selectedInstrumentFromJson(text), data);
    EXPECT_EQ(data.toString(),
              "SelectedInstrumentData(instrument: Instruments.qt52, serialNumber: SN-7)");
}

TEST(SelectedInstrument, TextsThatAreNotAStoredSelectionFail) {
    for (const char* text :
         {R"({"instrument":"qt99","serialNumber":"SN-7"})",
          R"({"instrument":"ZRD-QT52","serialNumber":"SN-7"})", R"({"instrument":"qt52"})",
          R"({"instrument":"qt52","serialNumber":7})", R"(["qt52","SN-7"])", "", "{"}) {
        EXPECT_FALSE(selectedInstrumentFromJson(text)) << text;
    }
}

TEST(SelectedInstrument, TheOldStoredFormIsAModelNameFoundByLookUp) {
    // The old form held only the model name; it is no JSON text, and the look-up finds it.
    EXPECT_FALSE(selectedInstrumentFromJson("ZRD-QT52"));
    const auto instrument = getInstrument("ZRD-QT52");
    ASSERT_TRUE(instrument);
    const SelectedInstrument selected{*instrument, ""};
    EXPECT_TRUE(selected.compare(Instruments::qt52, ""));
    EXPECT_FALSE(selected.compare(Instruments::qt52, "SN-7"));
    EXPECT_FALSE(selected.compare(Instruments::qt32, ""));
}

TEST(MyKeyboardItem, TheModelIsStoredAsAnObjectWithItsModelName) {
    const MyKeyboardItem item{Instruments::qt32, "Stage left", "SN-7"};
    EXPECT_EQ(
        item.toJson().dump(),
        R"({"instrument":{"modelName":"ZRD-QT32"},"user_defined_name":"Stage left","serial_number":"SN-7"})");
    EXPECT_EQ(MyKeyboardItem::fromJson(item.toJson()), item);

    Json withoutName = item.toJson();
    withoutName["instrument"] = Json::object();
    const auto failed = MyKeyboardItem::fromJson(withoutName);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().key, "instrument.modelName");

    Json unknown = item.toJson();
    unknown["instrument"]["modelName"] = "ZRD-QT99";
    EXPECT_FALSE(MyKeyboardItem::fromJson(unknown));
}

TEST(DeviceData, EqualWhenAllFieldsAreEqualAndPrintedFieldByField) {
    NetworkDeviceData service;
    service.type = "_apple-midi._udp";
    service.name = "Corvane2 Stage";
    service.host = "corvane2.local";
    service.port = 5004;
    service.address = "192.168.1.20";
    const DeviceData network{std::nullopt, service, ConnectType::network};
    const DeviceData usb{MidiDevice{"24:0", "Corvane2 MIDI 1"}, std::nullopt, ConnectType::usb};

    EXPECT_EQ(network, (DeviceData{std::nullopt, service, ConnectType::network}));
    EXPECT_NE(network, usb);
    EXPECT_EQ(usb.toString(),
              "DeviceData(usbDeviceData: MidiDevice(id: 24:0, name: Corvane2 MIDI 1, arrival: 0), "
              "networkDeviceData: null, type: ConnectType.usb)");
    EXPECT_EQ(network.toString(),
              "DeviceData(usbDeviceData: null, networkDeviceData: NetworkDeviceData(type: "
              "_apple-midi._udp, name: Corvane2 Stage, host: corvane2.local, port: 5004, address: "
              "192.168.1.20), type: ConnectType.network)");
}

}  // namespace
}  // namespace app::model
