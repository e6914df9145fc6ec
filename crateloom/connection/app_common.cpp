#include "crateloom/connection/app_common.h"

#include <thread>

#include "crateloom/connection/file_protocol.h"
#include "crateloom/connection/identity.h"
#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/connection/midi_port.h"
#include "crateloom/connection/settings.h"

namespace crateloom::connection {

std::shared_ptr<AppCommon> AppCommon::instance() {
    // Never destroyed: the MIDI port and detached time-out threads may reach it while the
    // process ends.
    static auto* common = new std::shared_ptr<AppCommon>(new AppCommon());
    return *common;
}

AppCommon::AppCommon() : session_(makeRtpMidiSession()) {
    // The connector lives as long as the process; the receiver reaches it through the instance.
    MyMidiPort::getInstance().addReceiver([](std::span<const uint8_t> message) {
        AppCommon::instance()->onMessage(message);
    });
}

void AppCommon::setNotification(Notification notification) {
    std::lock_guard lock(mutex_);
    notification_ = std::move(notification);
}

void AppCommon::notify(const std::string& text) {
    Notification notification;
    {
        std::lock_guard lock(mutex_);
        notification = notification_;
    }
    if (notification) notification(text);
}

std::string AppCommon::modelName() const {
    std::lock_guard lock(mutex_);
    return modelName_;
}
std::string AppCommon::modelVersion() const {
    std::lock_guard lock(mutex_);
    return modelVersion_;
}
std::string AppCommon::modelSerialNumber() const {
    std::lock_guard lock(mutex_);
    return modelSerialNumber_;
}

void AppCommon::sendMsdModeOff() {
    // The keyboard answers, but nothing waits for it: leaving MSD mode has no result.
    MyMidiPort::getInstance().send(
        sysex::encode(Message{uint8_t(Op::MsdModeOff), nextSequence() & sysex::kSeqMask, {}}));
}

void AppCommon::dropNetworkSession() {
    std::shared_ptr<NetworkMidiSession> session;
    {
        std::lock_guard lock(mutex_);
        if (!sessionOpen_) return;
        sessionOpen_ = false;
        session = session_;
    }
    session->close();
    InstFileCtrLib::setRoute({});
    notify(kNotificationUpdateConnectedDevice);
}

void AppCommon::useCable() { dropNetworkSession(); }

void AppCommon::sendIdentityRequest() {
    dropNetworkSession();
    identify();
}

void AppCommon::connectionAndSendIdentityRequestWithNetwork(const char* address, int32_t port) {
    dropNetworkSession();
    const std::string host = address ? address : "";
    if (host.empty() || !session_ || !session_->open(host, port)) {
        {
            std::lock_guard lock(mutex_);
            modelName_ = kNotInstrument;
        }
        notify(kNotificationUpdateConnectedDeviceName);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        sessionOpen_ = true;
    }
    InstFileCtrLib::setRoute({true, host});
    notify(kNotificationUpdateConnectedDevice);
    identify();
}

void AppCommon::identify() {
    const auto requestedAt = std::chrono::steady_clock::now();
    sendMsdModeOff();
    const auto settings = connectionSettings();
    std::this_thread::sleep_for(settings.identityLeadPause);

    uint64_t generation;
    uint32_t seqs[3];
    {
        std::lock_guard lock(mutex_);
        generation = pending_.generation + 1;
        pending_ = Pending{};
        pending_.generation = generation;
        pending_.requestedAt = requestedAt;
        pending_.nameSeq = seqs[0] = nextSequence() & sysex::kSeqMask;
        pending_.versionSeq = seqs[1] = nextSequence() & sysex::kSeqMask;
        pending_.serialSeq = seqs[2] = nextSequence() & sysex::kSeqMask;
    }

    // Started before the request goes out, so a reply can never outrun its own time-out.
    std::weak_ptr<AppCommon> weak = weak_from_this();
    std::thread([weak, generation, timeout = settings.identityTimeout] {
        std::this_thread::sleep_for(timeout);
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            if (self->pending_.generation != generation || self->pending_.answered) return;
            self->pending_.answered = true;  // a reply after this is too late
        }
        self->notify(kNotificationErrTimeoutIdentityReply);
    }).detach();

    MyMidiPort& port = MyMidiPort::getInstance();
    port.send(kIdentityRequest);
    const Op queries[3] = {Op::ModelName, Op::ModelVersion, Op::SerialNumber};
    for (int i = 0; i < 3; ++i) port.send(sysex::encode(Message{uint8_t(queries[i]), seqs[i], {}}));
}

void AppCommon::onMessage(std::span<const uint8_t> message) {
    bool complete = false;
    uint64_t generation = 0;
    std::chrono::steady_clock::time_point requestedAt;
    {
        std::lock_guard lock(mutex_);
        if (pending_.generation == 0 || pending_.answered) return;
        if (isIdentityReply(message)) {
            if (!recognizeIdentityReply(message)) return;
            pending_.identified = true;
        } else if (sysex::isFileProtocol(message)) {
            auto decoded = sysex::decode(message);
            if (!decoded) return;
            std::optional<std::string>* slot = nullptr;
            if (decoded->op == replyOp(Op::ModelName) && decoded->seq == pending_.nameSeq) {
                slot = &pending_.name;
            } else if (decoded->op == replyOp(Op::ModelVersion) &&
                       decoded->seq == pending_.versionSeq) {
                slot = &pending_.version;
            } else if (decoded->op == replyOp(Op::SerialNumber) &&
                       decoded->seq == pending_.serialSeq) {
                slot = &pending_.serial;
            }
            if (!slot) return;
            ByteReader reader(decoded->body);
            const auto code = reader.u32();
            auto text = reader.text();
            if (!code || *code != 0 || !text) return;
            *slot = std::move(*text);
        } else {
            return;
        }
        if (pending_.identified && pending_.name && pending_.version && pending_.serial) {
            pending_.answered = true;
            modelName_ = *pending_.name;
            modelVersion_ = *pending_.version;
            modelSerialNumber_ = *pending_.serial;
            generation = pending_.generation;
            requestedAt = pending_.requestedAt;
            complete = true;
        }
    }
    if (complete) {
        notify(kNotificationUpdateConnectedDeviceName);
        watchActiveSensing(generation, requestedAt);
    }
}

void AppCommon::watchActiveSensing(uint64_t generation, std::chrono::steady_clock::time_point since) {
    std::thread([weak = weak_from_this(), generation, since] {
        const auto timeout = connectionSettings().activeSensingTimeout;
        const auto poll = std::max(timeout / 4, std::chrono::milliseconds(10));
        while (true) {
            std::this_thread::sleep_for(poll);
            auto self = weak.lock();
            if (!self) return;
            const auto last = MyMidiPort::getInstance().lastActiveSensing();
            {
                std::lock_guard lock(self->mutex_);
                // A new identification watches for itself.
                if (self->pending_.generation != generation) return;
                // Keyboards that sent no active sensing since the request are not watched.
                if (last < since || std::chrono::steady_clock::now() - last < timeout) {
                    continue;
                }
                self->modelName_.clear();
            }
            self->notify(kNotificationUpdateConnectedDevice);
            self->notify(kNotificationUpdateConnectedDeviceName);
            return;
        }
    }).detach();
}

}  // namespace crateloom::connection
