#include "app/application.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/capture_schedule.h"
#include "app/current_world.h"
#include "app/frame_pacer.h"
#include "app/game_scenes.h"
#include "app/game_settings.h"
#include "app/quit_watchdog.h"
#include "app/script_player.h"
#include "platform/audio/audio_device.h"
#include "platform/device/device_info.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/log/log.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "platform/storage/folder_lock.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::atomic<bool> g_StopSignal{false};

// Start-up time is reported against this, taken when the program is loaded.
const auto g_ProcessStart = std::chrono::steady_clock::now();

// A frame loop that has not ended this long after a stop signal is stuck, and the process ends.
constexpr std::chrono::seconds kQuitGrace{5};

// The watchdog of the running frame loop, and the handlers that may be using it right now: the
// loop's end waits for them before the watchdog goes.
std::atomic<QuitWatchdog*> g_Watchdog{nullptr};
std::atomic<int> g_HandlersRunning{0};

// The first signal asks for the quit path; a second one, should the game be stuck inside a
// frame, ends the process as the signal would without our handler.
extern "C" void OnStopSignal(int signal) {
    if (g_StopSignal.exchange(true)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    ++g_HandlersRunning;
    if (QuitWatchdog* watchdog = g_Watchdog.load()) watchdog->Request();
    --g_HandlersRunning;
}

// Watches the frame loop from before it starts until it has ended.
class WatchedLoop {
public:
    WatchedLoop()
        : m_Watchdog(kQuitGrace, [] {
              Log::Error("The game did not stop within " + std::to_string(kQuitGrace.count()) +
                         " s of the stop signal; it ends here without its quit hooks");
              std::_Exit(1);
          }) {
        g_Watchdog = &m_Watchdog;
        if (g_StopSignal) m_Watchdog.Request();  // a signal that came before the watchdog
    }
    ~WatchedLoop() {
        g_Watchdog = nullptr;
        while (g_HandlersRunning != 0) std::this_thread::yield();
        m_Watchdog.Ended();
    }
    WatchedLoop(const WatchedLoop&) = delete;
    WatchedLoop& operator=(const WatchedLoop&) = delete;

private:
    QuitWatchdog m_Watchdog;
};

}  // namespace

struct Application::Impl {
    LaunchOptions options;
    fs::path dataDir;
    std::unique_ptr<DataFolderLock> dataLock;
    fs::path assets;
    Settings settings;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<DeviceInfo> device;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<RenderTarget> target;
    std::unique_ptr<WallClock> clock;
    ManualWallClock* fixedClock = nullptr;
    int64_t fixedClockStart = 0;
    std::unique_ptr<World> world;
    Input* input = nullptr;
    RenderSystem* render = nullptr;
    ScriptPlayer script;
    std::unique_ptr<CaptureSchedule> captures;
    bool sdlReady = false;
    bool inBackground = false;
    bool firstFrameReported = false;
    int sceneLoads = 0;

    // Start-up, in this order; a failure gives the process's exit code.
    std::optional<int> StartUp();
    bool StartSdl();
    void OpenDataDir();
    bool HoldDataDir();
    void OpenLog();
    void ReadSettings();
    void OpenDevices();
    void StartClock();
    void MakeWorld();
    bool LoadScript();
    void LoadGame();

    // The frame loop.
    void FrameLoop();
    void RunFrame(double dt);
    void HandleEvent(const SDL_Event& e);
    void ReportFirstFrame();
    int FrameRate() const { return static_cast<int>(settings.Get(game_settings::kFrameRate)); }
    void StopDeadWhenAsked() const;
    bool HasVisibleDisplay() const;
};

Application::Application(LaunchOptions options) : m_Impl(std::make_unique<Impl>()) {
    m_Impl->options = std::move(options);
}

Application::~Application() {
    if (m_Impl->world) m_Impl->world.reset();
    m_Impl->captures.reset();  // its files are written before SDL_image goes
    m_Impl->target.reset();
    m_Impl->audio.reset();
    if (m_Impl->sdlReady) {
        IMG_Quit();
        SDL_Quit();
    }
}

fs::path Application::AssetsDir() {
    if (char* base = SDL_GetBasePath()) {
        fs::path beside = fs::path(base) / "assets";
        SDL_free(base);
        std::error_code ec;
        if (fs::is_directory(beside / "data", ec)) return beside;
    }
    return fs::path(STARFLOE_BUILD_ASSETS);
}

int Application::Run() {
    Impl& m = *m_Impl;
    if (const std::optional<int> failed = m.StartUp()) return *failed;
    CurrentWorldScope current(*m.world);
    m.LoadGame();
    {
        const WatchedLoop watched;
        m.FrameLoop();
    }
    Log::Info("Quitting");
    m.world->Quit();
    m.captures->Finish();
    // A QA script must be able to tell that the pictures it asked for are missing.
    if (const int failed = m.captures->Failures()) {
        Log::Error(std::to_string(failed) +
                   (failed == 1 ? " screenshot or UI dump was" : " screenshots or UI dumps were") +
                   " not written");
        return 1;
    }
    return 0;
}

