#pragma once
// The block scaler of voice editing: spreads one edit block over the blocks of the same kind in
// every bank of an element. Each scaled parameter of a bank block is moved by the same offset,
// the edit value minus the mean of the bank values, and clamped to the parameter's limits;
// integer parameters are then rounded half away from zero. The values are always computed from
// the originals recorded by Reset, so applying twice gives the same values as applying once.
//
// A voice type describes the scaled parameters of each block record once, in record-field
// order, with their limits in the parameter's own type:
//
//     template <>
//     struct SCALED_FIELDS<UVF_PAN_BLOCK_DRUM_KIT> {
//         static constexpr auto Fields() { return std::make_tuple(Scaled("pan", &R::pan, -1.0, 1.0)); }
//     };
//
// Every other field of the record is left alone: it takes no part in a mean, and neither an
// apply nor a Restore writes it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "crateloom/vsf/lib.h"

namespace VSF::PRESETEDIT {

// One scaled parameter: its key, the record member (of the record or one of its bases) and its
// limits in the member's value type (a signed 32-bit integer or a double).
template <class Owner, class V>
struct SCALED_FIELD {
    using VALUE = typename V::value_type;
    static_assert(std::is_same_v<VALUE, std::int32_t> || std::is_same_v<VALUE, double>,
                  "a scaled parameter is a signed 32-bit integer or a double");

    const char* name;
    V Owner::*member;
    VALUE lower;
    VALUE upper;
};

template <class Owner, class V>
constexpr SCALED_FIELD<Owner, V> Scaled(const char* name, V Owner::*member, typename V::value_type lower,
                                        typename V::value_type upper)
{
    return {name, member, lower, upper};
}

// The scaled parameters of a block record (static constexpr auto Fields()); each voice type
// specialises it for the records of its editable kinds.
template <class Record>
struct SCALED_FIELDS;

template <class Record>
class BlockScaler {
    static constexpr auto fields = SCALED_FIELDS<Record>::Fields();
    static constexpr std::size_t FIELD_COUNT = std::tuple_size_v<decltype(fields)>;

    // The state of one scaled parameter, in its own value type.
    template <class T>
    struct ROW {
        std::vector<T> originals;
        T lower{};
        T upper{};
        T mean{};
    };
    template <class... F>
    static std::tuple<ROW<typename F::VALUE>...> RowsFor(const std::tuple<F...>&);
    using ROWS = decltype(RowsFor(fields));

public:
    // Records the bank blocks, their values, the limits and the means. An empty list changes
    // nothing and answers false.
    bool Reset(const std::vector<Record*>& blocks)
    {
        if (blocks.empty()) {
            return false;
        }
        blocks_ = blocks;
        backup_.clear();
        backup_.reserve(blocks.size());
        for (const Record* block : blocks) {
            backup_.push_back(*block);
        }
        ForEachRow([&](const auto& field, auto& row) {
            using T = typename std::remove_cvref_t<decltype(field)>::VALUE;
            row.originals.clear();
            double sum = 0.0;
            for (const Record* block : blocks) {
                const T value = block->*(field.member);
                row.originals.push_back(value);
                sum += static_cast<double>(value);
            }
            row.lower = field.lower;
            row.upper = field.upper;
            const double quotient = sum / static_cast<double>(blocks.size());
            if constexpr (std::is_floating_point_v<T>) {
                row.mean = quotient;
            } else {
                row.mean = static_cast<T>(LIB::Round(quotient));
            }
        });
        return true;
    }

    // Writes original + (edit - mean), clamped, into every bank block, after backing up the
    // value each bank holds at this moment.
    bool ApplyScaledValue(const Record& edit)
    {
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            Record& block = *blocks_[i];
            ForEachRow([&](const auto& field, const auto& row) {
                using T = typename std::remove_cvref_t<decltype(field)>::VALUE;
                backup_[i].*(field.member) = block.*(field.member);
                const T editValue = edit.*(field.member);
                double t;
                if constexpr (std::is_floating_point_v<T>) {
                    t = (editValue - row.mean) + row.originals[i];
                } else {
                    // A wider difference than the values': an edit far from the mean cannot wrap.
                    const std::int64_t offset = std::int64_t{editValue} - std::int64_t{row.mean};
                    t = static_cast<double>(row.originals[i]) + static_cast<double>(offset);
                }
                // Clamp before rounding; a value that is not a number goes to the lower limit.
                t = t > static_cast<double>(row.lower) ? t : static_cast<double>(row.lower);
                t = t < static_cast<double>(row.upper) ? t : static_cast<double>(row.upper);
                if constexpr (std::is_floating_point_v<T>) {
                    block.*(field.member) = t;
                } else {
                    block.*(field.member) = static_cast<T>(LIB::Round(t));
                }
            });
        }
        return true;
    }

    // Puts back the scaled parameters saved by the last apply; nothing else of the blocks.
    bool Restore()
    {
        RestoreTo(blocks_);
        return true;
    }

    // The same into other blocks that stand for the bank blocks in the same order (a copy of the
    // element); nothing when their number differs.
    void RestoreTo(const std::vector<Record*>& blocks) const
    {
        if (blocks.size() != backup_.size()) {
            return;
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            ForEachField([&](const auto& field) { blocks[i]->*(field.member) = backup_[i].*(field.member); });
        }
    }

    // Writes each scaled parameter's mean into a new edit block (0 before any Reset).
    void SeedMeans(Record& edit) const
    {
        ForEachRow([&](const auto& field, const auto& row) { edit.*(field.member) = row.mean; });
    }

    std::size_t BlockCount() const { return blocks_.size(); }

    // The key of the first real scaled parameter of `record` that is not finite, or null.
    static const char* NonFiniteField(const Record& record)
    {
        const char* found = nullptr;
        ForEachField([&](const auto& field) {
            using T = typename std::remove_cvref_t<decltype(field)>::VALUE;
            if constexpr (std::is_floating_point_v<T>) {
                if (found == nullptr && !std::isfinite(static_cast<T>(record.*(field.member)))) {
                    found = field.name;
                }
            }
        });
        return found;
    }

private:
    template <class Visit>
    static void ForEachField(Visit&& visit)
    {
        std::apply([&](const auto&... field) { (visit(field), ...); }, fields);
    }
    template <class Visit>
    void ForEachRow(Visit&& visit)
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (visit(std::get<I>(fields), std::get<I>(rows_)), ...);
        }(std::make_index_sequence<FIELD_COUNT>{});
    }
    template <class Visit>
    void ForEachRow(Visit&& visit) const
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (visit(std::get<I>(fields), std::get<I>(rows_)), ...);
        }(std::make_index_sequence<FIELD_COUNT>{});
    }

    std::vector<Record*> blocks_; // not owned
    std::vector<Record> backup_;
    ROWS rows_{};
};

} // namespace VSF::PRESETEDIT
