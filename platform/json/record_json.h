#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/json_text.h"
#include "platform/log/log.h"

/// JSON of plain records (header-only). A record lists its fields in declaration order:
///
///     struct TimeSystem {
///         int32_t timeRemaining = 4;
///         int32_t day = 0;
///         template <class V> void Fields(V& v) { v("timeRemaining", timeRemaining); v("day", day);
///         }
///     };
///
/// Field types: bool, integers (int32_t, int64_t exact, ...), floating point, std::string, enums
/// (stored as their integer value), std::vector<T> of any of these, and nested records. All
/// functions are pure apart from the warnings they log; any thread.
namespace platform::json {

namespace detail {
struct FieldProbe {
    template <class T>
    void operator()(std::string_view, T&) {}
};
}  // namespace detail

/// A type that declares its fields with `template <class V> void Fields(V& v)`.
template <class R>
concept Record = std::is_class_v<R> && requires(R& record, detail::FieldProbe& probe) {
    record.Fields(probe);
};

namespace detail {

using Value = nlohmann::ordered_json;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
Value ValueOf(const T& field);

/// Visitor that writes each field into a JSON object, in declaration order.
struct Writer {
    Value& object;
    template <class T>
    void operator()(std::string_view name, T& field) {
        object[std::string(name)] = ValueOf(field);
    }
};

template <class T>
Value ValueOf(const T& field) {
    if constexpr (std::is_same_v<T, bool>) {
        return Value(field);
    } else if constexpr (std::is_enum_v<T>) {
        return Value(static_cast<std::underlying_type_t<T>>(field));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T>)
            return Value(static_cast<int64_t>(field));
        else
            return Value(static_cast<uint64_t>(field));
    } else if constexpr (std::is_floating_point_v<T>) {
        return Value(static_cast<double>(field));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Value(field);
    } else if constexpr (IsVector<T>::value) {
        Value list = Value::array();
        for (const auto& element : field)
            list.push_back(ValueOf(static_cast<const typename T::value_type&>(element)));
        return list;
    } else if constexpr (Record<T>) {
        Value object = Value::object();
        Writer writer{object};
        const_cast<T&>(field).Fields(writer);  // Fields is non-const; the writer only reads
        return object;
    } else {
        static_assert(kAlwaysFalse<T>, "record_json: unsupported field type");
    }
}

/// What a field of type T accepts, for warnings.
template <class T>
std::string Expected() {
    if constexpr (std::is_same_v<T, bool>) {
        return "a boolean";
    } else if constexpr (std::is_enum_v<T>) {
        return Expected<std::underlying_type_t<T>>();
    } else if constexpr (std::is_integral_v<T>) {
        return "an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
               std::to_string(std::numeric_limits<T>::max());
    } else if constexpr (std::is_floating_point_v<T>) {
        return "a number";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "a string";
    } else if constexpr (IsVector<T>::value) {
        return "a list";
    } else {
        return "an object";
    }
}

template <class T>
void WarnField(const std::string& path, const Value& value, const char* action) {
    Log::Warning("JSON: " + std::string(action) + " \"" + path + "\": expected " + Expected<T>() +
                 ", got " + platform::json::Shown(value));
}

template <class T>
bool ReadInteger(const Value& value, T& out) {
    constexpr auto kMax = std::numeric_limits<T>::max();
    constexpr auto kMin = std::numeric_limits<T>::min();
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(kMax)) return false;
        out = static_cast<T>(number);
        return true;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        if constexpr (std::is_signed_v<T>) {
            if (number < static_cast<int64_t>(kMin) || number > static_cast<int64_t>(kMax))
                return false;
        } else {
            if (number < 0 || static_cast<uint64_t>(number) > static_cast<uint64_t>(kMax))
                return false;
        }
        out = static_cast<T>(number);
        return true;
    }
    if (value.is_number_float()) {  // accepted when it is a whole number in range, e.g. 3.0
        const double number = value.get<double>();
        const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);  // exclusive
        const double lower = std::is_signed_v<T> ? -limit : 0.0;               // inclusive
        if (!std::isfinite(number) || number != std::floor(number) || number < lower ||
            number >= limit)
            return false;
        out = static_cast<T>(number);
        return true;
    }
    return false;
}

template <class T>
bool Read(const Value& value, T& field, const std::string& path, int& rejected);

