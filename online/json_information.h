#pragma once

#include <cstdint>
#include <string>

/// One player as the game server describes them.
class JsonInformation {
public:
    /// Best distance on the server, in metres.
    int32_t score = 0;
    int32_t id_users = 0;
    std::string name;
    std::string email;

    /// The keys of the server's reply, in order.
    template <class V>
    void Fields(V& v) {
        v("score", score);
        v("id_users", id_users);
        v("name", name);
        v("email", email);
    }
};
