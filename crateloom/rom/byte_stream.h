#pragma once
// An output stream that writes straight into a byte vector, so that an image built by the
// writers reaches its destination without a copy. It keeps the seeks the writers use: back
// into what is written (headers filled in last) and to its end; like a string stream, it does
// not seek past the end (LIB::StretchSeekp writes the zeros instead).

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <vector>

namespace VSF {

class BYTE_VECTOR_STREAMBUF : public std::streambuf {
public:
    // Writes from the start of `bytes`, which it empties first; the vector ends with the last
    // byte written.
    explicit BYTE_VECTOR_STREAMBUF(std::vector<std::uint8_t>& bytes);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir way, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
};

class BYTE_VECTOR_OSTREAM : public std::ostream {
public:
    explicit BYTE_VECTOR_OSTREAM(std::vector<std::uint8_t>& bytes) : std::ostream(nullptr), buffer_(bytes)
    {
        rdbuf(&buffer_);
    }

private:
    BYTE_VECTOR_STREAMBUF buffer_;
};

} // namespace VSF
