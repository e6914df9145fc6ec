#pragma once
// Readable byte fixtures: "00 40 7F [FF FF]" (brackets and spaces are only for the eye).

#include <cctype>
#include <string>
#include <vector>

namespace VSF::TEST {

inline std::vector<unsigned char> HexBytes(const std::string& text)
{
    std::vector<unsigned char> bytes;
    std::string digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
            digits += c;
            if (digits.size() == 2) {
                bytes.push_back(static_cast<unsigned char>(std::stoi(digits, nullptr, 16)));
                digits.clear();
            }
        }
    }
    return bytes;
}

inline std::vector<unsigned char> BytesOf(const std::string& text, std::size_t from = 0)
{
    return {text.begin() + static_cast<std::ptrdiff_t>(from), text.end()};
}

} // namespace VSF::TEST
