/*
 * Rates, sizes and converts values that a keyboard model's answers are built from: identity bytes,
 * product names, sizes in a user area, name lengths, voice compatibility and effect parameters.
 * The functions keep no state, so each result rests on the arguments alone and calls may come in
 * any order. Sizes go through one saturating addition, and text is compared or matched after
 * letters are folded to lower case.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "crateloom/instrument/model_spec.h"
#include "crateloom/instrument/qvz.h"
#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/voice/voice_info.h"

namespace Instrument::ModelSpec {

namespace {
int lowerAscii(int c) { return std::tolower(c); }

// Style files need 2048 bytes of management data on top of their own size in a user area.
constexpr std::array<std::string_view, 8> styleExtensions = {
    Ext::Style::STY, Ext::Style::ST2, Ext::Style::SST, Ext::Style::PCS,
    Ext::Style::PST, Ext::Style::PRS, Ext::Style::BCS, Ext::Style::FPS,
};
constexpr std::uint64_t styleOverhead = 2048;
constexpr std::uint64_t fileEntryOverhead = 512;
constexpr std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max();

// Sums that cannot be stored saturate rather than wrap, so a huge file never looks small.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > maxSize - b ? maxSize : a + b; }
} // namespace

IdentityBytes SPEC::identityReply(std::uint8_t familyLow, std::uint8_t familyHigh, std::uint16_t memberCode)
{
    return {familyLow, familyHigh, identityReply1st(memberCode), identityReply2nd(memberCode)};
}

bool SPEC::isUvfProductNameEqual(const std::string& name, const char* text)
{
    // A string_view must not be built from a null pointer, so null is answered first and equals no
    // name, not even an empty one.
    if (text == nullptr) {
        return false;
    }
    const std::string_view other(text);
    // The sizes are compared first because std::equal reads as many characters of the second text
    // as the first one has.
    return name.size() == other.size()
        && std::equal(name.begin(), name.end(), other.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string SPEC::s2xxx(const std::string& text, const std::function<int(int)>& map)
{
    std::string result(text);
    for (char& c : result) {
        // Through unsigned char: the <cctype> functions take no negative values but EOF.
        c = static_cast<char>(map(static_cast<unsigned char>(c)));
    }
    return result;
}

// A "STY" file of 1000 bytes with unit 1024 becomes 3048 bytes, fills 3 units (3072) and is
// answered as 3584 with the entry overhead.
std::uint64_t SPEC::getSizeInUserArea(const std::string& extension, std::uint64_t size, std::uint64_t unit)
{
    const std::string lower = s2xxx(extension, lowerAscii);
    if (std::find(styleExtensions.begin(), styleExtensions.end(), lower) != styleExtensions.end()) {
        size = saturatingAdd(size, styleOverhead);
    }
    if (unit == 0) {
        return 0;
    }
    // Rounding up by the remainder avoids adding unit - 1 to size, a sum that could wrap near the
    // maximum.
    const std::uint64_t units = size / unit + (size % unit != 0 ? 1 : 0);
    const std::uint64_t rounded = units > maxSize / unit ? maxSize : units * unit;
    return saturatingAdd(rounded, fileEntryOverhead);
}

int SPEC::ekbSpec1_validPackName(const std::vector<char>& name)
{
    return name.size() >= 51 ? 1 : 0;
}

int SPEC::ekbSpec1_validFileName(const std::vector<char>& name, const std::vector<char>& extension)
{
    // A one-character extension allows 46 characters in all, a longer one 45: 45 + 1 passes, 44 +
    // 2 does not.
    const std::size_t limit = extension.size() < 2 ? 46 : 45;
    return name.size() + extension.size() > limit ? 1 : 0;
}

// A product listed beside others gets 0, like one that is not listed.
int SPEC::getVoiceCompatibility0(const std::string& product, const ProductNames& products)
{
    if (products.empty()) {
        return 2;
    }
    return products.size() == 1 && products.count(product) == 1 ? 2 : 0;
}

SmfEventList SPEC::expandEffectParameterSMF(const VSF::UVF_EFFECT_SET& effectSet,
                                            const VSF::UVF_INSERTION_EFFECT& insertionEffect)
{
    const std::vector<std::string> fields = VSF::LIB::SplitString(effectSet.specList, ",");
    if (std::find(fields.begin(), fields.end(), "needsInsertionEffect") == fields.end()) {
        return {};
    }
    const bool twoByte = QVZ::isEffect2(insertionEffect.typeMsb, insertionEffect.typeLsb);
    const std::int64_t highest = twoByte ? 0x3FFF : 0x7F;
    SmfEventList events;
    for (int parameter = 0; parameter < 16; ++parameter) {
        // NaN and infinities become 0. The first clamp keeps the rounding input small, the second
        // fits the message: 70000 turns into 65536, then 16383 or 127.
        const double value = insertionEffect.prm[parameter];
        // Out-of-range values are held at the nearest one the message can carry.
        const std::int64_t rounded = std::isfinite(value) ? VSF::LIB::Round(std::clamp(value, -1.0, 65536.0)) : 0;
        const auto carried = static_cast<std::uint16_t>(std::clamp<std::int64_t>(rounded, 0, highest));
        events.push_back(QVZ::parameterChangeEvent(parameter, carried, twoByte));
    }
    return events;
}

} // namespace Instrument::ModelSpec
