// A second instance of our own stack, for tests and benchmarks: it listens like the program does,
// accepts an invitation from the host given on the command line, and sends every MIDI message it
// receives straight back.
//   rtpmidi_echo_peer <inviter IPv4 address> [sink]
// With "sink" it only counts what it receives. stdout: "READY" once listening, "COUNT <n>" for
// each "COUNT" line on stdin (messages received so far); closing stdin ends the peer.
#include "crateloom/rtpmidi/rmidi_main.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "crateloom/rtpmidi/rtp_netc.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

std::mutex queue_lock;
std::condition_variable queue_ready;
std::deque<std::vector<uint8_t>> queue;
bool stopping = false;
bool sink = false;
std::atomic<long> received{0};

uint8_t on_receive(const uint8_t* bytes, int length)
{
    ++received;
    if (sink) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(queue_lock);
        queue.emplace_back(bytes, bytes + length);
    }
    queue_ready.notify_one();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    netc_endpoint inviter;
    if (argc < 2 || argc > 3 || netc_pton(NETC_FAMILY_IPV4, argv[1], &inviter) != 0) {
        std::fprintf(stderr, "usage: rtpmidi_echo_peer <inviter IPv4 address> [sink]\n");
        return 2;
    }
    sink = argc == 3 && std::strcmp(argv[2], "sink") == 0;
    const int handle = rmidi_InitModule(on_receive);
    if (handle < 0 || rtp_midi_ses_AcceptPeer(handle, &inviter) != 0) {
        std::fprintf(stderr, "rtpmidi_echo_peer: the stack did not start\n");
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    std::thread echo([handle] {
        std::unique_lock<std::mutex> guard(queue_lock);
        for (;;) {
            queue_ready.wait(guard, [] { return stopping || !queue.empty(); });
            if (stopping) {
                return;
            }
            std::vector<uint8_t> message = std::move(queue.front());
            queue.pop_front();
            guard.unlock();
            rmidi_PutMidiEvent(handle, message.data(), static_cast<int>(message.size()));
            guard.lock();
        }
    });
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "COUNT", 5) == 0) {
            std::printf("COUNT %ld\n", received.load());
            std::fflush(stdout);
        }
    }
    {
        std::lock_guard<std::mutex> guard(queue_lock);
        stopping = true;
    }
    queue_ready.notify_one();
    echo.join();
    rmidi_DeleteSession(handle);
    rmidi_EndModule(handle);
    return 0;
}
