/*
 * Overwrites or extends a caller's vector at one write position; single characters and blocks both
 * end up in xsputn, and seeks only move that position.
 */
#include "crateloom/rom/byte_stream.h"

#include <cstring>

namespace VSF {

BYTE_VECTOR_STREAMBUF::BYTE_VECTOR_STREAMBUF(std::vector<std::uint8_t>& bytes) : bytes_(bytes)
{
    bytes_.clear();
}

BYTE_VECTOR_STREAMBUF::int_type BYTE_VECTOR_STREAMBUF::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize BYTE_VECTOR_STREAMBUF::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0) {
        return 0;
    }
    const auto count = static_cast<std::size_t>(n);
    // Grows only for the part past the end: 3 bytes written at position 4 of 10 leave the size at
    // 10 and the position at 7.
    if (position_ + count > bytes_.size()) {
        bytes_.resize(position_ + count); // grows geometrically
    }
    std::memcpy(bytes_.data() + position_, s, count);
    position_ += count;
    return n;
}

BYTE_VECTOR_STREAMBUF::pos_type BYTE_VECTOR_STREAMBUF::seekoff(off_type off, std::ios_base::seekdir way,
                                                             std::ios_base::openmode which)
{
    // There is no read side, so a seek without the out flag fails.
    if ((which & std::ios_base::out) == 0) {
        return pos_type(off_type(-1));
    }
    off_type base = 0;
    if (way == std::ios_base::cur) {
        base = static_cast<off_type>(position_);
    } else if (way == std::ios_base::end) {
        base = static_cast<off_type>(bytes_.size());
    }
    return seekpos(pos_type(base + off), which);
}

BYTE_VECTOR_STREAMBUF::pos_type BYTE_VECTOR_STREAMBUF::seekpos(pos_type position, std::ios_base::openmode which)
{
    const auto target = static_cast<off_type>(position);
    // The end itself is a valid target, for appending; beyond it, a later write would leave a gap.
    if ((which & std::ios_base::out) == 0 || target < 0 || target > static_cast<off_type>(bytes_.size())) {
        return pos_type(off_type(-1));
    }
    position_ = static_cast<std::size_t>(target);
    return position;
}

} // namespace VSF
