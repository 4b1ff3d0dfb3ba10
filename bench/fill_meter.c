// Counts the pixels a program's draws fill, in screens per presented frame, by standing in front of
// SDL's drawing calls (LD_PRELOAD). It sees only what the program asks of SDL, so the game and the
// bare-SDL floor are measured alike. Each draw counts its area clipped to the output and the clip
// rectangle; a clear counts nothing. At exit it prints the mean of the last FILL_FRAMES frames
// (600) to standard error. Built and used by draw_ratio.sh.
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define MAX_FRAMES 100000

static double g_Frame;  // pixels of the frame being drawn
static double* g_Frames;
static int g_Count;
static int g_Clipped;
static SDL_Rect g_Clip;

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// The area `share` of the box x0..x1, y0..y1 that lies inside what is shown.
static void Count(SDL_Renderer* r, double x0, double y0, double x1, double y1, double share) {
    int w = 0, h = 0;
    REAL(SDL_GetRendererOutputSize)(r, &w, &h);
    double left = 0, top = 0, right = w, bottom = h;
    if (g_Clipped) {
        left = fmax(left, g_Clip.x);
        top = fmax(top, g_Clip.y);
        right = fmin(right, g_Clip.x + g_Clip.w);
        bottom = fmin(bottom, g_Clip.y + g_Clip.h);
    }
    const double cw = fmin(x1, right) - fmax(x0, left);
    const double ch = fmin(y1, bottom) - fmax(y0, top);
    if (cw > 0 && ch > 0) g_Frame += cw * ch * share;
    // FILL_TRACE=N lists the draws of frame N, for finding what fills the most.
    static int trace = -2;
    if (trace == -2) trace = getenv("FILL_TRACE") ? atoi(getenv("FILL_TRACE")) : -1;
    if (trace == g_Count && cw > 0 && ch > 0) {
        fprintf(stderr, "draw %.0fx%.0f at %.0f,%.0f: %.3f screens\n", x1 - x0, y1 - y0, x0, y0,
                cw * ch * share / (w * (double)h));
    }
}

static void CountRect(SDL_Renderer* r, double x, double y, double w, double h, double angle) {
    if (angle == 0) {
        Count(r, x, y, x + w, y + h, 1);
        return;
    }
    // A turned rectangle: its box, of which the rectangle is the share w*h/box.
    const double a = angle * M_PI / 180, c = fabs(cos(a)), s = fabs(sin(a));
    const double bw = w * c + h * s, bh = w * s + h * c;
    const double cx = x + w / 2, cy = y + h / 2;
    Count(r, cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2, w * h / (bw * bh));
}

static void CountWhole(SDL_Renderer* r) {
    int w = 0, h = 0;
    REAL(SDL_GetRendererOutputSize)(r, &w, &h);
    Count(r, 0, 0, w, h, 1);
}

int SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d) {
    if (d) CountRect(r, d->x, d->y, d->w, d->h, 0); else CountWhole(r);
    return REAL(SDL_RenderCopy)(r, t, s, d);
}

int SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d) {
    if (d) CountRect(r, d->x, d->y, d->w, d->h, 0); else CountWhole(r);
    return REAL(SDL_RenderCopyF)(r, t, s, d);
}

int SDL_RenderCopyEx(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d,
                     const double angle, const SDL_Point* c, const SDL_RendererFlip f) {
    if (d) CountRect(r, d->x, d->y, d->w, d->h, angle); else CountWhole(r);
    return REAL(SDL_RenderCopyEx)(r, t, s, d, angle, c, f);
}

int SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d,
                      const double angle, const SDL_FPoint* c, const SDL_RendererFlip f) {
    if (d) CountRect(r, d->x, d->y, d->w, d->h, angle); else CountWhole(r);
    return REAL(SDL_RenderCopyExF)(r, t, s, d, angle, c, f);
}

int SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* d) {
    if (d) CountRect(r, d->x, d->y, d->w, d->h, 0); else CountWhole(r);
    return REAL(SDL_RenderFillRect)(r, d);
}

int SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* d) {
    if (d) CountRect(r, d->x, d->y, d->w, d->h, 0); else CountWhole(r);
    return REAL(SDL_RenderFillRectF)(r, d);
}

int SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int n,
                       const int* idx, int ni) {
    const int count = idx ? ni : n;
    for (int i = 0; i + 2 < count; i += 3) {
        const SDL_FPoint a = v[idx ? idx[i] : i].position;
        const SDL_FPoint b = v[idx ? idx[i + 1] : i + 1].position;
        const SDL_FPoint c = v[idx ? idx[i + 2] : i + 2].position;
        const double area = fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        const double x0 = fmin(a.x, fmin(b.x, c.x)), x1 = fmax(a.x, fmax(b.x, c.x));
        const double y0 = fmin(a.y, fmin(b.y, c.y)), y1 = fmax(a.y, fmax(b.y, c.y));
        const double box = (x1 - x0) * (y1 - y0);
        if (box > 0) Count(r, x0, y0, x1, y1, area / box);
    }
    return REAL(SDL_RenderGeometry)(r, t, v, n, idx, ni);
}

int SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* clip) {
    g_Clipped = clip != NULL;
    if (clip) g_Clip = *clip;
    return REAL(SDL_RenderSetClipRect)(r, clip);
}

void SDL_RenderPresent(SDL_Renderer* r) {
    if (!g_Frames) g_Frames = calloc(MAX_FRAMES, sizeof(double));
    int w = 0, h = 0;
    REAL(SDL_GetRendererOutputSize)(r, &w, &h);
    if (g_Frames && g_Count < MAX_FRAMES && w > 0 && h > 0) g_Frames[g_Count++] = g_Frame / (w * (double)h);
    g_Frame = 0;
    REAL(SDL_RenderPresent)(r);
}

__attribute__((destructor)) static void Report(void) {
    const char* env = getenv("FILL_FRAMES");
    int last = env ? atoi(env) : 600;
    if (!g_Frames || g_Count == 0) return;
    if (last <= 0 || last > g_Count) last = g_Count;
    double sum = 0;
    for (int i = g_Count - last; i < g_Count; ++i) sum += g_Frames[i];
    fprintf(stderr, "fill screens/frame=%.3f frames=%d\n", sum / last, last);
}
