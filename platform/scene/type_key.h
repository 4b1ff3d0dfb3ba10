#pragma once

namespace platform {

/// One address per type: a key for lookups by type that costs a compare, where a dynamic_cast
/// that misses compares type names.
template <class T>
const void* TypeKey() {
    static char key;  // non-const: never merged with another type's
    return &key;
}

}  // namespace platform
