// Toolkit of the RTP-MIDI stack: big-endian field packing from a small format language, the
// delta-time coding, MIDI status classification, the MIDI message record with its byte pool,
// the message list and the error list. Nothing here allocates, locks or blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// Format language: 'b' + digits (bit fields of those widths filling one byte, most significant
// first), 'c' (8 bits), 's' (16 bits), 'l' (32 bits). Pack takes unsigned values, Unpack takes
// pointers: uint8_t* for bit fields and 'c', uint16_t* for 's', uint32_t* for 'l'.
int rtp_midi_Pack(uint8_t* destination, size_t size, const char* format, ...);
int rtp_midi_Unpack(const uint8_t* source, size_t size, const char* format, ...);
bool rtp_midi_IsBitFormat(const char* digits, size_t count);

int rtp_midi_EncodeToDtFormat(uint32_t value, uint8_t* destination, size_t size);
int rtp_midi_DecodeFromDtFormat(const uint8_t* source, size_t size, uint32_t* value);

enum rtp_midi_msg_kind : uint32_t {
    RTP_MIDI_KIND_CHANNEL = 0,
    RTP_MIDI_KIND_REALTIME = 1,
    RTP_MIDI_KIND_SYSEX_F0_F7 = 2,
    RTP_MIDI_KIND_SYSEX_F0_F5 = 3,
    RTP_MIDI_KIND_SYSEX_F0_F0 = 4,
    RTP_MIDI_KIND_SYSEX_F7_F0 = 5,
    RTP_MIDI_KIND_SYSEX_F7_F7 = 6,
    RTP_MIDI_KIND_SYSEX_F7_F5 = 7,
    RTP_MIDI_KIND_SYSEX_F7_F4 = 8,
    RTP_MIDI_KIND_COMMON = 9,
    RTP_MIDI_KIND_UNDEF_COMMON = 10,
    RTP_MIDI_KIND_NONE = 11,
};

uint32_t rtp_midi_GetMidiMsgType(uint8_t first, uint8_t last);
int rtp_midi_InferMidiMsgSize(uint8_t status);  // 0 = variable, -1 = not a status
bool rtp_midi_IsVLMidiLastByte(uint8_t first, uint8_t byte);
bool rtp_midi_IsMtcFullFrame(const uint8_t* bytes, size_t length);

// Byte pool: a power-of-two ring that holds at most size - 1 bytes. Storage is reclaimed in
// store order; a message finalised before older ones is marked as freed and reclaimed as soon
// as everything stored before it is freed (pools of up to RTP_MIDI_POOL_MARKED_BYTES).
inline constexpr uint64_t RTP_MIDI_POOL_MARKED_BYTES = 32768;

struct rtp_midi_midi_msg_mempool {
    uint64_t read_index = 0;
    uint64_t write_index = 0;
    uint8_t* buffer = nullptr;
    uint64_t size = 0;
    uint64_t mask = 0;
    uint64_t freed[RTP_MIDI_POOL_MARKED_BYTES / 64] = {};  // one bit per byte finalised early
};

// MIDI message record: up to 3 bytes in place, longer messages in a byte pool. Copies share the
// pool bytes; whoever releases them finalises one copy.
struct rtp_midi_midi_msg {
    uint32_t kind = RTP_MIDI_KIND_NONE;
    uint8_t running_status = 0;
    union {
        uint8_t bytes[3];
        struct {
            rtp_midi_midi_msg_mempool* pool;
            uint8_t* data;
        } pooled;
    } storage{};
    uint64_t length = 0;
    uint8_t in_pool = 0;
    uint32_t time = 0;
    uint16_t seqnum = 0;
};

