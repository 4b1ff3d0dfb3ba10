#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/draw_context.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "tests/support/test_files.h"

using namespace platform;

namespace {

const char* const RegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const BoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string Square(int side, const char* fill) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(side) + "' height='" +
           std::to_string(side) + "'><rect width='" + std::to_string(side) + "' height='" +
           std::to_string(side) + "' fill='" + fill + "'/></svg>";
}

// Left half red, right half blue: shows which way a sprite faces and how its texture wraps.
const char* const Halves =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
    "<rect width='50' height='100' fill='#ff0000'/>"
    "<rect x='50' width='50' height='100' fill='#0000ff'/></svg>";

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

constexpr SDL_Color Black{0, 0, 0, 255};
constexpr SDL_Color Red{255, 0, 0, 255};
constexpr SDL_Color Green{0, 255, 0, 255};
constexpr SDL_Color Blue{0, 0, 255, 255};

// Fills the whole output in one colour, drawn over the world.
class FillLayer : public ScreenLayer {
public:
    FillLayer(SDL_Color color, int order) : m_Color(color), m_Order(order) {}
    void DrawLayer(DrawContext& context) override {
        SDL_SetRenderDrawColor(context.renderer, m_Color.r, m_Color.g, m_Color.b, m_Color.a);
        SDL_RenderFillRect(context.renderer, nullptr);
    }
    int LayerOrder() const override { return m_Order; }
    bool HidesOutput(DrawContext&) override { return hides; }
    /// Says it hides what is under it.
    bool hides = false;

private:
    SDL_Color m_Color;
    int m_Order;
};

// Draws one label at the top left every frame, as a UI text would.
class LabelLayer : public ScreenLayer {
public:
    std::string text = "Score 0";
    void DrawLayer(DrawContext& context) override {
        const auto label = context.texts->Get(text, 24, Color::White());
        const SDL_Rect dst{0, 0, label.width, label.height};
        SDL_RenderCopy(context.renderer, label.texture, nullptr, &dst);
    }
};

// A 200 x 200 offscreen frame whose camera shows 2 x 2 world units: 100 pixels per unit, the
// world's origin at pixel (100, 100).
class Drawing : public ::testing::Test {
protected:
    static constexpr int Size = 200;

    Drawing() {
        dir.Write("white.svg", Square(100, "#ffffff"));
        dir.Write("halves.svg", Halves);
        dir.Write("broken.svg", "this is not an image");
        // Green with a see-through middle.
        dir.Write("ring.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                  "<path d='M0 0H100V100H0Z M30 30V70H70V30Z' fill='#00ff00' "
                  "fill-rule='evenodd'/></svg>");
        render = &world.AddSystem(std::make_unique<RenderSystem>(
            world, RenderSystem::Def{renderer.get(), dir.path, RegularFont, BoldFont}));
        camera = &world.CreateObject("Main Camera").AddComponent<Camera>();
        camera->GetTransform().localPosition = {0, 0, -10};
        camera->orthographicSize = 1;
        camera->backgroundColor = Color{0, 0, 0, 1};
    }

    SpriteRenderer& AddSprite(const std::string& sprite, Vector3 at, Color color = Color::White(),
                              int sortingOrder = 0) {
        auto& s = world.CreateObject(sprite).AddComponent<SpriteRenderer>();
        s.GetTransform().localPosition = at;
        s.sprite = sprite;
        s.color = color;
        s.sortingOrder = sortingOrder;
        return s;
    }

    void DrawFrame() {
        render->RequestDraw();
        world.RunFrame(1.0 / 60);
    }

