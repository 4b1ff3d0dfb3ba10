#include "app/application.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <system_error>

#include "app/current_world.h"
#include "app/game_scenes.h"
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
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/scene_dump.h"
#include "ui/game_texts.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::atomic<bool> g_StopSignal{false};

// Start-up time is reported against this, taken when the program is loaded.
const auto g_ProcessStart = std::chrono::steady_clock::now();

extern "C" void OnStopSignal(int) {
    g_StopSignal = true;
}

constexpr double kMaxFrameSeconds = 0.1;

// Every SDL event made from the script goes through the same path as a real one.
SDL_Event MouseEvent(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
    }
    return e;
}

}  // namespace

struct Application::Impl {
    LaunchOptions options;
    fs::path dataDir;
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
    InputScript script;
    GameTexts texts;
    size_t nextScriptEvent = 0;
    std::deque<SDL_Event> nextFrameEvents;
    size_t nextShot = 0;
    size_t nextDump = 0;
    bool sdlReady = false;
    bool inBackground = false;

    void OpenDataDir();
    void OpenServices();
    void HandleEvent(const SDL_Event& e);
    void FeedScript(double now);
    void PointerAt(const ScriptEvent& ev, Uint32 button);
    void TakeDueCaptures(double now);
};

Application::Application(LaunchOptions options) : m_Impl(std::make_unique<Impl>()) {
    m_Impl->options = std::move(options);
}

