/*
 * Answers native MIDI messages with a status number. The handler that setup installs starts one
 * task per message; the task has handle convert the list to bytes and pass them to the sender,
 * then replies with the result.
 */
#include "app/services/send_midi_controller.h"

#include <QDebug>
#include <stdexcept>

namespace app::services {

namespace {

// Converts the whole list before anything is sent, so one bad value means no bytes go out.
std::vector<uint8_t> bytesOf(const engine::Value& message) {
    const auto* list = message.getIf<engine::ValueList>();
    if (!list) throw std::invalid_argument("SendMidiMessage: the message is not a list");
    std::vector<uint8_t> bytes;
    bytes.reserve(list->size());
    for (const engine::Value& value : *list) {
        int64_t storage = 0;
        const int64_t* number = value.intValue(storage);
        if (!number) throw std::invalid_argument("SendMidiMessage: the list holds a value that is not an integer");
        // Keeps the low 8 bits: 400 (0x190) becomes 0x90, and -1 becomes 0xFF.
        bytes.push_back(uint8_t(uint64_t(*number) & 0xFF));
    }
    return bytes;
}

}  // namespace

SendMidiController::~SendMidiController() {
    // The handler captures this, so it must not stay on the channel after the object goes.
    if (handling_) channel_.setMessageHandler({});
}

void SendMidiController::setup() {
    handling_ = true;
    channel_.setMessageHandler([this](const engine::Value& message, engine::BasicMessageChannel::Reply reply) {
        detach(launch([this, message, reply]() -> Task<> {
            try {
                // Made before the co_await: GCC 12 frees a co_await expression's temporaries wrongly.
                auto handling = handle(message);
                const int answer = co_await handling;
                reply(engine::Value(int32_t(answer)));
            } catch (const std::exception& error) {
                // The reply goes unanswered, which the native side receives as an empty answer.
                qWarning().noquote() << error.what();
            }
        }));
    });
}

Task<int> SendMidiController::handle(engine::Value message) {
    auto bytes = bytesOf(message);
    // Tested before the sender, so an empty list answers 0 even with no device.
    if (bytes.empty()) co_return kSent;
    if (!sender_) co_return kNoDevice;
    co_return sender_->sendMidiMessage(std::move(bytes));
}

}  // namespace app::services