void rtp_midi_midi_msg_Reset(rtp_midi_midi_msg* msg);
int rtp_midi_midi_msg_Finalize(rtp_midi_midi_msg* msg);
uint8_t* rtp_midi_midi_msg_Data(rtp_midi_midi_msg* msg);
const uint8_t* rtp_midi_midi_msg_Data(const rtp_midi_midi_msg* msg);
uint8_t rtp_midi_midi_msg_At(const rtp_midi_midi_msg* msg, uint64_t index);  // along the ring
int rtp_midi_midi_msg_UseMempool(rtp_midi_midi_msg* msg, rtp_midi_midi_msg_mempool* pool);
void rtp_midi_midi_msg_UseInternalBuf(rtp_midi_midi_msg* msg);
int rtp_midi_midi_msg_UndoMempool(rtp_midi_midi_msg* msg);
int rtp_midi_midi_msg_ReplaceMempool(rtp_midi_midi_msg* msg, rtp_midi_midi_msg_mempool* pool);
uint64_t rtp_midi_midi_msg_CalcBufEmptySize(const rtp_midi_midi_msg* msg);
int rtp_midi_midi_msg_PushData(rtp_midi_midi_msg* msg, uint8_t byte);
int rtp_midi_midi_msg_UndoPush(rtp_midi_midi_msg* msg);
int rtp_midi_midi_msg_WriteOut(const rtp_midi_midi_msg* msg, uint8_t* destination, size_t size);
int rtp_midi_midi_msg_WriteOutWithoutStatus(const rtp_midi_midi_msg* msg, uint8_t* destination,
                                            size_t* size);
bool rtp_midi_midi_msg_IsSysEx(const rtp_midi_midi_msg* msg);
bool rtp_midi_midi_msg_IsMtcFullFrame(const rtp_midi_midi_msg* msg);
bool rtp_midi_midi_msg_IsUndefCommonMsg(const rtp_midi_midi_msg* msg);
bool rtp_midi_midi_msg_IsResetStateCmd(const rtp_midi_midi_msg* msg);
bool rtp_midi_midi_msg_IsNActiveCmd(const rtp_midi_midi_msg* msg);
bool rtp_midi_midi_msg_IsCActiveCmd(const rtp_midi_midi_msg* msg);

void rtp_midi_midi_msg_mempool_Initialize(rtp_midi_midi_msg_mempool* pool, uint8_t* buffer,
                                          uint64_t size);
uint64_t rtp_midi_midi_msg_mempool_CalcEmptySize(const rtp_midi_midi_msg_mempool* pool);
int rtp_midi_midi_msg_mempool_UndoPush(rtp_midi_midi_msg_mempool* pool, const uint8_t* position);
int rtp_midi_midi_msg_mempool_WriteOut(const rtp_midi_midi_msg_mempool* pool, const uint8_t* from,
                                       uint64_t count, uint8_t* destination, size_t size);

struct rtp_midi_midi_msg_slot {
    rtp_midi_midi_msg msg;
    uint8_t free = 1;
};

// Ring of message slots that keeps one slot empty: N slots hold N - 1 messages.
struct rtp_midi_midi_msg_list {
    rtp_midi_midi_msg_slot* slots = nullptr;
    uint64_t capacity = 0;
    uint64_t head = 0;
    uint64_t tail = 0;
};

using rtp_midi_msg_fn = void (*)(rtp_midi_midi_msg* msg, void* user);
using rtp_midi_msg_pred = bool (*)(rtp_midi_midi_msg* msg, void* user);

void rtp_midi_midi_msg_list_Initialize(rtp_midi_midi_msg_list* list, rtp_midi_midi_msg_slot* slots,
                                       uint64_t count);
int rtp_midi_midi_msg_list_PushBack(rtp_midi_midi_msg_list* list, const rtp_midi_midi_msg* msg);
rtp_midi_midi_msg* rtp_midi_midi_msg_list_Front(rtp_midi_midi_msg_list* list);
void rtp_midi_midi_msg_list_PopFront(rtp_midi_midi_msg_list* list);
void rtp_midi_midi_msg_list_Reduce(rtp_midi_midi_msg_list* list, uint64_t count, rtp_midi_msg_fn fn,
                                   void* user);
void rtp_midi_midi_msg_list_Foreach(rtp_midi_midi_msg_list* list, rtp_midi_msg_pred fn, void* user);
void rtp_midi_midi_msg_list_Finalize(rtp_midi_midi_msg_list* list);
uint64_t rtp_midi_midi_msg_list_Size(const rtp_midi_midi_msg_list* list);

inline constexpr int RTP_MIDI_ERR_LIST_SLOTS = 13;

struct rtp_midi_err_list {
    uint64_t count = 0;
    int32_t codes[RTP_MIDI_ERR_LIST_SLOTS] = {};
};

void rtp_midi_err_list_Initialize(rtp_midi_err_list* list);
int rtp_midi_err_list_PushBack(rtp_midi_err_list* list, int32_t code);
int rtp_midi_err_list_At(const rtp_midi_err_list* list, uint64_t index, int32_t* code);
uint64_t rtp_midi_err_list_Size(const rtp_midi_err_list* list);