    SDL_Color At(int x, int y) {
        Uint32 pixel = 0;
        const SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer.get(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return {static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                static_cast<Uint8>(pixel), static_cast<Uint8>(pixel >> 24)};
    }

    static bool Near(SDL_Color a, SDL_Color b) {
        auto close = [](int x, int y) { return std::abs(x - y) <= 3; };
        return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
    }

    // A readable expectation: "(x,y) is r,g,b".
    ::testing::AssertionResult Shows(int x, int y, SDL_Color expected) {
        const SDL_Color c = At(x, y);
        if (Near(c, expected)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "(" << x << "," << y << ") is " << int(c.r) << "," << int(c.g) << "," << int(c.b)
               << ", expected " << int(expected.r) << "," << int(expected.g) << ","
               << int(expected.b);
    }

    testsupport::QuietLog quiet;
    testsupport::TempDir dir;
    std::unique_ptr<SDL_Surface, SurfaceFree> surface{
        SDL_CreateRGBSurfaceWithFormat(0, Size, Size, 32, SDL_PIXELFORMAT_ARGB8888)};
    std::unique_ptr<SDL_Renderer, RendererFree> renderer{SDL_CreateSoftwareRenderer(surface.get())};
    World world;
    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(Drawing, ASpriteFillsItsRectangleInItsColourTurnedAndFlipped) {
    // 100 px of own size = 1 unit; half size at (0.5, 0.5) covers pixels 125..175 x 25..75.
    auto& s = AddSprite("white", {0.5f, 0.5f, 0}, Color{0, 1, 0, 1});
    s.GetTransform().localScale = {0.5f, 0.5f, 1};
    DrawFrame();
    EXPECT_TRUE(Shows(150, 50, Green));
    EXPECT_TRUE(Shows(127, 27, Green));
    EXPECT_TRUE(Shows(173, 73, Green));
    EXPECT_TRUE(Shows(122, 50, Black));
    EXPECT_TRUE(Shows(150, 78, Black));
    EXPECT_TRUE(Shows(50, 150, Black));

    // A bar two units wide and a fifth high, turned a quarter: it now stands upright.
    s.size = Vector2{2, 0.2f};
    s.GetTransform().localScale = Vector3::One();
    s.GetTransform().localPosition = {0, 0, 0};
    s.GetTransform().localEulerAngles = {0, 0, 90};
    DrawFrame();
    EXPECT_TRUE(Shows(100, 20, Green));
    EXPECT_TRUE(Shows(100, 180, Green));
    EXPECT_TRUE(Shows(20, 100, Black));

    // Red on the left unless flipped, by the flag or by a negative scale.
    struct Case {
        bool flipX;
        float scaleX;
        SDL_Color left, right;
    };
    auto& h = AddSprite("halves", {0, 0, 0});
    s.enabled = false;
    for (const Case& c : {Case{false, 1, Red, Blue}, Case{true, 1, Blue, Red},
                          Case{false, -1, Blue, Red}, Case{true, -1, Red, Blue}}) {
        h.flipX = c.flipX;
        h.GetTransform().localScale = {c.scaleX, 1, 1};
        DrawFrame();
        EXPECT_TRUE(Shows(70, 100, c.left)) << c.flipX << " " << c.scaleX;
        EXPECT_TRUE(Shows(130, 100, c.right)) << c.flipX << " " << c.scaleX;
    }
    // Turning counter-clockwise brings the left half down.
    h.flipX = false;
    h.GetTransform().localScale = Vector3::One();
    h.GetTransform().localEulerAngles = {0, 0, 90};
    DrawFrame();
    EXPECT_TRUE(Shows(100, 130, Red));
    EXPECT_TRUE(Shows(100, 70, Blue));
}

// A turn about y (the run's board as it steers) shows the picture seen at that angle.
TEST_F(Drawing, ATurnAboutYNarrowsThePictureByItsCosineAndShowsItsBackPastAQuarter) {
    auto& h = AddSprite("halves", {0, 0, 0});  // red left half, blue right half, 100 px wide
    h.GetTransform().localEulerAngles = {0, 60, 0};
    DrawFrame();
    // Half as wide: 50 px across the middle of the frame.
    EXPECT_TRUE(Shows(90, 100, Red));
    EXPECT_TRUE(Shows(110, 100, Blue));
    EXPECT_TRUE(Shows(70, 100, Black));
    EXPECT_TRUE(Shows(130, 100, Black));
    // Turned through its parent too, and past a quarter: the back, mirrored.
    GameObject& parent = world.CreateObject("board");
    h.Object().SetParent(&parent);
    parent.GetTransform().localEulerAngles = {0, 60, 0};
    DrawFrame();
    EXPECT_TRUE(Shows(90, 100, Blue));
    EXPECT_TRUE(Shows(110, 100, Red));
    EXPECT_TRUE(Shows(70, 100, Black));
}

TEST_F(Drawing, SortingOrderThenDepthThenCreationDecideWhatIsOnTop) {
    struct Case {
        const char* what;
        int firstOrder;
        float firstZ;
        int secondOrder;
        float secondZ;
        SDL_Color top;
    };
    const Case cases[] = {
        {"higher order on top though made first", 1, 0, 0, 0, Red},
        {"lower order below though nearer", 0, -5, 1, 5, Blue},
        {"same order: nearer z on top", 0, -1, 0, 1, Red},
        {"same order and z: made later on top", 0, 0, 0, 0, Blue},
    };
    for (const Case& c : cases) {
        auto& first = AddSprite("white", {0, 0, c.firstZ}, Color{1, 0, 0, 1}, c.firstOrder);
        auto& second = AddSprite("white", {0, 0, c.secondZ}, Color{0, 0, 1, 1}, c.secondOrder);
        DrawFrame();
        EXPECT_TRUE(Shows(100, 100, c.top)) << c.what;
        world.Destroy(first.Object());
        world.Destroy(second.Object());
        world.RunFrame(1.0 / 60);
    }
}

TEST_F(Drawing, ATiledTextureWrapsItsOffset) {
    // Two units wide, one high: pixels 0..200 x 50..150, sampled at x = 25, 75, 125, 175.
    struct Case {
        float offsetX;
        float tilingX;
        SDL_Color quarters[4];
    };
    const Case cases[] = {
        {0, 1, {Red, Red, Blue, Blue}},     {0.5f, 1, {Blue, Blue, Red, Red}},
        {1.5f, 1, {Blue, Blue, Red, Red}},  {-0.5f, 1, {Blue, Blue, Red, Red}},
        {0.25f, 1, {Red, Blue, Blue, Red}}, {0, 2, {Red, Blue, Red, Blue}},
    };
    auto& s = AddSprite("halves", {0, 0, 0});
    s.size = Vector2{2, 1};
    s.tiled = true;
    for (const Case& c : cases) {
        s.textureOffset = {c.offsetX, 0.3f};  // a vertical offset leaves vertical stripes alone
        s.tiling = {c.tilingX, 1};
        DrawFrame();
        for (int q = 0; q < 4; ++q) {
            EXPECT_TRUE(Shows(25 + 50 * q, 100, c.quarters[q]))
                << "offset " << c.offsetX << " tiling " << c.tilingX << " quarter " << q;
        }
        EXPECT_TRUE(Shows(100, 40, Black));
        EXPECT_TRUE(Shows(100, 160, Black));
    }
}

TEST_F(Drawing, ASpriteIsRasterizedAtItsDrawnSizeAndOnlyAgainWhenThatChanges) {
    render->Sprites().SetBudgetBytes(16u << 20);  // room for every raster below
    auto& s = AddSprite("halves", {0, 0, 0});
    s.GetTransform().localScale = {0.5f, 0.25f, 1};
    for (int i = 0; i < 3; ++i) DrawFrame();
    EXPECT_EQ(render->Sprites().RasterizeCount(), 1);
    int w = 0, h = 0;
    SDL_QueryTexture(render->Sprites().Get("halves", 50, 25), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 50);
    EXPECT_GE(h, 25);  // at another aspect it covers the wider side

    // A new size that stays: drawn from a raster a little larger while it might still be
    // changing, then from one of its own.
    s.GetTransform().localScale = {1.5f, 1.5f, 1};
    DrawFrame();
    EXPECT_EQ(render->Sprites().RasterizeCount(), 2);
    for (int i = 0; i < 40; ++i) DrawFrame();
    EXPECT_EQ(render->Sprites().RasterizeCount(), 3);
    EXPECT_TRUE(render->Sprites().IsReady("halves", 150, 150));
    SDL_QueryTexture(render->Sprites().Get("halves", 150, 150), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 150);
    s.GetTransform().localScale = {0.5f, 0.25f, 1};  // back to a size still cached
    DrawFrame();
    EXPECT_EQ(render->Sprites().RasterizeCount(), 3);

    // A scale tween makes a handful of rasters the first time and none when it plays again.
    int first = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int before = render->Sprites().RasterizeCount();
        for (int i = 0; i <= 60; ++i) {
            const float k = 0.6f + static_cast<float>(i) / 60;
            s.GetTransform().localScale = {k, k, 1};
            DrawFrame();
        }
        if (pass == 0) {
            first = render->Sprites().RasterizeCount() - before;
        } else {
            EXPECT_EQ(render->Sprites().RasterizeCount(), before);
        }
    }
    EXPECT_GT(first, 3);
    EXPECT_LT(first, 20);

    // The camera zooming out changes the pixel size too.
    const int before = render->Sprites().RasterizeCount();
    camera->orthographicSize = 4;
    DrawFrame();
    EXPECT_EQ(render->Sprites().RasterizeCount(), before + 1);
}

TEST_F(Drawing, MissingAndBrokenSpritesLogOnceAndDrawNothing) {
    for (const char* name : {"nope", "broken"}) {
        const LogCapture capture;
        auto& s = AddSprite(name, {0, 0, 0}, Color{0, 1, 0, 1});
        s.size = Vector2{1, 1};
        for (int i = 0; i < 3; ++i) DrawFrame();
        EXPECT_TRUE(Shows(100, 100, Black)) << name;
        ASSERT_EQ(capture.Lines().size(), 1u) << name;
        EXPECT_NE(capture.Lines()[0].find(name), std::string::npos) << capture.Lines()[0];
        EXPECT_EQ(render->Sprites().Get(name, 10, 10), nullptr);
        EXPECT_EQ(capture.Lines().size(), 1u) << name;
        world.Destroy(s.Object());
    }
}

TEST_F(Drawing, GoneHiddenAndDisabledRenderersAreNotDrawn) {
    auto& s = AddSprite("white", {0, 0, 0}, Color{0, 1, 0, 1});
    DrawFrame();
    ASSERT_TRUE(Shows(100, 100, Green));

    // Destroyed this frame: it still exists while the frame draws, but is not drawn.
    world.Destroy(s.Object());
    DrawFrame();
    EXPECT_TRUE(Shows(100, 100, Black));
    DrawFrame();
    EXPECT_TRUE(Shows(100, 100, Black));

    GameObject& parent = world.CreateObject("parent");
    auto& child = AddSprite("white", {0, 0, 0}, Color{0, 1, 0, 1});
    child.Object().SetParent(&parent);
    parent.SetActive(false);
    DrawFrame();
    EXPECT_TRUE(Shows(100, 100, Black));
    parent.SetActive(true);
    child.enabled = false;
    DrawFrame();
    EXPECT_TRUE(Shows(100, 100, Black));
    child.enabled = true;
    world.Destroy(parent);  // a child of what goes, goes too
    DrawFrame();
    EXPECT_TRUE(Shows(100, 100, Black));
}

TEST_F(Drawing, FramesAreDrawnOnlyWhenAskedThenLayersGoOverTheWorldByOrder) {
    AddSprite("white", {0, 0, 0}, Color{0, 1, 0, 1});
    for (int i = 0; i < 5; ++i) world.RunFrame(1.0 / 60);
    EXPECT_EQ(render->DrawCount(), 0);
    EXPECT_TRUE(Shows(100, 100, Black));  // never drawn: still the empty surface
    DrawFrame();
    EXPECT_EQ(render->DrawCount(), 1);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(render->DrawCount(), 1);
    render->SetDrawEveryFrame(true);
    for (int i = 0; i < 3; ++i) world.RunFrame(1.0 / 60);
    EXPECT_EQ(render->DrawCount(), 4);

    // Made in order 2 then 1: the higher order ends on top, whatever the world drew.
    world.CreateObject("top").AddComponent<FillLayer>(Red, 2);
    world.CreateObject("below").AddComponent<FillLayer>(Blue, 1);
    DrawFrame();
    EXPECT_TRUE(Shows(100, 100, Red));
}

TEST_F(Drawing, ParticlesDrawAsSquaresOfTheirColour) {
    GameObject& fx = world.CreateObject("fx");
    fx.GetTransform().localPosition = {-0.5f, -0.5f, 0};
    ParticleSystem::Def def;
    def.rateOverTime = 0;
    def.bursts = {{0, 1}};
    def.startSpeedMin = def.startSpeedMax = 0;
    def.startSize = 0.2f;
    def.startColor = def.endColor = Color{0, 0, 1, 1};
    fx.AddComponent<ParticleSystem>(def);
    DrawFrame();
    EXPECT_TRUE(Shows(50, 150, Blue));  // 20 px square round (50, 150)
    EXPECT_TRUE(Shows(50, 125, Black));
}

TEST_F(Drawing, TextIsRenderedOncePerChangeWhateverTheFrameCount) {
    auto& label = world.CreateObject("label").AddComponent<LabelLayer>();
    for (int i = 0; i < 5; ++i) DrawFrame();
    EXPECT_EQ(render->Texts().RenderCount(), 1);
    bool inked = false;
    for (int x = 0; x < 60 && !inked; ++x) {
        for (int y = 0; y < 30 && !inked; ++y) inked = At(x, y).r > 200;
    }
    EXPECT_TRUE(inked) << "the label left no white pixel";

    label.text = "Score 1";
    for (int i = 0; i < 5; ++i) DrawFrame();
    EXPECT_EQ(render->Texts().RenderCount(), 2);

    // Size, colour, weight and wrapping each make their own label; asking again does not.
    TextCache& texts = render->Texts();
    texts.Get("Score 1", 30, Color::White());
    texts.Get("Score 1", 24, Color{1, 0, 0, 1});
    texts.Get("Score 1", 24, Color::White(), true);
    texts.Get("Score 1", 24, Color::White(), false, 40);
    EXPECT_EQ(texts.RenderCount(), 6);
    texts.Get("Score 1", 24, Color{1, 0, 0, 1});
    EXPECT_EQ(texts.RenderCount(), 6);
}

TEST(TextCache, VietnameseRendersWrapsAndAMissingFontLogsOnce) {
    const testsupport::QuietLog quiet;
    std::unique_ptr<SDL_Surface, SurfaceFree> surface{
        SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)};
    std::unique_ptr<SDL_Renderer, RendererFree> renderer{SDL_CreateSoftwareRenderer(surface.get())};
    TextCache texts(renderer.get(), RegularFont, BoldFont);

    const auto line = texts.Get("Tiếng Việt: Cửa hàng", 32, Color::White());
    EXPECT_NE(line.texture, nullptr);
    EXPECT_GT(line.width, 100);
    EXPECT_GE(line.height, texts.LineHeight(32));
    const auto wrapped =
        texts.Get("Tiếng Việt: Cửa hàng", 32, Color::White(), false, line.width / 2);
    EXPECT_LE(wrapped.width, line.width / 2);
    EXPECT_GT(wrapped.height, line.height);
    EXPECT_EQ(texts.Get("", 32, Color::White()).texture, nullptr);

    const LogCapture capture;
    TextCache missing(renderer.get(), "/nonexistent/font.ttf", "/nonexistent/bold.ttf");
    for (int i = 0; i < 3; ++i) {
        const auto entry = missing.Get("Play", 20 + i, Color::White());
        EXPECT_EQ(entry.texture, nullptr);
        EXPECT_EQ(entry.width, 0);
    }
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(SpriteCache, OwnSizesComeFromTheFileAndPngsAreAcceptedToo) {
    const testsupport::QuietLog quiet;
    const testsupport::TempDir dir;
    struct Case {
        const char* name;
        const char* root;
        Vector2 size;
    };
    const Case cases[] = {
        {"plain", "width='120' height='80'", {120, 80}},
        {"units", "width='64px' height='0.5in'", {64, 48}},
        {"box", "viewBox='0 0 30 60'", {30, 60}},
        {"boxed_width", "width='90' viewBox='0,0,30,60'", {90, 180}},
        {"stroke", "stroke-width='7' viewBox='0 0 10 20'", {10, 20}},
        {"percent", "width='100%' height='100%' viewBox='0 0 40 10'", {40, 10}},
    };
    for (const Case& c : cases) {
        dir.Write(std::string(c.name) + ".svg",
                  std::string("<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' ") +
                      c.root + "><circle cx='5' cy='5' r='5'/></svg>");
    }
    dir.Write("nosize.svg", "<svg xmlns='http://www.w3.org/2000/svg'></svg>");
    dir.Write("notes.txt", "not a sprite");
    {
        std::unique_ptr<SDL_Surface, SurfaceFree> png{
            SDL_CreateRGBSurfaceWithFormat(0, 24, 12, 32, SDL_PIXELFORMAT_ARGB8888)};
        SDL_FillRect(png.get(), nullptr, 0xff00ff00);
        ASSERT_EQ(IMG_SavePNG(png.get(), (dir.path / "coin.png").string().c_str()), 0);
    }

    std::unique_ptr<SDL_Surface, SurfaceFree> surface{
        SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)};
    std::unique_ptr<SDL_Renderer, RendererFree> renderer{SDL_CreateSoftwareRenderer(surface.get())};
    SpriteCache sprites(renderer.get(), dir.path);
    for (const Case& c : cases) {
        const auto size = sprites.NaturalSize(c.name);
        ASSERT_TRUE(size) << c.name;
        EXPECT_NEAR(size->x, c.size.x, 1e-3) << c.name;
        EXPECT_NEAR(size->y, c.size.y, 1e-3) << c.name;
    }
    EXPECT_FALSE(sprites.NaturalSize("nosize"));
    EXPECT_FALSE(sprites.Has("notes"));
    EXPECT_EQ(sprites.Names().size(), std::size(cases) + 2);

    ASSERT_TRUE(sprites.Has("coin"));
    EXPECT_EQ(sprites.NaturalSize("coin"), (Vector2{24, 12}));
    SDL_Texture* coin = sprites.Get("coin", 200, 100);
    ASSERT_NE(coin, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(coin, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 24);  // a PNG keeps its own pixels, scaled when drawn
    EXPECT_EQ(sprites.Get("coin", 50, 50), coin);
}

TEST(SpriteCache, BeyondItsBudgetTheLeastRecentlyUsedGoButNotThisFramesTextures) {
    const testsupport::QuietLog quiet;
    const testsupport::TempDir dir;
    // Pictures of two colours: a plain one is kept as a single pixel.
    for (const char* name : {"a", "b", "c", "wide"}) dir.Write(std::string(name) + ".svg", Halves);
    dir.Write("wide.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1'>"
              "<rect width='500' height='1' fill='#ff0000'/></svg>");
    std::unique_ptr<SDL_Surface, SurfaceFree> surface{
        SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)};
    std::unique_ptr<SDL_Renderer, RendererFree> renderer{SDL_CreateSoftwareRenderer(surface.get())};
    SpriteCache sprites(renderer.get(), dir.path);
    const size_t one = 32 * 32 * 4;
    sprites.SetBudgetBytes(2 * one);

    // All three in one frame: over budget, yet each stays valid until the frame is drawn, and
    // the next frame keeps what this one drew.
    for (const char* name : {"a", "b", "c"}) ASSERT_NE(sprites.Get(name, 32, 32), nullptr);
    EXPECT_EQ(sprites.TextureBytes(), 3 * one);
    sprites.BeginFrame();
    EXPECT_EQ(sprites.TextureBytes(), 3 * one);
    sprites.Get("b", 32, 32);
    sprites.Get("c", 32, 32);
    sprites.BeginFrame();
    EXPECT_EQ(sprites.TextureBytes(), 2 * one);  // "a" went: used least recently
    EXPECT_EQ(sprites.RasterizeCount(), 3);
    sprites.Get("a", 32, 32);
    EXPECT_EQ(sprites.RasterizeCount(), 4);
    sprites.BeginFrame();
    sprites.Get("c", 32, 32);  // "b" went for "a"; "c" is still there
    EXPECT_EQ(sprites.RasterizeCount(), 4);
    sprites.Get("b", 32, 32);
    EXPECT_EQ(sprites.RasterizeCount(), 5);

    // Sizes out of range are clamped, not refused.
    int w = 0, h = 0;
    SDL_QueryTexture(sprites.Get("a", 0, -3), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    SDL_QueryTexture(sprites.Get("wide", 100000, 1), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 4096);
}

// A frame whose every pixel an opaque picture covers draws nothing under it: the picture is the
// same, and what is hidden is not even rasterized.
TEST_F(Drawing, WhatAnOpaqueFullScreenSpriteHidesIsNotDrawn) {
    struct Case {
        const char* what;
        const char* cover;
        float alpha;
        float turn;
        float size;  // world units; the frame is 2 x 2
        bool hides;
        SDL_Color middle;  // what (100, 100) shows: the cover, or the white sprite under it
    };
    const Case cases[] = {
        {"opaque, upright, over all", "halves", 1, 0, 2.2f, true, Blue},
        {"see-through", "halves", 0.5f, 0, 2.2f, false, SDL_Color{128, 128, 255, 255}},
        {"turned, though it still covers", "halves", 1, 10, 3, false, Blue},
        {"with a hole", "ring", 1, 0, 2.2f, false, SDL_Color{255, 255, 255, 255}},
        {"short of the edges", "halves", 1, 0, 1.9f, false, Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        render->Sprites().Clear();
        auto& below = AddSprite("white", {0.1f, 0, 0});
        below.size = Vector2{0.4f, 0.4f};
        auto& cover = AddSprite(c.cover, {0, 0, 0}, Color{1, 1, 1, c.alpha}, 1);
        cover.size = Vector2{c.size, c.size};
        cover.GetTransform().localEulerAngles = {0, 0, c.turn};
        const int before = render->Sprites().RasterizeCount();
        DrawFrame();
        EXPECT_EQ(render->Sprites().RasterizeCount() - before, c.hides ? 1 : 2);
        EXPECT_TRUE(Shows(115, 100, c.middle));
        if (c.hides) {
            EXPECT_TRUE(Shows(1, 1, Red));
            EXPECT_TRUE(Shows(198, 198, Blue));
        }
        world.Destroy(below.Object());
        world.Destroy(cover.Object());
        world.RunFrame(1.0 / 60);
    }

    // A layer that hides the screen hides the world too: the world's sprite is not rasterized.
    render->Sprites().Clear();
    AddSprite("halves", {0, 0, 0});
    world.CreateObject("cover").AddComponent<FillLayer>(Green, 1).hides = true;
    const int before = render->Sprites().RasterizeCount();
    DrawFrame();
    EXPECT_EQ(render->Sprites().RasterizeCount(), before);
    EXPECT_TRUE(Shows(100, 100, Green));
}

TEST_F(Drawing, AnOpaquePictureReplacesThePixelsAndATranslucentOneBlends) {
    AddSprite("halves", {0, 0, 0}, Color{0, 0, 1, 1}, -1).size = Vector2{2, 2};  // the backdrop
    auto& s = AddSprite("halves", {0, 0, 0});
    struct Case {
        Color color;
        SDL_BlendMode blend;
        SDL_Color left;
    };
    for (const Case& c : {Case{Color{1, 1, 1, 1}, SDL_BLENDMODE_NONE, Red},
                          Case{Color{0, 1, 1, 1}, SDL_BLENDMODE_NONE, Black},
                          Case{Color{1, 1, 1, 0.5f}, SDL_BLENDMODE_BLEND, {128, 0, 0, 255}}}) {
        s.color = c.color;
        DrawFrame();
        SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
        SDL_GetTextureBlendMode(render->Sprites().Get("halves", 100, 100), &blend);
        EXPECT_EQ(blend, c.blend) << c.color.a;
        EXPECT_TRUE(Shows(70, 100, c.left)) << c.color.a;
        EXPECT_TRUE(Shows(130, 100, Blue)) << c.color.a;
    }
    // Known from its pixels, once: the ring is not opaque, the halves and a plain colour are.
    SpriteCache& sprites = render->Sprites();
    EXPECT_FALSE(sprites.Find("ring", 100, 100).opaque);
    EXPECT_TRUE(sprites.Find("halves", 64, 64).opaque);
    const SpriteCache::Picture plain = sprites.Find("white", 150, 150);
    EXPECT_TRUE(plain.opaque);
    ASSERT_TRUE(plain.solid);
    EXPECT_EQ(plain.solid->r, 255);
    int w = 0, h = 0;
    SDL_QueryTexture(plain.texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w * h, 1);  // one pixel of it stretches to any size
}

// A steady frame of many sprites rasterizes nothing again at any window size, and the cache
// stays as large as the frame needs.
TEST(SpriteCache, ASteadyFrameOf200SpritesIsRasterizedOnlyOnceAtAnyWindowSize) {
    const testsupport::QuietLog quiet;
    const testsupport::TempDir dir;
    for (int i = 0; i < 12; ++i) {
        dir.Write("shape_" + std::to_string(i) + ".svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='" +
                      std::to_string(60 + 10 * i) +
                      "'><circle cx='50' cy='50' r='45' fill='#3af'/></svg>");
    }
    for (const auto& [width, height] : {std::pair{540, 960}, {1080, 1920}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::unique_ptr<SDL_Surface, SurfaceFree> surface{
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)};
        std::unique_ptr<SDL_Renderer, RendererFree> renderer{
            SDL_CreateSoftwareRenderer(surface.get())};
        World world(7);
        auto& render = world.AddSystem(std::make_unique<RenderSystem>(
            world, RenderSystem::Def{renderer.get(), dir.path, RegularFont, BoldFont}));
        world.CreateObject("Main Camera").AddComponent<Camera>();
        Random random(11);
        for (int i = 0; i < 200; ++i) {
            auto& s = world.CreateObject("sprite").AddComponent<SpriteRenderer>();
            s.sprite = "shape_" + std::to_string(i % 12);
            // Every one at a size of its own: 200 textures, tens of megabytes at 1080 x 1920.
            const float grow = static_cast<float>(i) / 100;
            s.size = Vector2{0.5f + grow, 0.6f + grow / 2};
            s.GetTransform().localPosition = {random.Range(-2.5f, 2.5f), random.Range(-4.5f, 4.5f),
                                              0};
        }
        render.DrawNow();
        const int rasterized = render.Sprites().RasterizeCount();
        EXPECT_EQ(rasterized, 200);
        render.DrawNow();
        const size_t held = render.Sprites().TextureBytes();
        for (int frame = 0; frame < 3; ++frame) render.DrawNow();
        EXPECT_EQ(render.Sprites().RasterizeCount(), rasterized);
        EXPECT_EQ(render.Sprites().TextureBytes(), held);
        EXPECT_LE(held, render.Sprites().Budget().Limit());
        // The budget follows the window: four screens of pixels beyond what a frame draws.
        EXPECT_EQ(render.Sprites().Budget().BaseBytes(),
                  static_cast<size_t>(SpriteCache::BudgetScreens * width * height * 4));
    }
}