std::optional<int> Application::Impl::StartUp() {
    if (!StartSdl()) return 1;
    if (!options.headless && !HasVisibleDisplay()) {
        Log::Error(
            "No display to open a window on: run with --headless to play without one, "
            "or set SDL_VIDEODRIVER to choose a video driver");
        return 1;
    }
    OpenDataDir();
    if (!HoldDataDir()) return 2;
    OpenLog();
    Log::Info(std::string("Starfloe ") + STARFLOE_VERSION + " starting" +
              (options.headless ? " headless" : ""));
    ReadSettings();
    OpenDevices();
    StartClock();
    MakeWorld();
    if (!options.headless && !target) {
        Log::Error("No window could be opened");
        return 1;
    }
    // A scripted run without its script would test the wrong thing, like a bad flag.
    if (!LoadScript() && options.headless) return 2;
    captures = std::make_unique<CaptureSchedule>(options.screenshots, options.dumps);
    return std::nullopt;
}

// SDL falls back to drivers that draw where nobody sees; only an explicit choice may use them.
bool Application::Impl::HasVisibleDisplay() const {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string name = driver;
    return name != "offscreen" && name != "dummy" && name != "evdev";
}

bool Application::Impl::StartSdl() {
    // Our own handlers, so that SIGINT and SIGTERM quit through the quit hooks.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (options.headless) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    const Uint32 systems = SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO;
    if (SDL_Init(systems) != 0) {
        // Without a display the game can still run its logic headless.
        Log::Error(std::string("SDL could not start: ") + SDL_GetError());
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    }
    sdlReady = true;
    IMG_Init(IMG_INIT_PNG);
    return true;
}

void Application::Impl::OpenDataDir() {
    dataDir = options.dataDir;
    if (dataDir.empty()) {
        if (char* pref = SDL_GetPrefPath("Starfloe", "Starfloe")) {
            dataDir = pref;
            SDL_free(pref);
        }
    }
    std::error_code ec;
    if (!dataDir.empty()) fs::create_directories(dataDir, ec);
    if (dataDir.empty() || ec || !fs::is_directory(dataDir, ec)) {
        Log::Error("Data folder " + dataDir.string() +
                   " cannot be used; progress will not be kept this time");
        dataDir.clear();
    }
}

// Two games on one profile would each save over the other's progress: the first one started
// keeps the folder, a second one says so and ends.
bool Application::Impl::HoldDataDir() {
    if (dataDir.empty()) return true;
    DataFolderLock::Result taken = DataFolderLock::Take(dataDir / "starfloe.lock");
    switch (taken.outcome) {
        case DataFolderLock::Outcome::Held:
            dataLock = std::move(taken.lock);
            return true;
        case DataFolderLock::Outcome::Unavailable:
            // A read-only folder is still read and played on; nothing can be saved over it.
            Log::Warning("Data folder lock not taken (" + taken.error +
                         "); another copy of the game could use it at the same time");
            return true;
        case DataFolderLock::Outcome::HeldByOther:
            break;
    }
    // Its own log file only: the data folder's log belongs to the game that holds it.
    if (!options.logFile.empty()) Log::OpenFile(options.logFile);
    const std::string message = "Starfloe is already running on the data folder " +
                                dataDir.string() + "; close it before starting another copy";
    Log::Error(message);
    if (!options.headless) {
        // A player who started the game twice sees why the second one did not open.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Starfloe is already running",
                                     message.c_str(), nullptr) != 0) {
            Log::Warning(std::string("The message box could not be shown: ") + SDL_GetError());
        }
    }
    return false;
}

void Application::Impl::OpenLog() {
    if (!options.logFile.empty()) {
        Log::OpenFile(options.logFile);
    } else if (!dataDir.empty()) {
        Log::OpenFile(dataDir / "starfloe.log");
    }
}

void Application::Impl::ReadSettings() {
    assets = AssetsDir();
    settings.MergeFile(assets / "data" / "settings.json", true);
    if (!dataDir.empty()) settings.MergeFile(dataDir / "settings.json", false);
    for (const std::string& set : options.sets) settings.SetFromArgument(set);
}

void Application::Impl::OpenDevices() {
    store = dataDir.empty() ? KeyValueStore::OpenInMemory()
                            : KeyValueStore::Open(dataDir / "starfloe.db");
    device = std::make_unique<DeviceInfo>(dataDir, settings.Get(game_settings::kAppId),
                                          options.headless);
    audio = AudioDevice::Open();
    if (audio) audio->LoadFolder(assets / "audio");

    RenderTarget::Def def;
    def.headless = options.headless;
    def.width = options.width;
    def.height = options.height;
    def.vsync = FrameRate() > 0;
    target = RenderTarget::Create(def);
}

