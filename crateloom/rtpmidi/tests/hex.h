// Readable wire fixtures: hex_to_bin("FF FF 'IN' 0000 0002 [1000 0001]") gives the bytes. Hex
// digits pair up into bytes, quoted text is taken as ASCII, spaces and brackets only group.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// Converts between readable fixture text and wire bytes, so that tests can compare strings and
// print them on a mismatch. Fixtures go in through hex_to_bin, results come back through
// bin_to_hex, and hex runs one after the other to give a fixture the same spacing as a result. A
// malformed fixture throws std::invalid_argument instead of yielding short data.
inline std::vector<uint8_t> hex_to_bin(const std::string& text)
{
    std::vector<uint8_t> out;
    int pending = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            const size_t end = text.find('\'', i + 1);
            if (end == std::string::npos) {
                throw std::invalid_argument("unterminated quote in fixture");
            }
            out.insert(out.end(), text.begin() + static_cast<long>(i) + 1,
                       text.begin() + static_cast<long>(end));
            // Stops on the closing quote; the loop's own increment then steps past it, so it is
            // not taken for a new opening quote.
            i = end;
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
            const int value = std::isdigit(static_cast<unsigned char>(c)) != 0
                                  ? c - '0'
                                  : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
            if (pending < 0) {
                pending = value;
            } else {
                // The first digit becomes the high half: for 3C, 3 << 4 | 12 gives 60.
                out.push_back(static_cast<uint8_t>(pending << 4 | value));
                pending = -1;
            }
            continue;
        }
        if (c != ' ' && c != '[' && c != ']' && c != '\n') {
            throw std::invalid_argument(std::string("unexpected character in fixture: ") + c);
        }
    }
    if (pending >= 0) {
        throw std::invalid_argument("odd number of hex digits in fixture");
    }
    return out;
}

inline std::string bin_to_hex(const uint8_t* bytes, size_t length)
{
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < length; ++i) {
        // A space, two digits and the terminating zero fill the four bytes of the buffer exactly.
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02X" : " %02X", bytes[i]);
        out += buffer;
    }
    return out;
}

inline std::string bin_to_hex(const std::vector<uint8_t>& bytes)
{
    return bin_to_hex(bytes.data(), bytes.size());
}

// Normalises a fixture to the spaced form bin_to_hex produces, for readable comparisons.
inline std::string hex(const std::string& fixture)
{
    return bin_to_hex(hex_to_bin(fixture));
}
