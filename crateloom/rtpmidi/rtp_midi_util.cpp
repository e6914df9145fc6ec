/*
 * Packs and unpacks big-endian fields, codes 7-bit variable-length numbers, classifies MIDI bytes
 * and stores messages. A message keeps up to 3 bytes inside itself or a longer run in a ring pool
 * shared with other messages. Bytes are pushed at the pool's write index, so only the newest
 * message in a pool can grow or be shortened. Finalising a message gives its bytes back, and the
 * read index moves on once the oldest bytes are free. Lists copy the message struct but not the
 * pooled bytes, so popping an entry does not release them. Nothing here takes a lock.
 */
#include "crateloom/rtpmidi/rtp_midi_util.h"

#include "crateloom/rtpmidi/rtp_status.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>
#include <cstring>

namespace {

// Entry n has the low n bits set, which cuts a value to an n-bit field.
constexpr uint8_t bitmask8[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

size_t bit_group_length(const char* digits)
{
    size_t n = 0;
    while (digits[n] >= '0' && digits[n] <= '9') {
        ++n;
    }
    return n;
}

// A 'b' item is one byte whatever its bit groups are, so it shares the default with 'c'.
size_t item_bytes(char letter)
{
    switch (letter) {
    case 's':
        return 2;
    case 'l':
        return 4;
    default:
        return 1;
    }
}

// The pointer must lie in the pool's buffer; callers that cannot be sure check in_buffer first.
uint64_t pool_offset(const rtp_midi_midi_msg_mempool* pool, const uint8_t* p)
{
    return static_cast<uint64_t>(p - pool->buffer);
}

bool in_buffer(const rtp_midi_midi_msg_mempool* pool, const uint8_t* p)
{
    return pool->buffer != nullptr && p >= pool->buffer && p < pool->buffer + pool->size;
}

// True when `offset` lies in the filled region read_index .. write_index, both ends included.
bool in_filled_region(const rtp_midi_midi_msg_mempool* pool, uint64_t offset)
{
    // With size 8, read 6 and write 2 the region wraps and holds offsets 6, 7, 0, 1 and 2.
    // Accepting the write index itself lets a message that has no bytes yet be undone.
    if (pool->read_index <= pool->write_index) {
        return offset >= pool->read_index && offset <= pool->write_index;
    }
    return offset >= pool->read_index || offset <= pool->write_index;
}

// The freed bitmap has a fixed size. A larger pool has no marks, so its messages have to be
// finalised oldest first for their space to come back.
bool marks_freed(const rtp_midi_midi_msg_mempool* pool)
{
    return pool->size <= RTP_MIDI_POOL_MARKED_BYTES;
}

// The size test comes first and keeps the index inside the bitmap.
bool is_marked(const rtp_midi_midi_msg_mempool* pool, uint64_t offset)
{
    return marks_freed(pool) && (pool->freed[offset / 64] >> (offset % 64) & 1) != 0;
}

void set_mark(rtp_midi_midi_msg_mempool* pool, uint64_t offset, bool freed)
{
    const uint64_t bit = uint64_t{1} << (offset % 64);
    pool->freed[offset / 64] = freed ? pool->freed[offset / 64] | bit : pool->freed[offset / 64] & ~bit;
}

// Takes the newest bytes back, from `offset` to the write index; none of them is freed any more.
void move_write_back(rtp_midi_midi_msg_mempool* pool, uint64_t offset)
{
    // A mark left on these offsets would make rtp_midi_midi_msg_Finalize skip over new bytes
    // written there later.
    if (marks_freed(pool)) {
        for (uint64_t i = offset; i != pool->write_index; i = (i + 1) & pool->mask) {
            set_mark(pool, i, false);
        }
    }
    pool->write_index = offset;
}

// One byte always stays unused, so that equal indexes can only mean an empty pool: a pool of size
// 8 holds 7 bytes. A pool without a buffer counts as full.
bool pool_full(const rtp_midi_midi_msg_mempool* pool)
{
    return pool->buffer == nullptr || ((pool->write_index + 1) & pool->mask) == pool->read_index;
}

}  // namespace

// The digits after 'b' are field widths from 1 to 8 that must add up to one byte: "44" and "1232"
// pass, "43" and "80" do not.
bool rtp_midi_IsBitFormat(const char* digits, size_t count)
{
    if (count == 0) {
        return false;
    }
    unsigned total = 0;
    for (size_t i = 0; i < count; ++i) {
        const int width = digits[i] - '0';
        if (width <= 0 || width >= 9) {
            return false;
        }
        total += static_cast<unsigned>(width);
    }
    return total == 8;
}

// Writes the arguments in format order and returns the byte count. "b44s" with 9, 0 and 0x1234
// gives 90 12 34 and returns 3. On an error, the items before the bad one are already in the
// destination.
int rtp_midi_Pack(uint8_t* destination, size_t size, const char* format, ...)
{
    if (destination == nullptr || format == nullptr) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    va_list args;
    va_start(args, format);
    size_t used = 0;
    int result = 0;
    for (const char* f = format; *f != '\0' && result == 0;) {
        const char letter = *f++;
        if (letter != 'b' && letter != 'c' && letter != 's' && letter != 'l') {
            result = RTP_MIDI_ERR_ARGUMENT;
            break;
        }
        const size_t digits = letter == 'b' ? bit_group_length(f) : 0;
        if (letter == 'b' && !rtp_midi_IsBitFormat(f, digits)) {
            result = RTP_MIDI_ERR_ARGUMENT;
            break;
        }
        // used never exceeds size, because each item is checked before it is added, so the
        // subtraction cannot wrap.
        if (size - used < item_bytes(letter)) {
            result = RTP_MIDI_ERR_NO_ROOM;
            break;
        }
        uint8_t* out = destination + used;
        if (letter == 'b') {
            uint8_t byte = 0;
            int shift = 8;
            for (size_t i = 0; i < digits; ++i) {
                const int width = f[i] - '0';
                // Fields fill the byte from the top bit down: for "44" the shifts are 4 and then
                // 0.
                shift -= width;
                const unsigned value = va_arg(args, unsigned);
                // Masking keeps a value too large for its field from spilling into its neighbour.
                byte = static_cast<uint8_t>(byte | ((value & bitmask8[width]) << shift));
            }
            f += digits;
            out[0] = byte;
        } else {
            const uint32_t value = va_arg(args, uint32_t);
            const size_t n = item_bytes(letter);
            for (size_t i = 0; i < n; ++i) {
                // The most significant byte goes first; for 's' the shifts are 8 and 0.
                out[i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
            }
        }
        used += item_bytes(letter);
    }
    va_end(args);
    return result != 0 ? result : static_cast<int>(used);
}

// Mirror of rtp_midi_Pack. Each bit group and each 'c' needs a uint8_t pointer, 's' a uint16_t
// pointer and 'l' a uint32_t pointer; a wrong type corrupts memory, since the compiler cannot
// check it. Targets before a failing item have already been written.
int rtp_midi_Unpack(const uint8_t* source, size_t size, const char* format, ...)
{
    if (source == nullptr || format == nullptr) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    va_list args;
    va_start(args, format);
    size_t used = 0;
    int result = 0;
    for (const char* f = format; *f != '\0';) {
        const char letter = *f++;
        if (letter != 'b' && letter != 'c' && letter != 's' && letter != 'l') {
            result = RTP_MIDI_ERR_ARGUMENT;
            break;
        }
        const size_t digits = letter == 'b' ? bit_group_length(f) : 0;
        if (letter == 'b' && !rtp_midi_IsBitFormat(f, digits)) {
            result = RTP_MIDI_ERR_ARGUMENT;
            break;
        }
        if (size - used < item_bytes(letter)) {
            result = RTP_MIDI_ERR_NO_ROOM;
            break;
        }
        const uint8_t* in = source + used;
        if (letter == 'b') {
            int shift = 8;
            for (size_t i = 0; i < digits; ++i) {
                const int width = f[i] - '0';
                shift -= width;
                *va_arg(args, uint8_t*) = static_cast<uint8_t>((in[0] >> shift) & bitmask8[width]);
            }
            f += digits;
        } else if (letter == 'c') {
            *va_arg(args, uint8_t*) = in[0];
        } else if (letter == 's') {
            *va_arg(args, uint16_t*) = static_cast<uint16_t>(in[0] << 8 | in[1]);
        } else {
            *va_arg(args, uint32_t*) = static_cast<uint32_t>(in[0]) << 24 |
                                       static_cast<uint32_t>(in[1]) << 16 |
                                       static_cast<uint32_t>(in[2]) << 8 | in[3];
        }
        used += item_bytes(letter);
    }
    va_end(args);
    return result != 0 ? result : static_cast<int>(used);
}

// Writes the value in groups of 7 bits, highest first, with the top bit set on all but the last
// byte. 200 becomes 81 48 and returns 2; 0 still takes one byte. Bits above the 28th are dropped.
int rtp_midi_EncodeToDtFormat(uint32_t value, uint8_t* destination, size_t size)
{
    value &= 0x0FFFFFFF;
    uint8_t groups[4];
    size_t count = 0;
    do {
        // Groups come out lowest first, so the loop that writes them reads the array backwards.
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    if (destination == nullptr || size < count) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t group = groups[count - 1 - i];
        destination[i] = i + 1 < count ? static_cast<uint8_t>(group | 0x80) : group;
    }
    return static_cast<int>(count);
}

// Reads at most 4 bytes and returns how many were used: 81 48 gives 200 and returns 2. If no byte
// with a clear top bit turns up in time, it fails and leaves the value untouched.
int rtp_midi_DecodeFromDtFormat(const uint8_t* source, size_t size, uint32_t* value)
{
    if (source == nullptr || value == nullptr) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    const size_t limit = size < 4 ? size : 4;
    uint32_t result = 0;
    for (size_t i = 0; i < limit; ++i) {
        result = (result << 7) | (source[i] & 0x7F);
        if ((source[i] & 0x80) == 0) {
            *value = result;
            return static_cast<int>(i + 1);
        }
    }
    return RTP_MIDI_ERR_ARGUMENT;
}

// The last byte matters only for messages that start with F0 or F7, where the pair picks the kind;
// an unlisted pair gives RTP_MIDI_KIND_NONE. F8 to FF end up in the default branch as real-time.
uint32_t rtp_midi_GetMidiMsgType(uint8_t first, uint8_t last)
{
    if (first >= 0x80 && first <= 0xEF) {
        return RTP_MIDI_KIND_CHANNEL;
    }
    if (first < 0x80) {
        return RTP_MIDI_KIND_NONE;
    }
    switch (first) {
    case 0xF1:
    case 0xF2:
    case 0xF3:
    case 0xF6:
        return RTP_MIDI_KIND_COMMON;
    case 0xF4:
    case 0xF5:
        return RTP_MIDI_KIND_UNDEF_COMMON;
    case 0xF0:
    case 0xF7: {
        struct pair { uint8_t first, last; uint32_t kind; };
        static constexpr pair byte_map[] = {
            {0xF0, 0xF0, RTP_MIDI_KIND_SYSEX_F0_F0}, {0xF0, 0xF5, RTP_MIDI_KIND_SYSEX_F0_F5},
            {0xF0, 0xF7, RTP_MIDI_KIND_SYSEX_F0_F7}, {0xF7, 0xF0, RTP_MIDI_KIND_SYSEX_F7_F0},
            {0xF7, 0xF4, RTP_MIDI_KIND_SYSEX_F7_F4}, {0xF7, 0xF5, RTP_MIDI_KIND_SYSEX_F7_F5},
            {0xF7, 0xF7, RTP_MIDI_KIND_SYSEX_F7_F7},
        };
        for (const pair& p : byte_map) {
            if (p.first == first && p.last == last) {
                return p.kind;
            }
        }
        return RTP_MIDI_KIND_NONE;
    }
    default:
        return RTP_MIDI_KIND_REALTIME;
    }
}

// Returns the full length including the status byte, -1 for a data byte, and 0 where the status
// fixes no length (F0, F4, F5 and F7). Status 0x90 uses index 1 and gives 3; 0xC0 uses index 4 and
// gives 2.
int rtp_midi_InferMidiMsgSize(uint8_t status)
{
    static constexpr int channel_msg_size[7] = {3, 3, 3, 3, 2, 2, 3};
    static constexpr int system_msg_size[16] = {0, 2, 3, 2, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    if (status < 0x80) {
        return -1;
    }
    if (status < 0xF0) {
        return channel_msg_size[(status >> 4) - 8];
    }
    return system_msg_size[status & 0x0F];
}

// The closing bytes for F0 and F7 match the pairs that rtp_midi_GetMidiMsgType knows, so a change
// to one belongs in the other too.
bool rtp_midi_IsVLMidiLastByte(uint8_t first, uint8_t byte)
{
    switch (first) {
    case 0xF0:
        return byte == 0xF0 || byte == 0xF5 || byte == 0xF7;
    case 0xF4:
    case 0xF5:
        return byte == 0xF7;
    case 0xF7:
        return byte == 0xF0 || byte == 0xF4 || byte == 0xF5 || byte == 0xF7;
    default:
        return false;
    }
}

// Looks only at the first 10 bytes, so a longer buffer may pass; the message version below insists
// on an exact length.
bool rtp_midi_IsMtcFullFrame(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr || length < 10) {
        return false;
    }
    return bytes[0] == 0xF0 && bytes[1] == 0x7F && bytes[2] < 0x80 && bytes[3] == 0x01 &&
           bytes[4] == 0x01 && bytes[5] < 0x80 && bytes[6] < 0x80 && bytes[7] < 0x80 &&
           bytes[8] < 0x80 && (bytes[9] == 0xF7 || bytes[9] == 0xF5);
}

// Forgets the storage without giving pooled bytes back; rtp_midi_midi_msg_Finalize does that
// before it resets.
void rtp_midi_midi_msg_Reset(rtp_midi_midi_msg* msg)
{
    msg->kind = RTP_MIDI_KIND_NONE;
    msg->running_status = 0;
    msg->storage = {};
    msg->length = 0;
    msg->in_pool = 0;
    msg->time = 0;
}

// Messages may be released out of order. Say A is at offsets 0 to 2 and B at 3 to 4, with read 0
// and write 5. Finalising B only marks 3 and 4; finalising A then moves read to 3, and the last
// loop clears both marks and brings read to 5, leaving the pool empty.
int rtp_midi_midi_msg_Finalize(rtp_midi_midi_msg* msg)
{
    if (msg->in_pool != 0 && msg->storage.pooled.pool != nullptr) {
        rtp_midi_midi_msg_mempool* pool = msg->storage.pooled.pool;
        const bool stored = in_buffer(pool, msg->storage.pooled.data);
        const uint64_t start = stored ? pool_offset(pool, msg->storage.pooled.data) : 0;
        // Both distances are counted from the read index modulo the size, so the range test also
        // holds for a region that wraps.
        const uint64_t filled = (pool->write_index - pool->read_index) & pool->mask;
        const uint64_t from_oldest = (start - pool->read_index) & pool->mask;
        // Only bytes still stored are released; a copy finalised twice frees nothing more.
        if (stored && from_oldest + msg->length <= filled) {
            if (start == pool->read_index) {
                pool->read_index = (start + msg->length) & pool->mask;
            } else if (marks_freed(pool)) {
                for (uint64_t i = 0; i < msg->length; ++i) {
                    set_mark(pool, (start + i) & pool->mask, true);
                }
            }
            while (pool->read_index != pool->write_index && is_marked(pool, pool->read_index)) {
                set_mark(pool, pool->read_index, false);
                pool->read_index = (pool->read_index + 1) & pool->mask;
            }
        }
    }
    rtp_midi_midi_msg_Reset(msg);
    return 0;
}

// Pooled bytes may wrap past the end of the buffer, so this pointer is not good for a plain copy
// of length bytes; rtp_midi_midi_msg_At and rtp_midi_midi_msg_WriteOut follow the wrap.
uint8_t* rtp_midi_midi_msg_Data(rtp_midi_midi_msg* msg)
{
    return msg->in_pool != 0 ? msg->storage.pooled.data : msg->storage.bytes;
}

const uint8_t* rtp_midi_midi_msg_Data(const rtp_midi_midi_msg* msg)
{
    return msg->in_pool != 0 ? msg->storage.pooled.data : msg->storage.bytes;
}

// An index past the 3 internal bytes reads as 0, but a pooled index is not checked against length.
// In a pool of size 8, index 3 of a message at offset 6 reads offset 1.
uint8_t rtp_midi_midi_msg_At(const rtp_midi_midi_msg* msg, uint64_t index)
{
    if (msg->in_pool == 0) {
        return index < 3 ? msg->storage.bytes[index] : 0;
    }
    const rtp_midi_midi_msg_mempool* pool = msg->storage.pooled.pool;
    const uint64_t start = pool_offset(pool, msg->storage.pooled.data);
    return pool->buffer[(start + index) & pool->mask];
}

// Starts an empty message at the pool's write index; a null pool means the one already in use. No
// space is reserved, so another message pushed to the same pool meanwhile would mix its bytes in.
// Bytes held before the call are not released.
int rtp_midi_midi_msg_UseMempool(rtp_midi_midi_msg* msg, rtp_midi_midi_msg_mempool* pool)
{
    if (pool == nullptr) {
        if (msg->in_pool == 0) {
            return RTP_MIDI_ERR_OTHER;
        }
        pool = msg->storage.pooled.pool;
    }
    if (pool_full(pool)) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    msg->in_pool = 1;
    msg->storage.pooled.pool = pool;
    msg->storage.pooled.data = pool->buffer + pool->write_index;
    msg->length = 0;
    return 0;
}

// Pooled bytes are dropped without being released; a message already using its internal bytes
// keeps its contents.
void rtp_midi_midi_msg_UseInternalBuf(rtp_midi_midi_msg* msg)
{
    if (msg->in_pool != 0) {
        msg->in_pool = 0;
        msg->storage = {};
        msg->length = 0;
    }
}

// Takes back everything from the message's start to the write index, including bytes pushed later
// by other messages. The message stays attached to the pool with length 0.
int rtp_midi_midi_msg_UndoMempool(rtp_midi_midi_msg* msg)
{
    if (msg->in_pool == 0) {
        return RTP_MIDI_ERR_STATE;
    }
    if (rtp_midi_midi_msg_mempool_UndoPush(msg->storage.pooled.pool, msg->storage.pooled.data) != 0) {
        return RTP_MIDI_ERR_OTHER;
    }
    msg->length = 0;
    return 0;
}

// Moves a message to another pool by copying its bytes and then taking them back from the old one.
// That last step rewinds the old write index to the message's start, so the message must be the
// newest there. On failure the message keeps its old place.
int rtp_midi_midi_msg_ReplaceMempool(rtp_midi_midi_msg* msg, rtp_midi_midi_msg_mempool* pool)
{
    if (msg->in_pool == 0) {
        return RTP_MIDI_ERR_STATE;
    }
    rtp_midi_midi_msg_mempool* old = msg->storage.pooled.pool;
    if (pool == old) {
        return 0;
    }
    if (pool == nullptr || pool_full(pool)) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    if (!in_buffer(old, msg->storage.pooled.data)) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    const uint64_t saved_write = pool->write_index;
    if (msg->length > 0) {
        if (old->read_index == old->write_index) {
            return RTP_MIDI_ERR_STATE;
        }
        if (rtp_midi_midi_msg_mempool_CalcEmptySize(pool) < msg->length) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        uint64_t from = pool_offset(old, msg->storage.pooled.data);
        for (uint64_t i = 0; i < msg->length; ++i) {
            // Reaching the old write index early means that part of the message is no longer
            // stored, so the bytes copied so far are withdrawn from the new pool.
            if (from == old->write_index) {
                move_write_back(pool, saved_write);
                return RTP_MIDI_ERR_STATE;
            }
            pool->buffer[pool->write_index] = old->buffer[from];
            pool->write_index = (pool->write_index + 1) & pool->mask;
            from = (from + 1) & old->mask;
        }
    }
    move_write_back(old, pool_offset(old, msg->storage.pooled.data));
    msg->storage.pooled.pool = pool;
    // The copy started at the write index saved before the loop; by now the index itself points
    // past the message.
    msg->storage.pooled.data = pool->buffer + saved_write;
    return 0;
}

uint64_t rtp_midi_midi_msg_CalcBufEmptySize(const rtp_midi_midi_msg* msg)
{
    if (msg->in_pool != 0) {
        return rtp_midi_midi_msg_mempool_CalcEmptySize(msg->storage.pooled.pool);
    }
    return msg->length < 3 ? 3 - msg->length : 0;
}

int rtp_midi_midi_msg_PushData(rtp_midi_midi_msg* msg, uint8_t byte)
{
    if (msg->in_pool == 0) {
        if (msg->length >= 3) {
            return RTP_MIDI_ERR_NO_ROOM;
        }
        msg->storage.bytes[msg->length++] = byte;
        return 0;
    }
    rtp_midi_midi_msg_mempool* pool = msg->storage.pooled.pool;
    if (pool_full(pool)) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    pool->buffer[pool->write_index] = byte;
    pool->write_index = (pool->write_index + 1) & pool->mask;
    ++msg->length;
    return 0;
}

// Removes the pool's newest byte, which belongs to this message only if nothing else was pushed
// after it.
int rtp_midi_midi_msg_UndoPush(rtp_midi_midi_msg* msg)
{
    if (msg->length == 0) {
        return RTP_MIDI_ERR_STATE;
    }
    if (msg->in_pool != 0) {
        rtp_midi_midi_msg_mempool* pool = msg->storage.pooled.pool;
        if (pool->read_index == pool->write_index) {
            return RTP_MIDI_ERR_STATE;
        }
        // Adding size before subtracting keeps the index from going below zero: write 0 in a pool
        // of size 8 steps back to 7.
        move_write_back(pool, (pool->write_index + pool->size - 1) & pool->mask);
    }
    --msg->length;
    return 0;
}

int rtp_midi_midi_msg_WriteOut(const rtp_midi_midi_msg* msg, uint8_t* destination, size_t size)
{
    if (size < msg->length) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    for (uint64_t i = 0; i < msg->length; ++i) {
        destination[i] = rtp_midi_midi_msg_At(msg, i);
    }
    return 0;
}

// A pooled message loses its first and last byte, an internal one only its first: a pooled F0 01
// 02 F7 gives 01 02, and 90 3C 40 gives 3C 40. On entry size is the room available, on success the
// count written; on failure it is unchanged.
int rtp_midi_midi_msg_WriteOutWithoutStatus(const rtp_midi_midi_msg* msg, uint8_t* destination,
                                            size_t* size)
{
    // Signed, so that a message too short to strip shows up as negative instead of wrapping to a
    // huge count.
    const int64_t n = static_cast<int64_t>(msg->length) - (msg->in_pool != 0 ? 2 : 1);
    if (n < 0) {
        return RTP_MIDI_ERR_STATE;
    }
    if (n == 0) {
        *size = 0;
        return 0;
    }
    if (*size < static_cast<size_t>(n)) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    for (int64_t i = 0; i < n; ++i) {
        destination[i] = rtp_midi_midi_msg_At(msg, static_cast<uint64_t>(i + 1));
    }
    *size = static_cast<size_t>(n);
    return 0;
}

bool rtp_midi_midi_msg_IsMtcFullFrame(const rtp_midi_midi_msg* msg)
{
    if (msg->length != 10 ||
        (msg->kind != RTP_MIDI_KIND_SYSEX_F0_F7 && msg->kind != RTP_MIDI_KIND_SYSEX_F0_F5)) {
        return false;
    }
    uint8_t bytes[10];
    rtp_midi_midi_msg_WriteOut(msg, bytes, sizeof bytes);
    // The closing byte must agree with the recorded kind, since the byte check alone accepts
    // either F7 or F5.
    const uint8_t end = msg->kind == RTP_MIDI_KIND_SYSEX_F0_F7 ? 0xF7 : 0xF5;
    return rtp_midi_IsMtcFullFrame(bytes, sizeof bytes) && bytes[9] == end;
}

bool rtp_midi_midi_msg_IsSysEx(const rtp_midi_midi_msg* msg)
{
    if (msg->length == 0) {
        return false;
    }
    const uint8_t first = rtp_midi_midi_msg_At(msg, 0);
    // An MTC full frame also starts with F0 but is not counted as SysEx here.
    return first == 0xF7 || (first == 0xF0 && !rtp_midi_midi_msg_IsMtcFullFrame(msg));
}

bool rtp_midi_midi_msg_IsUndefCommonMsg(const rtp_midi_midi_msg* msg)
{
    if (msg->length == 0) {
        return false;
    }
    const uint8_t first = rtp_midi_midi_msg_At(msg, 0);
    return first == 0xF4 || first == 0xF5;
}

bool rtp_midi_midi_msg_IsResetStateCmd(const rtp_midi_midi_msg*)
{
    return false;
}

// True for a control change on any channel with controller 120 or 123 to 127, so B3 7B 00 matches.
// Controller 121 has its own test below, and 122 belongs to neither.
bool rtp_midi_midi_msg_IsNActiveCmd(const rtp_midi_midi_msg* msg)
{
    static constexpr uint8_t mode_number[] = {120, 123, 124, 125, 126, 127};
    if (msg->length != 3 || (rtp_midi_midi_msg_At(msg, 0) & 0xF0) != 0xB0) {
        return false;
    }
    const uint8_t controller = rtp_midi_midi_msg_At(msg, 1);
    for (uint8_t number : mode_number) {
        if (controller == number) {
            return true;
        }
    }
    return false;
}

bool rtp_midi_midi_msg_IsCActiveCmd(const rtp_midi_midi_msg* msg)
{
    return msg->length == 3 && (rtp_midi_midi_msg_At(msg, 0) & 0xF0) == 0xB0 &&
           rtp_midi_midi_msg_At(msg, 1) == 121;
}

// The size must be a power of two, because offsets wrap with size - 1 as a bit mask: 8 gives mask
// 7. The buffer stays the caller's and must outlive the pool's use.
void rtp_midi_midi_msg_mempool_Initialize(rtp_midi_midi_msg_mempool* pool, uint8_t* buffer,
                                          uint64_t size)
{
    pool->read_index = 0;
    pool->write_index = 0;
    std::fill(std::begin(pool->freed), std::end(pool->freed), 0);
    pool->buffer = buffer;
    pool->size = size;
    pool->mask = size - 1;
}

uint64_t rtp_midi_midi_msg_mempool_CalcEmptySize(const rtp_midi_midi_msg_mempool* pool)
{
    if (pool->buffer == nullptr) {
        return 0;
    }
    // The 1 taken off is the byte that always stays unused. With size 8, read 2 and write 6 leave
    // 2 + 8 - 6 - 1 = 3 bytes; read 6 and write 2 also leave 3.
    const uint64_t base =
        pool->read_index <= pool->write_index ? pool->read_index + pool->size : pool->read_index;
    return base - pool->write_index - 1;
}

// Drops everything from position up to the write index. A position equal to the write index is
// accepted and changes nothing.
int rtp_midi_midi_msg_mempool_UndoPush(rtp_midi_midi_msg_mempool* pool, const uint8_t* position)
{
    if (!in_buffer(pool, position)) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    const uint64_t offset = pool_offset(pool, position);
    if (!in_filled_region(pool, offset)) {
        return RTP_MIDI_ERR_STATE;
    }
    move_write_back(pool, offset);
    return 0;
}

int rtp_midi_midi_msg_mempool_WriteOut(const rtp_midi_midi_msg_mempool* pool, const uint8_t* from,
                                       uint64_t count, uint8_t* destination, size_t size)
{
    if (size < count) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    if (!in_buffer(pool, from)) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    if (count == 0) {
        return 0;
    }
    if (pool->read_index == pool->write_index) {
        return RTP_MIDI_ERR_STATE;
    }
    uint64_t index = pool_offset(pool, from);
    for (uint64_t i = 0; i < count; ++i) {
        // Stops at the end of the stored bytes; those copied before this error remain in the
        // destination.
        if (index == pool->write_index) {
            return RTP_MIDI_ERR_STATE;
        }
        destination[i] = pool->buffer[index];
        index = (index + 1) & pool->mask;
    }
    return 0;
}

// The caller provides the slots. One always stays empty to tell a full list from an empty one, so
// count slots hold count - 1 messages.
void rtp_midi_midi_msg_list_Initialize(rtp_midi_midi_msg_list* list, rtp_midi_midi_msg_slot* slots,
                                       uint64_t count)
{
    list->slots = slots;
    list->capacity = count;
    list->head = 0;
    list->tail = 0;
    for (uint64_t i = 0; i < count; ++i) {
        rtp_midi_midi_msg_Reset(&slots[i].msg);
        slots[i].free = 1;
    }
}

int rtp_midi_midi_msg_list_PushBack(rtp_midi_midi_msg_list* list, const rtp_midi_midi_msg* msg)
{
    // Capacity is tested first because the remainder by zero would be undefined.
    if (list->capacity == 0 || (list->tail + 1) % list->capacity == list->head) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    // Only the struct is copied; a pooled message and its copy point to the same bytes, so just
    // one of them should be finalised.
    list->slots[list->tail].msg = *msg;
    list->slots[list->tail].free = 0;
    list->tail = (list->tail + 1) % list->capacity;
    return 0;
}

// Points into the list itself, so the result must not be used once the entry is popped.
rtp_midi_midi_msg* rtp_midi_midi_msg_list_Front(rtp_midi_midi_msg_list* list)
{
    return list->head == list->tail ? nullptr : &list->slots[list->head].msg;
}

// Pooled bytes are not released here; a caller that owns them finalises the message first.
void rtp_midi_midi_msg_list_PopFront(rtp_midi_midi_msg_list* list)
{
    if (list->head == list->tail) {
        return;
    }
    rtp_midi_midi_msg_slot& slot = list->slots[list->head];
    rtp_midi_midi_msg_Reset(&slot.msg);
    slot.free = 1;
    list->head = (list->head + 1) % list->capacity;
}

void rtp_midi_midi_msg_list_Reduce(rtp_midi_midi_msg_list* list, uint64_t count, rtp_midi_msg_fn fn,
                                   void* user)
{
    for (uint64_t i = 0; i < count && list->head != list->tail; ++i) {
        // The callback sees the message before its slot is reset, which is the last chance to use
        // or finalise it.
        if (fn != nullptr) {
            fn(&list->slots[list->head].msg, user);
        }
        rtp_midi_midi_msg_list_PopFront(list);
    }
}

// Goes from oldest to newest and stops at the first message for which fn returns true. The
// callback must not be null.
void rtp_midi_midi_msg_list_Foreach(rtp_midi_midi_msg_list* list, rtp_midi_msg_pred fn, void* user)
{
    for (uint64_t i = list->head; i != list->tail; i = (i + 1) % list->capacity) {
        if (fn(&list->slots[i].msg, user)) {
            return;
        }
    }
}

void rtp_midi_midi_msg_list_Finalize(rtp_midi_midi_msg_list* list)
{
    // Going oldest first lets each release move the pool's read index directly, which also works
    // for pools too large for marks.
    while (list->head != list->tail) {
        rtp_midi_midi_msg_Finalize(&list->slots[list->head].msg);
        rtp_midi_midi_msg_list_PopFront(list);
    }
}

uint64_t rtp_midi_midi_msg_list_Size(const rtp_midi_midi_msg_list* list)
{
    uint64_t count = 0;
    // A list of capacity 0 has equal head and tail, so the remainder is never taken.
    for (uint64_t i = list->head; i != list->tail; i = (i + 1) % list->capacity) {
        ++count;
    }
    return count;
}

void rtp_midi_err_list_Initialize(rtp_midi_err_list* list)
{
    list->count = 0;
    for (int32_t& code : list->codes) {
        code = RTP_MIDI_ERR_OTHER;
    }
}

// Keeps each code once, in order of first arrival. The duplicate check comes before the room
// check, so a known code still succeeds when the list is full.
int rtp_midi_err_list_PushBack(rtp_midi_err_list* list, int32_t code)
{
    for (uint64_t i = 0; i < list->count; ++i) {
        if (list->codes[i] == code) {
            return 0;
        }
    }
    if (list->count >= RTP_MIDI_ERR_LIST_SLOTS) {
        return RTP_MIDI_ERR_NO_ROOM;
    }
    list->codes[list->count++] = code;
    return 0;
}

// An empty list gives a state error whatever the index; an index past the end gives an argument
// error. Neither touches the output.
int rtp_midi_err_list_At(const rtp_midi_err_list* list, uint64_t index, int32_t* code)
{
    if (list->count == 0) {
        return RTP_MIDI_ERR_STATE;
    }
    if (index >= list->count) {
        return RTP_MIDI_ERR_ARGUMENT;
    }
    *code = list->codes[index];
    return 0;
}

uint64_t rtp_midi_err_list_Size(const rtp_midi_err_list* list)
{
    return list->count;
}
