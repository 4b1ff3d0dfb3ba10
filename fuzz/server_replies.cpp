// The game server's replies as the game reads them: the device check's success, the player's
// record and the leaderboard. A reply is whatever came over the network.
#include "fuzz/fuzz_support.h"
#include "online/rank_data.h"
#include "online/user_json.h"
#include "online/velo_services.h"
#include "platform/json/json_text.h"
#include "platform/json/record_json.h"
#include "platform/log/log.h"
#include "platform/net/http_types.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(fuzz::Text(data, size));
    platform::HttpReply reply;
    reply.status = 200;
    reply.body = body;
    Velo_Services::ReadSuccess("Device check", reply);

    if (const auto root = platform::json::ParseText(body)) {
        UserJson player;
        platform::json::FromValue(*root, player);
    }

    RankListDatas board;
    if (!board.Import(body) && !board.data.empty())
        fuzz::Fail("a refused leaderboard kept entries");
    return 0;
}
