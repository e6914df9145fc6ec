#pragma once
// Readable byte fixtures for binary-image tests: "20 00 00 01 03E8" gives those bytes as a string
// (spaces are ignored, each pair of hex digits is one byte).

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace VSF::TEST {

inline std::string HexByteString(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
            digits += c;
        } else if (c != ' ') {
            throw std::invalid_argument("not a hex fixture: " + text);
        }
    }
    if (digits.size() % 2 != 0) {
        throw std::invalid_argument("odd digit count: " + text);
    }
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// The bytes as "20 00 00 01", for readable failure messages.
inline std::string HexText(const std::string& bytes)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (i != 0) {
            text += ' ';
        }
        text += hex[byte >> 4];
        text += hex[byte & 0xF];
    }
    return text;
}

} // namespace VSF::TEST