Application::~Application() {
    if (m_Impl->world) m_Impl->world.reset();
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

void Application::Impl::OpenServices() {
    assets = AssetsDir();
    settings.MergeFile(assets / "data" / "settings.json", true);
    if (!dataDir.empty()) settings.MergeFile(dataDir / "settings.json", false);
    for (const std::string& set : options.sets) settings.SetFromArgument(set);

    store = dataDir.empty() ? KeyValueStore::OpenInMemory()
                            : KeyValueStore::Open(dataDir / "starfloe.db");
    device = std::make_unique<DeviceInfo>(
        dataDir, settings.GetString("app.id", "com.starfloe.game"), options.headless);
    audio = AudioDevice::Open();
    if (audio) audio->LoadFolder(assets / "audio");

    RenderTarget::Def def;
    def.headless = options.headless;
    def.width = options.width;
    def.height = options.height;
    def.vsync = settings.GetInt("frame_rate", 60) > 0;
    target = RenderTarget::Create(def);

    // QA runs may fix the wall clock, so that two runs leave the same profile.
    const std::string clockStart = settings.GetString("clock.start");
    TimeOfDay start;
    if (!clockStart.empty() &&
        std::sscanf(clockStart.c_str(), "%d-%d-%dT%d:%d:%d", &start.year, &start.month, &start.day,
                    &start.hour, &start.minute, &start.second) == 6) {
        fixedClockStart = WallClock::ToTicks(start);
        auto manual = std::make_unique<ManualWallClock>(fixedClockStart);
        fixedClock = manual.get();
        clock = std::move(manual);
    } else {
        if (!clockStart.empty()) Log::Warning("clock.start '" + clockStart + "' is not a date");
        clock = std::make_unique<SystemWallClock>();
    }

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
    world->AddSystem(std::make_unique<TweenManager>(*world));
    world->AddSystem(std::make_unique<PhysicsSystem>(*world));
    input = &world->AddSystem(std::make_unique<Input>());
    if (target) {
        input->SetOutputSize(target->PixelWidth(), target->PixelHeight());
        RenderSystem::Def draw;
        draw.renderer = target->Renderer();
        draw.spritesFolder = assets / "sprites";
        draw.regularFont =
            settings.GetString("font.regular", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        draw.boldFont =
            settings.GetString("font.bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        render = &world->AddSystem(std::make_unique<RenderSystem>(*world, draw));
        render->SetOutputSize(target->PixelWidth(), target->PixelHeight());
        // A window shows every frame; a headless run draws only the frames it saves.
        render->SetDrawEveryFrame(!options.headless);
    }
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

// The pointer moves to the event's point first, as a real finger or mouse would.
void Application::Impl::PointerAt(const ScriptEvent& ev, Uint32 button) {
    HandleEvent(MouseEvent(SDL_MOUSEMOTION, ev.x, ev.y));
    HandleEvent(MouseEvent(button, ev.x, ev.y));
}

void Application::Impl::FeedScript(double now) {
    while (!nextFrameEvents.empty()) {
        HandleEvent(nextFrameEvents.front());
        nextFrameEvents.pop_front();
    }
    while (nextScriptEvent < script.events.size() &&
           script.events[nextScriptEvent].time <= now + GameTime::Epsilon) {
        const ScriptEvent& ev = script.events[nextScriptEvent++];
        switch (ev.kind) {
            case ScriptEvent::Kind::Tap:
                PointerAt(ev, SDL_MOUSEBUTTONDOWN);
                // Released in the next frame, as a finger would be.
                nextFrameEvents.push_back(MouseEvent(SDL_MOUSEBUTTONUP, ev.x, ev.y));
                break;
            case ScriptEvent::Kind::Down:
                PointerAt(ev, SDL_MOUSEBUTTONDOWN);
                break;
            case ScriptEvent::Kind::Move:
                HandleEvent(MouseEvent(SDL_MOUSEMOTION, ev.x, ev.y));
                break;
            case ScriptEvent::Kind::Up:
                PointerAt(ev, SDL_MOUSEBUTTONUP);
                break;
            case ScriptEvent::Kind::Key: {
                SDL_Event e{};
                e.type = SDL_KEYDOWN;
                e.key.state = SDL_PRESSED;
                e.key.keysym.sym =
                    ev.key == "back" ? SDLK_AC_BACK : SDL_GetKeyFromName(ev.key.c_str());
                if (e.key.keysym.sym == SDLK_UNKNOWN) {
                    Log::Warning("Script: unknown key '" + ev.key + "'");
                    break;
                }
                HandleEvent(e);
                e.type = SDL_KEYUP;
                e.key.state = SDL_RELEASED;
                nextFrameEvents.push_back(e);
                break;
            }
            case ScriptEvent::Kind::Text: {
                // SDL carries at most 31 bytes a text event; split between UTF-8 sequences.
                size_t start = 0;
                while (start < ev.text.size()) {
                    size_t end = std::min(ev.text.size(), start + 31);
                    while (end < ev.text.size() && end > start &&
                           (static_cast<unsigned char>(ev.text[end]) & 0xC0) == 0x80) {
                        --end;
                    }
                    SDL_Event e{};
                    e.type = SDL_TEXTINPUT;
                    ev.text.copy(e.text.text, end - start, start);
                    HandleEvent(e);
                    start = end;
                }
                break;
            }
        }
    }
}

void Application::Impl::TakeDueCaptures(double now) {
    const auto& shots = options.screenshots;
    const auto& dumps = options.dumps;
    bool drawn = false;
    while (nextShot < shots.size() && shots[nextShot].seconds <= now + GameTime::Epsilon) {
        if (!drawn && render) render->DrawNow();
        drawn = true;
        if (target) target->SavePNG(shots[nextShot].path);
        ++nextShot;
    }
    while (nextDump < dumps.size() && dumps[nextDump].seconds <= now + GameTime::Epsilon) {
        const int w = target ? target->PixelWidth() : options.width;
        const int h = target ? target->PixelHeight() : options.height;
        SceneDump::Write(*world, w, h, dumps[nextDump].path);
        ++nextDump;
    }
}

int Application::Run() {
    Impl& m = *m_Impl;
    LaunchOptions& options = m.options;
    std::sort(options.screenshots.begin(), options.screenshots.end(),
              [](const TimedPath& a, const TimedPath& b) { return a.seconds < b.seconds; });
    std::sort(options.dumps.begin(), options.dumps.end(),
              [](const TimedPath& a, const TimedPath& b) { return a.seconds < b.seconds; });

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
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
    }
    m.sdlReady = true;
    IMG_Init(IMG_INIT_PNG);

    m.OpenDataDir();
    if (!options.logFile.empty()) {
        Log::OpenFile(options.logFile);
    } else if (!m.dataDir.empty()) {
        Log::OpenFile(m.dataDir / "starfloe.log");
    }
    Log::Info(std::string("Starfloe ") + STARFLOE_VERSION + " starting" +
              (options.headless ? " headless" : ""));
    m.OpenServices();
    if (!options.headless && !m.target) {
        Log::Error("No window could be opened");
        return 1;
    }
    if (!options.script.empty()) {
        m.script = LoadInputScript(options.script);
        for (const std::string& error : m.script.errors) Log::Warning(error);
    }

    CurrentWorldScope current(*m.world);
    m.texts = GameTexts::Load(m.assets / "data" / "texts.json");
    RegisterGameScenes(*m.world, m.texts);
    m.world->LoadSceneNow(kStartupScene);

    const int frameRate = static_cast<int>(m.settings.GetInt("frame_rate", 60));
    const double frameSeconds = frameRate > 0 ? 1.0 / frameRate : 0.0;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    bool first = true;
    bool firstFrameReported = false;
    while (true) {
        m.input->BeginFrame();
        SDL_Event e;
        while (SDL_PollEvent(&e)) m.HandleEvent(e);
        double dt = options.fixedDt;
        if (dt <= 0) {
            const Uint64 now = SDL_GetPerformanceCounter();
            dt = first ? frameSeconds : static_cast<double>(now - last) / frequency;
            dt = std::min(dt, kMaxFrameSeconds);
            last = now;
        }
        first = false;
        // The frame's game time is known before it runs: the script acts at it.
        const double frameTime =
            m.world->Time().FramesBegun() == 0 ? 0 : m.world->Time().Time() + dt;
        m.FeedScript(frameTime);
        if (g_StopSignal) m.world->RequestQuit();

        m.world->RunFrame(dt);
        if (m.audio) m.audio->Update(static_cast<float>(dt));
        const double now = m.world->Time().Time();
        if (m.fixedClock) {
            m.fixedClock->Set(m.fixedClockStart +
                              static_cast<int64_t>(now * WallClock::TicksPerSecond));
        }
        m.TakeDueCaptures(now);
        if (!options.headless) {
            m.target->Present();
            // Hold the frame rate when vsync does not (the distance counts per frame).
            if (frameSeconds > 0) {
                const Uint64 due = last + static_cast<Uint64>(frameSeconds * frequency);
                while (true) {
                    const Uint64 t = SDL_GetPerformanceCounter();
                    if (t >= due) break;
                    const double left = static_cast<double>(due - t) / frequency;
                    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
                }
            }
        }
        if (!firstFrameReported && m.render && m.render->DrawCount() > 0) {
            firstFrameReported = true;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - g_ProcessStart);
            Log::Info("First frame drawn " + std::to_string(ms.count()) + " ms after start");
        }
        if (options.quitAfter && now + GameTime::Epsilon >= *options.quitAfter) {
            m.world->RequestQuit();
        }
        if (m.world->QuitRequested()) break;
    }
    Log::Info("Quitting");
    m.world->Quit();
    return 0;
}
