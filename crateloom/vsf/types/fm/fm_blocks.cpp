/*
 * Turns the records of the FM blocks into fixed-size binary records and carries the oscillator's
 * operators to and from UVF text. Each MakeBin fills a byte buffer and hands it to the stream in
 * one WriteTo at the end, so a conversion that fails before that leaves the stream untouched.
 * PutFields does the shared work by walking a record's two field tables in step, clamping and then
 * biasing each value. The oscillator repeats this for its operators, and the filter checks its
 * break points before it fills the buffer.
 */
#include "crateloom/vsf/types/fm/fm_blocks.h"

namespace VSF {
namespace {

using namespace TYPES;
using namespace TYPE_COMMON;

// Compares the lengths of the two tables only. Two entries swapped in one table still pass, so the
// order must be kept by hand; a missing entry stops the build before PutFields can index past the
// array.
template <class Record>
constexpr bool BinaryFieldsMatch() {
    return std::tuple_size_v<decltype(Record::Fields())> == Record::BinaryFields().size();
}
static_assert(BinaryFieldsMatch<UVF_FM_OPERATOR>());
static_assert(BinaryFieldsMatch<UVF_OSCILLATOR_BLOCK_FM>());
static_assert(BinaryFieldsMatch<UVF_TRIGGER_BLOCK_FM>());
static_assert(BinaryFieldsMatch<UVF_PAN_BLOCK_FM>());
static_assert(BinaryFieldsMatch<UVF_LFO_BLOCK_FM>());
static_assert(BinaryFieldsMatch<UVF_PITCH_BLOCK_FM>());
static_assert(BinaryFieldsMatch<UVF_FILTER_BLOCK_FM>());

template <class Value>
double NumberOf(const Value& value) {
    return static_cast<double>(value.value);
}

// Puts each described field of `record` at `base` + its byte, clamped (with the clamp
// message under `code`) and biased; `skip` leaves fields out by their byte.
template <class Record, std::size_t N, class Skip>
void PutFields(RECORD_BYTES<N>& bytes, std::size_t base, const Record& record, std::uint32_t code,
               Skip skip) {
    std::size_t index = 0;
    ForEachField(Record::Fields(), [&](const auto& field) {
        // The index moves on before the skip test, so a field that is left out still uses up its
        // entry and later fields keep their own places.
        const FM_BYTE place = Record::BinaryFields()[index++];
        if (skip(place.offset)) {
            return;
        }
        // The clamp comes first and the bias second, because low and high are in the field's own
        // units. A detune of -20 becomes -15, then -15 + 15 = 0 is stored. Without a bias, -1 is
        // stored as 255.
        const std::int16_t value = RoundedSigned16(
            {code, field.name}, NumberOf(record.*(field.member)), place.low, place.high);
        bytes.U8(base + place.offset, static_cast<std::uint8_t>(value + place.bias));
    });
}

template <class Record, std::size_t N>
void PutFields(RECORD_BYTES<N>& bytes, std::size_t base, const Record& record, std::uint32_t code) {
    PutFields(bytes, base, record, code, [](std::uint8_t) { return false; });
}

}  // namespace

bool UVF_FM_OPERATOR::compare(const UVF_FM_OPERATOR& other) const {
    return FieldsEqual(Fields(), *this, other);
}

bool UVF_OSCILLATOR_BLOCK_FM::compare(const UVF_RECORD& other) const {
    if (!CompareFields(*this, other)) {
        return false;
    }
    // The cast is reached only after CompareFields has returned true. The operators need this loop
    // because Fields() does not list them.
    const auto& o = static_cast<const UVF_OSCILLATOR_BLOCK_FM&>(other);
    for (std::size_t k = 0; k < operators.size(); ++k) {
        if (!operators[k].compare(o.operators[k])) {
            return false;
        }
    }
    return true;
}

// ---- Oscillator -------------------------------------------------------------------------------

const std::string& OSCILLATOR_BLOCK_FM::GetUvfBlockName() {
    static const std::string name = UVF_OSCILLATOR_BLOCK_FM::uvfTypeName;
    return name;
}

std::uint32_t OSCILLATOR_BLOCK_FM::MakeBin(std::ostream& stream,
                                           const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::OSCILLATOR_BLOCK;
    RECORD_BYTES<292> bytes(setting);
    PutFields(bytes, 0, record_, code);
    for (std::size_t k = 0; k < record_.operators.size(); ++k) {
        // Operator k starts at 4 + 36 * k: the first at byte 4, the eighth at 256, whose place
        // ends at 292, the record size. Its fields use 34 of the 36 bytes.
        PutFields(bytes, 4 + 36 * k, record_.operators[k], code);
    }
    return bytes.WriteTo(stream);
}

DOM_DOCUMENT OSCILLATOR_BLOCK_FM::MakeUVF() {
    CHECKED_BLOCK::MakeUVF();
    DOM_ELEMENT root = document.FirstChildElement();
    for (const UVF_FM_OPERATOR& fmOperator : record_.operators) {
        DOM_ELEMENT element = document.CreateElement("fmOperator");
        WriteFields(*this, element, UVF_FM_OPERATOR::Fields(), fmOperator);
        root.AppendChild(element);
    }
    return document;
}

bool OSCILLATOR_BLOCK_FM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    const std::string name = reader->Name();
    if (name == "oscillatorBlock") {
        // The block's own element restarts the count, so an object that is read again fills from
        // the first operator. Operators the text does not mention keep the values they had.
        nextOperator_ = 0;
        return true;
    }
    if (name != "fmOperator") {
        return CHECKED_BLOCK::SetPrm(version, reader);
    }
    if (nextOperator_ >= FM_OPERATOR_COUNT) {
        LIB::Report(VMSG_ERROR, MSGCODE::OSCILLATOR_BLOCK, "fmOperator: Max count over.");
        return false;
    }
    return LoadOperator(reader, record_.operators[static_cast<std::size_t>(nextOperator_++)]);
}

