#pragma once

#include <cstdint>
#include <string>
#include <utility>

/// An unlocked mission or achievement and whether its reward was taken.
class MissionData {
public:
    MissionData() = default;
    MissionData(std::string _id, int32_t _received) : id(std::move(_id)), received(_received) {}

    /// The reward has been taken.
    void OnReceive() { received = 1; }

    std::string id;
    /// 0 while the reward waits, 1 once taken.
    int32_t received = 0;

    /// The stored keys, in order.
    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("received", received);
    }
};