/// Visitor that reads each present field from a JSON object; missing keys keep their values.
/// `rejected` counts the stored values it could not take, so a caller can keep the text.
struct Reader {
    const Value& object;
    const std::string& prefix;
    int& rejected;
    template <class T>
    void operator()(std::string_view name, T& field) {
        const auto found = object.find(std::string(name));
        if (found == object.end()) return;
        const std::string path =
            prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
        if (!Read(*found, field, path, rejected)) {
            ++rejected;
            WarnField<T>(path, *found, "kept the value of");
        }
    }
};

/// Reads `value` into `field`; false (field untouched) when it has the wrong type or range.
/// Problems deeper down (list elements, fields of nested records) are logged here.
template <class T>
bool Read(const Value& value, T& field, const std::string& path, int& rejected) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return false;
        field = value.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> number{};
        if (!ReadInteger(value, number)) return false;
        field = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(value, field);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number()) return false;
        const double number = value.get<double>();
        if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<T>::max())
            return false;
        field = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) return false;
        field = value.get<std::string>();
        return true;
    } else if constexpr (IsVector<T>::value) {
        using Element = typename T::value_type;
        if (!value.is_array()) return false;
        T list;
        list.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            const std::string elementPath = path + "[" + std::to_string(i) + "]";
            Element element{};
            if (Read(value[i], element, elementPath, rejected)) {
                list.push_back(std::move(element));
            } else {
                ++rejected;
                WarnField<Element>(elementPath, value[i], "skipped");
            }
        }
        field = std::move(list);
        return true;
    } else if constexpr (Record<T>) {
        if (!value.is_object()) return false;
        Reader reader{value, path, rejected};
        field.Fields(reader);
        return true;
    } else {
        static_assert(kAlwaysFalse<T>, "record_json: unsupported field type");
    }
}

}  // namespace detail

/// Compact text (no white space), keys in declaration order.
template <class R>
std::string ToJson(const R& record) {
    static_assert(Record<R>, "ToJson needs a record (a type with a Fields member template)");
    return detail::ValueOf(record).dump(-1, ' ', false, detail::Value::error_handler_t::replace);
}

/// The record as a JSON object, keys in declaration order.
template <class R>
nlohmann::ordered_json ToValue(const R& record) {
    static_assert(Record<R>, "ToValue needs a record (a type with a Fields member template)");
    return detail::ValueOf(record);
}

/// Like FromJson for a parsed value; a value that is not an object is logged and ignored.
/// The number of values that were kept out (wrong type or range, skipped list elements).
template <class R>
int FromValue(const nlohmann::ordered_json& value, R& out) {
    static_assert(Record<R>, "FromValue needs a record (a type with a Fields member template)");
    if (!value.is_object()) {
        Log::Warning(std::string("JSON: expected an object for a record, got ") +
                     value.type_name() + "; kept its values");
        return 1;
    }
    const std::string prefix;
    int rejected = 0;
    detail::Reader reader{value, prefix, rejected};
    out.Fields(reader);
    return rejected;
}

/// The outcome of FromJson: ok, or the reason the text was not read at all. `rejected` counts
/// the stored values that were kept out, each with its warning; the text then says more than
/// the record does.
struct ReadResult {
    bool ok = true;
    std::string error;
    int rejected = 0;
};

/// Reads matching keys into `out`; missing keys keep their current values, unknown keys are
/// ignored. Not JSON (also: nested deeper than kMaxDepth, a number beyond double range) or not
/// an object: ok=false with the reason, `out` untouched. A value of the
/// wrong type or out of range for its field keeps the field's value and logs one warning naming
/// the key (ok stays true). In a list, an element of the wrong type is skipped with a warning.
/// Both are counted in `rejected`.
template <class R>
ReadResult FromJson(std::string_view text, R& out) {
    static_assert(Record<R>, "FromJson needs a record (a type with a Fields member template)");
    std::string error;
    std::optional<detail::Value> parsed = ParseText<detail::Value>(text, &error);
    if (!parsed) return {false, "not JSON: " + error};
    const detail::Value& value = *parsed;
    if (!value.is_object())
        return {false, std::string("not a JSON object but ") + value.type_name()};
    return {true, {}, FromValue(value, out)};
}

}  // namespace platform::json