bool OSCILLATOR_BLOCK_FM::LoadOperator(XML_STREAM_READER* reader, UVF_FM_OPERATOR& fmOperator) {
    return Load(reader, [&] {
        const std::string name = reader->Name();
        if (name == "fmOperator") {
            return true;
        }
        const bool found = ReadGuarded(MSGCODE::OSCILLATOR_BLOCK, name, [&] {
            return ReadField(*this, reader, name, UVF_FM_OPERATOR::Fields(), fmOperator);
        });
        // An element that matches no operator field is skipped with its content, and the read goes
        // on.
        if (!found) {
            reader->SkipElement();
        }
        return true;
    });
}

// ---- Trigger, pan, LFO, pitch -----------------------------------------------------------------

template <class Base, std::size_t N>
std::uint32_t FM_BYTES_BLOCK<Base, N>::MakeBin(std::ostream& stream,
                                               const UVF_BINARY_SETTING& setting) {
    RECORD_BYTES<N> bytes(setting);
    PutFields(bytes, 0, this->record_, KindInfo(Base::kind).code);
    return bytes.WriteTo(stream);
}

// The empty argument makes these explicit instantiation definitions. They must stand below
// FM_BYTES_BLOCK::MakeBin, whose body they need.
VSF_FM_BLOCK_INSTANCES();

const std::string& TRIGGER_BLOCK_FM::GetUvfBlockName() {
    static const std::string name = UVF_TRIGGER_BLOCK_FM::uvfTypeName;
    return name;
}

const std::string& PAN_BLOCK_FM::GetUvfBlockName() {
    static const std::string name = UVF_PAN_BLOCK_FM::uvfTypeName;
    return name;
}

const std::string& LFO_BLOCK_FM::GetUvfBlockName() {
    static const std::string name = UVF_LFO_BLOCK_FM::uvfTypeName;
    return name;
}

const std::string& PITCH_BLOCK_FM::GetUvfBlockName() {
    static const std::string name = UVF_PITCH_BLOCK_FM::uvfTypeName;
    return name;
}

// ---- Filter -----------------------------------------------------------------------------------

const std::string& FILTER_BLOCK_FM::GetUvfBlockName() {
    static const std::string name = UVF_FILTER_BLOCK_FM::uvfTypeName;
    return name;
}

std::uint32_t FILTER_BLOCK_FM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::FILTER_BLOCK;
    const UVF_FILTER_BLOCK_FM& r = record_;
    constexpr std::uint8_t firstPointByte = 26;
    // The staggered ranges leave room for four rising points: 127 in all four becomes 124, 125,
    // 126, 127. The order is tested on these clamped values, so 0 in all four passes as 0, 1, 2,
    // 3, while 60 in all four fails.
    const std::array<std::uint8_t, 4> points = {
        RoundedUnsigned8({code, "cutoffScalingBreakPoint1"}, r.cutoffScalingBreakPoint1, 0, 124),
        RoundedUnsigned8({code, "cutoffScalingBreakPoint2"}, r.cutoffScalingBreakPoint2, 1, 125),
        RoundedUnsigned8({code, "cutoffScalingBreakPoint3"}, r.cutoffScalingBreakPoint3, 2, 126),
        RoundedUnsigned8({code, "cutoffScalingBreakPoint4"}, r.cutoffScalingBreakPoint4, 3, 127),
    };
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        if (points[k] >= points[k + 1]) {  // equal points are out of order too
            FailConversion(code, breakPointOrderMessages[k]);
        }
    }
    RECORD_BYTES<36> bytes(setting);
    // The points are already clamped above. Passing them through PutFields as well would clamp
    // them a second time and could report the same value twice.
    PutFields(bytes, 0, r, code, [](std::uint8_t offset) {
        return offset >= firstPointByte && offset < firstPointByte + 4;
    });
    for (std::size_t k = 0; k < points.size(); ++k) {
        bytes.U8(firstPointByte + k, points[k]);
    }
    return bytes.WriteTo(stream);
}

}  // namespace VSF
