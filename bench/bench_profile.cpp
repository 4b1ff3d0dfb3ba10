// One save and one load of the player's profile on a real SQLite file, with a well-used profile.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/profile_data.h"
#include "platform/storage/key_value_store.h"

namespace {

// Fills a profile with 24 added bag items (1 + 18 + 5) and 4 missions, then times its way to and
// from a key-value store in a temporary folder. Each benchmark opens a StoreFile of its own under
// the same key, so the load benchmark first writes, untimed, the string it will read.
ProfileData UsedProfile() {
    ProfileData d;
    d.itemsInBag.push_back("surf_default");
    for (int i = 1; i <= 18; ++i) d.itemsInBag.push_back("surf_gold_" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) d.itemsInBag.push_back("surf_diamond_" + std::to_string(i));
    for (const char* id : {"achievement_complete_3_games", "achievement_complete_10_games",
                           "achievement_reach_1000_points", "achievement_reach_2_surfs"}) {
        d.missions.emplace_back(id, 1);
    }
    return d;
}

struct StoreFile {
    // The process id keeps benchmark processes running at the same time out of each other's
    // folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("starfloe-bench-" + std::to_string(::getpid()));
    std::unique_ptr<platform::KeyValueStore> store;
    StoreFile() {
        std::filesystem::create_directories(dir);
        store = platform::KeyValueStore::Open(dir / "starfloe.db");
    }
    ~StoreFile() {
        // Members are destroyed only after this body, so the store is closed by hand before its
        // folder is deleted.
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_ProfileSave(benchmark::State& state) {
    StoreFile file;
    ProfileData d = UsedProfile();
    for (auto _ : state) {
        // A new gold value each time keeps a save from writing the string already stored.
        ++d.user_Gold;
        file.store->SetString("skull", d.SaveToString());
    }
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

void BM_ProfileLoad(benchmark::State& state) {
    StoreFile file;
    file.store->SetString("skull", UsedProfile().SaveToString());
    for (auto _ : state) {
        auto d = ProfileData::CreateFromJson(file.store->GetString("skull"));
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
