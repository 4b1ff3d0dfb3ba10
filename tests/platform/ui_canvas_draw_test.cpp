/*
 * Renders a canvas into a small offscreen surface with SDL's software renderer and checks the
 * pixels read back. The fixture writes a few one- or two-colour sprites to a temporary folder and
 * gives the render system that folder. A test builds panels, labels or views, asks for a draw,
 * runs one frame and then samples points. Four reference units make one pixel, and y grows upwards
 * in layouts but downwards on screen, so expected positions are converted by hand. Some tests also
 * read counters of the text and sprite caches to show that work was saved, not only that the
 * picture is right.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_system.h"
#include "platform/render/sprite_cache.h"
#include "platform/render/text_cache.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/outline.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_label.h"
#include "tests/platform/ui_test_fixture.h"
#include "tests/support/test_files.h"

using namespace platform;
using uitest::Box;
using uitest::Layout;
using uitest::UIWorld;

namespace {

const char* const RegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const BoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Lets unique_ptr return the surface through SDL, which allocated it; plain delete would be wrong.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// A 270 x 480 offscreen frame: a quarter pixel per reference unit, the canvas 1080 x 1920.
class CanvasDrawing : public ::testing::Test {
protected:
    static constexpr int W = 270;
    static constexpr int H = 480;

    CanvasDrawing() {
        // Images refer to these files by name without the ending, so sprite "white" means
        // white.svg.
        dir.Write("white.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                  "<rect width='10' height='10' fill='#ffffff'/></svg>");
        dir.Write("wide.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                  "<rect width='20' height='10' fill='#00ff00'/></svg>");
        // Red on the left, blue on the right.
        dir.Write("halves.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                  "<rect width='10' height='20' fill='#ff0000'/>"
                  "<rect x='10' width='10' height='20' fill='#0000ff'/></svg>");
        dir.Write("dim.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                  "<rect width='8' height='8' fill='#000000'/></svg>");
        render = &ui.world.AddSystem(std::make_unique<RenderSystem>(
            ui.world, RenderSystem::Def{renderer.get(), dir.path, RegularFont, BoldFont}));
    }

    Image& Panel(const std::string& name, const Layout& layout, Color color,
                 GameObject* parent = nullptr) {
        auto& image = ui.Make(name, layout, parent).Object().AddComponent<Image>();
        image.color = color;
        return image;
    }
    void Draw() {
        // Asks first, so the frame that follows makes the picture the pixel checks read.
        render->RequestDraw();
        ui.Frame();
    }
    SDL_Color At(int x, int y) {
        Uint32 pixel = 0;
        const SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer.get(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        // The format packs alpha, red, green and blue from the top byte down, and the cast keeps
        // the lowest byte after each shift: 0xFF0000FF reads as pure blue.
        return {static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                static_cast<Uint8>(pixel), 255};
    }
    ::testing::AssertionResult Shows(int x, int y, SDL_Color want) {
        const SDL_Color c = At(x, y);
        // Allows 4 steps per channel for rounding in tints and blends, where a half may come out
        // as 127 or 128.
        const auto close = [](int a, int b) { return std::abs(a - b) <= 4; };
        if (close(c.r, want.r) && close(c.g, want.g) && close(c.b, want.b))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "(" << x << "," << y << ") is " << int(c.r) << "," << int(c.g) << "," << int(c.b)
               << ", expected " << int(want.r) << "," << int(want.g) << "," << int(want.b);
    }
    // Pixels of `rect` (screen pixels) that are not black.
    int Lit(SDL_Rect rect) {
        int lit = 0;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                const SDL_Color c = At(x, y);
                // The three channels together must exceed 30, so nearly black edge pixels do not
                // count as lit.
                lit += c.r + c.g + c.b > 30;
            }
        }
        return lit;
    }

    static constexpr SDL_Color Black{0, 0, 0, 255};
    static constexpr SDL_Color Red{255, 0, 0, 255};
    static constexpr SDL_Color Blue{0, 0, 255, 255};
    static constexpr SDL_Color Green{0, 255, 0, 255};

    testsupport::QuietLog quiet;
    testsupport::TempDir dir;
    // The renderer draws into the surface, and the world owns the system that uses the renderer.
    // Members are destroyed in reverse order, so the world goes first, then the renderer, then the
    // surface.
    std::unique_ptr<SDL_Surface, SurfaceFree> surface{
        SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888)};
    std::unique_ptr<SDL_Renderer, RendererFree> renderer{SDL_CreateSoftwareRenderer(surface.get())};
    UIWorld ui{W, H};
    RenderSystem* render = nullptr;
};

// Counts how often it is drawn, under the canvas.
class CountingLayer : public ScreenLayer {
public:
    void DrawLayer(DrawContext&) override { ++draws; }
    int LayerOrder() const override { return -1; }
    int draws = 0;
};

const Layout FullScreen{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

}  // namespace

TEST_F(CanvasDrawing, ChildrenDrawOverParentsAndOnlyActiveObjectsDraw) {
    Image& back = Panel("back", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, Color{1, 0, 0, 1});
    Image& box = Panel("box", Box({0, 0}, {400, 400}), Color{0, 0, 1, 1}, &back.Object());
    // Would turn the centre green if inactive objects were drawn, since it lies on top.
    Image& hidden = Panel("hidden", Box({0, 0}, {200, 200}), Color{0, 1, 0, 1}, &box.Object());
    hidden.Object().SetActive(false);
    Draw();
    EXPECT_TRUE(Shows(135, 240, Blue));
    EXPECT_TRUE(Shows(5, 5, Red));
    // The box's left edge is at 135 - 50 = 85, so 87 is inside and 83 is outside.
    EXPECT_TRUE(Shows(135 - 48, 240, Blue));  // the box spans 100 pixels
    EXPECT_TRUE(Shows(135 - 52, 240, Red));

    box.Object().SetActive(false);
    Draw();
    EXPECT_TRUE(Shows(135, 240, Red));
}

TEST_F(CanvasDrawing, SpritesAreTintedByColourAndByTheButtonsLook) {
    Image& image = Panel("btnGo", Box({0, 0}, {400, 400}), Color::White());
    image.sprite = "white";
    auto& button = image.Object().AddComponent<Button>();
    Draw();
    EXPECT_TRUE(Shows(135, 240, (SDL_Color{255, 255, 255, 255})));

    image.color = Color{1, 1, 0, 1};
    button.looks.disabledColor = Color{0.5f, 0.5f, 0.5f, 1};
    button.SetInteractable(false);
    Draw();
    // The colours multiply: yellow times one half gives 127.5, shown as 128, in red and green.
    EXPECT_TRUE(Shows(135, 240, (SDL_Color{128, 128, 0, 255})));

    image.color = Color{1, 1, 1, 0};  // faded out
    Draw();
    EXPECT_TRUE(Shows(135, 240, Black));
}

TEST_F(CanvasDrawing, PreserveAspectFitsTheSpriteAndATurnedImageTurnsOnScreen) {
    Image& flag = Panel("flag", Box({0, 400}, {400, 400}), Color::White());
    flag.sprite = "wide";
    flag.preserveAspect = true;
    // 100 x 100 pixels around (135, 140): the 2:1 sprite fills the middle 100 x 50.
    Image& bar = Panel("bar", Box({0, -400}, {400, 40}), Color{0, 0, 1, 1});
    // Unturned, the bar would be 100 pixels wide and 10 high; the point 40 to the right would then
    // be blue.
    bar.GetTransform().localEulerAngles.z = 90;
    Draw();
    EXPECT_TRUE(Shows(135, 140, Green));
    // The fitted sprite reaches 25 pixels up and down from its centre, so 20 is inside and 30 is
    // outside.
    EXPECT_TRUE(Shows(135, 140 - 20, Green));
    EXPECT_TRUE(Shows(135, 140 - 30, Black));
    EXPECT_TRUE(Shows(135, 140 + 30, Black));
    // The bar, centred at (135, 340), now runs up and down.
    EXPECT_TRUE(Shows(135, 340 - 40, Blue));
    EXPECT_TRUE(Shows(135 + 40, 340, Black));

    bar.GetTransform().localScale = {0, 0, 1};
    Draw();
    EXPECT_TRUE(Shows(135, 340, Black));
}

TEST_F(CanvasDrawing, TextIsRenderedOncePerChangeAndItsOutlineDrawsAroundIt) {
    RectTransform& rect = ui.Make("txtScore", Box({0, 0}, {800, 200}));
    auto& label = rect.Object().AddComponent<TextLabel>();
    label.SetText("8848");
    label.fontSize = 120;
    // The label's box in pixels: 800 x 200 units become 200 x 50, centred at (135, 240).
    const SDL_Rect area{35, 215, 200, 50};
    Draw();
    const int plain = Lit(area);
    EXPECT_GT(plain, 100);
    // Taken after the first draw, so the rendering every new text needs is not counted.
    const int renders = render->Texts().RenderCount();
    Draw();
    label.color = Color{1, 0.8f, 0, 0.5f};  // a colour tween tints the same picture
    Draw();
    EXPECT_EQ(render->Texts().RenderCount(), renders);

    // Back to the colour that "plain" was counted in, so the added lit pixels come from the
    // outline.
    label.color = Color::White();
    auto& outline = rect.Object().AddComponent<Outline>();
    outline.effectColor = Color{1, 0, 0, 1};
    // Two pixels each way on screen.
    outline.effectDistance = {8, -8};
    Draw();
    EXPECT_GT(Lit(area), plain + 50);
    EXPECT_EQ(render->Texts().RenderCount(), renders + 1);  // the outline is baked in once
    Draw();
    EXPECT_EQ(render->Texts().RenderCount(), renders + 1);

    label.SetText("8849");
    Draw();
    EXPECT_EQ(render->Texts().RenderCount(), renders + 2);
}

TEST_F(CanvasDrawing, AnOutlinedLabelLooksAsItsCopiesDrawnOneByOneAndTakesOneDraw) {
    struct Case {
        bool eight;
        Vector2 distance;  // reference units; a quarter pixel each
    };
    const Case cases[] = {{false, {8, -8}}, {true, {8, -8}}, {true, {4, 12}}};
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    const Color gold{1, 0.85f, 0.2f, 1};
    // Partly transparent, so overlapping copies darken each other and a missing or doubled one
    // would show.
    const Color shadow{0.1f, 0, 0.4f, 0.8f};
    // The label's block starts at (35, 215): its box is 200 x 50 pixels around the centre.
    const SDL_Rect area{20, 200, 230, 80};
    const auto read = [&] {
        std::vector<Uint32> pixels(static_cast<size_t>(area.w * area.h));
        SDL_RenderReadPixels(renderer.get(), &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             area.w * 4);
        return pixels;
    };
    // Paints the frame as the back panel did, so the copies made by hand blend onto the same grey.
    const auto clearTo = [&](Color c) {
        const SDL_Color sdl = c.ToSDL();
        SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer.get(), sdl.r, sdl.g, sdl.b, 255);
        SDL_RenderClear(renderer.get());
    };
    const auto copy = [&](SDL_Texture* texture, int x, int y, int w, int h, Color tint) {
        const SDL_Color c = tint.ToSDL();
        // Tint and alpha stay on a texture until changed, and the cache shares its textures, so
        // both are set for every copy.
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        const SDL_Rect dst{x, y, w, h};
        SDL_RenderCopy(renderer.get(), texture, nullptr, &dst);
    };
    const auto worst = [](const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            // Compares blue, green and red and leaves alpha out; the result is the largest
            // difference in any channel.
            for (int shift : {0, 8, 16}) {
                const int d = static_cast<int>((a[i] >> shift) & 255) -
                              static_cast<int>((b[i] >> shift) & 255);
                most = std::max(most, std::abs(d));
            }
        }
        return most;
    };

    Panel("back", FullScreen, grey);
    RectTransform& rect = ui.Make("txtDistance", Box({0, 0}, {800, 200}));
    auto& label = rect.Object().AddComponent<TextLabel>();
    label.SetText("Go 42");
    label.fontSize = 120;
    label.alignment = TextAlignment::UpperLeft;
    label.color = gold;
    auto& outline = rect.Object().AddComponent<Outline>();
    outline.effectColor = shadow;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "eight " << c.eight << " distance " << c.distance.x << "," << c.distance.y);
        outline.eightDirections = c.eight;
        outline.effectDistance = c.distance;
        label.color = gold;
        Draw();
        // Kept in memory because the comparison below draws over the same frame.
        const std::vector<Uint32> baked = read();

        // As the label was drawn before: its white text 8 (or 4) times shifted, then on top.
        const TextCache::Entry plain = render->Texts().Get("Go 42", 30, Color::White());
        ASSERT_TRUE(plain.texture);
        // Read after Get, which may itself have rendered the plain text.
        const int renders = render->Texts().RenderCount();
        const int dx = static_cast<int>(c.distance.x / 4);
        // The sign turns because screen y points down: a distance of (4, 12) becomes a shift of 1
        // right and 3 up.
        const int dy = static_cast<int>(-c.distance.y / 4);
        // The diagonals come first, so the four-copy outline can use the first half of the table.
        const int shifts[8][2] = {{dx, dy}, {dx, -dy}, {-dx, dy}, {-dx, -dy},
                                  {dx, 0},  {-dx, 0},  {0, dy},   {0, -dy}};
        clearTo(grey);
        for (int i = 0; i < (c.eight ? 8 : 4); ++i) {
            copy(plain.texture, 35 + shifts[i][0], 215 + shifts[i][1], plain.width, plain.height,
                 shadow);
        }
        copy(plain.texture, 35, 215, plain.width, plain.height, gold);
        EXPECT_LE(worst(baked, read()), 3);

        // Half faded, the frame is the baked picture drawn once at half alpha.
        label.color = gold.WithAlpha(0.5f);
        Draw();
        const std::vector<Uint32> faded = read();
        EXPECT_EQ(render->Texts().RenderCount(), renders);  // alpha does not bake again
        // Must name exactly what the label asked for. The unchanged render count below proves that
        // this is the cached picture and not a new one.
        const TextCache::Entry one =
            render->Texts().Get("Go 42", 30, gold, false, 0, TextCache::Align::Left,
                                {shadow, static_cast<float>(dx), static_cast<float>(dy), c.eight});
        ASSERT_TRUE(one.texture);
        EXPECT_EQ(render->Texts().RenderCount(), renders);
        // The baked picture has room for the shifted copies on both sides, so it has to start that
        // much further left and up for its letters to land at (35, 215).
        EXPECT_EQ(one.width, plain.width + 2 * one.padX);
        EXPECT_EQ(one.padY, std::abs(dy));
        clearTo(grey);
        copy(one.texture, 35 - one.padX, 215 - one.padY, one.width, one.height,
             Color::White().WithAlpha(0.5f));
        EXPECT_LE(worst(faded, read()), 1);
        // Without this, a label that ignored its alpha could go unnoticed.
        EXPECT_GT(worst(faded, baked), 40);  // and it did fade
    }
}

TEST_F(CanvasDrawing, AScrollViewShowsItsContentOnlyInsideItself) {
    RectTransform& view = ui.Make("list", Box({0, 0}, {400, 400}));
    view.Object().AddComponent<ScrollView>();
    // Much taller than the view, in red.
    Panel("content", Box({0, 0}, {400, 1600}), Color{1, 0, 0, 1}, &view.Object());
    Draw();
    // The view covers rows 190 to 290. Unclipped content would reach from 40 to 440, so both black
    // points would be red.
    EXPECT_TRUE(Shows(135, 240, Red));
    EXPECT_TRUE(Shows(135, 240 - 48, Red));
    EXPECT_TRUE(Shows(135, 240 - 53, Black));
    EXPECT_TRUE(Shows(135, 240 + 53, Black));
}

// What an opaque full-screen image covers, in the canvas and under it, is not drawn at all; the
// frame looks the same.
TEST_F(CanvasDrawing, AnOpaqueFullScreenImageHidesWhatIsUnderIt) {
    auto& below = ui.world.CreateObject("below").AddComponent<CountingLayer>();
    Image& under = Panel("under", Box({0, 0}, {400, 400}), Color::White());
    under.sprite = "wide";
    struct Case {
        const char* what;
        const char* sprite;
        Color color;
        Layout layout;
        bool scrolls;
        bool hides;
    };
    // Covering everything is not enough: the image must also be opaque and outside any clipping
    // list. The fourth case leaves 10 pixels free at the sides and 15 at the top and bottom.
    const Case cases[] = {
        {"an opaque picture over all", "halves", Color::White(), FullScreen, false, true},
        {"a plain opaque colour over all", "", Color{1, 0, 0, 1}, FullScreen, false, true},
        {"see-through", "halves", Color{1, 1, 1, 0.5f}, FullScreen, false, false},
        {"short of the edges", "halves", Color::White(), Box({0, 0}, {1000, 1800}), false, false},
        {"inside a list that clips it", "halves", Color::White(), FullScreen, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the pictures of the case before, so each needed sprite is rasterized again and
        // can be counted.
        render->Sprites().Clear();
        GameObject* parent = nullptr;
        if (c.scrolls) {
            RectTransform& list = ui.Make("list", FullScreen);
            list.Object().AddComponent<ScrollView>();
            parent = &list.Object();
        }
        Image& cover = Panel("cover", c.layout, c.color, parent);
        cover.sprite = c.sprite;
        const int draws = below.draws;
        const int rasterized = render->Sprites().RasterizeCount();
        Draw();
        EXPECT_EQ(below.draws - draws, c.hides ? 0 : 1);
        // The cover's own picture, if it names one. A case that does not hide adds the sprite of
        // "under": see-through gives 2, the opaque picture 1.
        const int covers = std::string(c.sprite).empty() ? 0 : 1;
        EXPECT_EQ(render->Sprites().RasterizeCount() - rasterized, c.hides ? covers : covers + 1);
        if (c.hides) {
            // With an even width of 270, column 135 is the first one in the right half, which is
            // blue.
            EXPECT_TRUE(Shows(135, 240, c.sprite[0] ? Blue : Red));
        }
        // Destroying the list takes its cover along. The extra frame completes the removal, or
        // this cover would still lie over the next case.
        ui.world.Destroy(parent ? *parent : cover.Object());
        ui.Frame();
    }
}

// A picture of one colour (a dim) is drawn as a rectangle of that colour, in its tint.
TEST_F(CanvasDrawing, APlainPictureDrawsAsItsColour) {
    Panel("back", FullScreen, Color{1, 0, 0, 1});
    Image& dim = Panel("dim", FullScreen, Color{1, 1, 1, 0.5f});
    dim.sprite = "dim";
    Draw();
    // Black at half alpha over red leaves half of the red: 128, 0, 0.
    EXPECT_TRUE(Shows(135, 240, (SDL_Color{128, 0, 0, 255})));
    const SpriteCache::Picture picture = render->Sprites().Find("dim", W, H);
    ASSERT_TRUE(picture.solid);
    // The picture's own alpha; the half transparency belongs to the image's tint.
    EXPECT_EQ(picture.solid->a, 255);
    // A full-screen texture would take 270 * 480 * 4 = 518400 bytes.
    EXPECT_LE(render->Sprites().TextureBytes(), 4u);  // one pixel, not a screen of them
}