void Application::Impl::StartClock() {
    // QA runs may fix the wall clock, so that two runs leave the same profile; it then follows
    // game time (RunFrame).
    const std::string text = settings.Get(game_settings::kClockStart);
    if (!text.empty()) {
        if (const std::optional<TimeOfDay> start = ParseClockStart(text)) {
            fixedClockStart = WallClock::ToTicks(*start);
            auto manual = std::make_unique<ManualWallClock>(fixedClockStart);
            fixedClock = manual.get();
            clock = std::move(manual);
            return;
        }
        Log::Warning(
            "clock.start '" + text +
            "' is not a date and time such as 2026-12-22 19:30:05; the real clock is used");
    }
    clock = std::make_unique<SystemWallClock>();
}

void Application::Impl::MakeWorld() {
    const uint32_t seed = options.seed       ? *options.seed
                          : options.headless ? 1u
                                             : static_cast<uint32_t>(SDL_GetPerformanceCounter());
    world = std::make_unique<World>(seed);
    WorldServices& services = world->Services();
    services.store = store.get();
    services.clock = clock.get();
    services.audio = audio.get();
    services.device = device.get();
    services.settings = &settings;
    services.headless = options.headless;
    services.assets = assets;
    world->AddSystem(std::make_unique<PhysicsSystem>(*world));
    input = &world->AddSystem(std::make_unique<Input>());
    if (!target) return;
    input->SetOutputSize(target->PixelWidth(), target->PixelHeight());
    RenderSystem::Def draw;
    draw.renderer = target->Renderer();
    draw.spritesFolder = assets / "sprites";
    draw.regularFont = settings.Get(game_settings::kFontRegular);
    draw.boldFont = settings.Get(game_settings::kFontBold);
    render = &world->AddSystem(std::make_unique<RenderSystem>(*world, draw));
    render->SetOutputSize(target->PixelWidth(), target->PixelHeight());
    // A window shows every frame; a headless run draws only the frames it saves.
    render->SetDrawEveryFrame(!options.headless);
}

bool Application::Impl::LoadScript() {
    if (options.script.empty()) return true;
    InputScript parsed = LoadInputScript(options.script);
    if (!parsed.fileUsable) {
        for (const std::string& error : parsed.errors) Log::Error("--script: " + error);
        return false;
    }
    for (const std::string& error : parsed.errors) Log::Warning(error);
    script = ScriptPlayer(std::move(parsed));
    return true;
}

// Runs under the current world: the start-up scene's hooks look up the managers in it.
void Application::Impl::LoadGame() {
    RegisterGameScenes(*world);
    world->LoadSceneNow(kStartupScene);
}

void Application::Impl::StopDeadWhenAsked() const {
    const double at = settings.Get(game_settings::kKillAfter);
    if (at <= 0 || world->Time().Time() + GameTime::Epsilon < at) return;
    Log::Warning("qa.kill_after: the game stops dead here, as a kill would");
    std::raise(SIGKILL);
}

void Application::Impl::FrameLoop() {
    FramePacer pacer(
        {.fixedDt = options.fixedDt, .frameRate = FrameRate(), .hold = !options.headless});
    do {
        input->BeginFrame();
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        RunFrame(pacer.NextDt());
        if (!options.headless) {
            target->Present();
            pacer.HoldFrameRate();
        }
        ReportFirstFrame();
        if (options.quitAfter && world->Time().Time() + GameTime::Epsilon >= *options.quitAfter) {
            world->RequestQuit();
        }
        StopDeadWhenAsked();
        if (g_StopSignal) world->RequestQuit();
    } while (!world->QuitRequested());
}

void Application::Impl::RunFrame(double dt) {
    // The frame's game time is known before it runs: the script acts at it.
    const double frameTime = world->Time().FramesBegun() == 0 ? 0 : world->Time().Time() + dt;
    script.Feed(frameTime, [this](const SDL_Event& e) { HandleEvent(e); });
    if (g_StopSignal) world->RequestQuit();

    world->RunFrame(dt);
    if (world->SceneLoadCount() != sceneLoads) {
        sceneLoads = world->SceneLoadCount();
#ifdef __GLIBC__
        // The scene just replaced left free pages all through the heap; the system gets them
        // back, so that every run and every return to the menus starts from the same footprint.
        malloc_trim(0);
#endif
    }
    if (audio) audio->Update(static_cast<float>(dt));
    const double now = world->Time().Time();
    if (fixedClock) {
        fixedClock->Set(fixedClockStart + static_cast<int64_t>(now * WallClock::TicksPerSecond));
    }
    captures->TakeDue(now, *world, render, target.get(), options.width, options.height);
}

void Application::Impl::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            world->RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            if (!inBackground) {
                inBackground = true;
                world->EnterBackground();
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            inBackground = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && target) {
                input->SetOutputSize(target->PixelWidth(), target->PixelHeight());
                if (render) render->SetOutputSize(target->PixelWidth(), target->PixelHeight());
            }
            break;
        default:
            input->HandleEvent(e);
            break;
    }
}

void Application::Impl::ReportFirstFrame() {
    if (firstFrameReported || !render || render->DrawCount() == 0) return;
    firstFrameReported = true;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - g_ProcessStart);
    Log::Info("First frame drawn " + std::to_string(ms.count()) + " ms after start");
}
