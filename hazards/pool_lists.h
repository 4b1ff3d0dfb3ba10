#pragma once

#include <algorithm>
#include <vector>

#include "platform/scene/ref.h"

/// The lists of the obstacle and fish pools hold Refs, so an object destroyed meanwhile shows as
/// a null entry; these look after them alike.
namespace pool_lists {

/// True when `list` holds `item`.
template <class T>
bool Holds(const std::vector<platform::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(),
                       [item](const platform::Ref<T>& r) { return r.Get() == item; });
}

/// Takes the first entry of `item` out of `list`, if there is one.
template <class T>
void Remove(std::vector<platform::Ref<T>>& list, const T* item) {
    auto it = std::find_if(list.begin(), list.end(),
                           [item](const platform::Ref<T>& r) { return r.Get() == item; });
    if (it != list.end()) list.erase(it);
}

/// Takes everything in `list` out of play, first to last, skipping what no longer exists, and
/// empties the list.
template <class T>
void DeadAll(std::vector<platform::Ref<T>>& list) {
    while (!list.empty()) {
        if (T* item = list.front().Get()) item->Dead();
        list.erase(list.begin());
    }
}

}  // namespace pool_lists
