// Draws on a window of its own through X11Paint, as the saver window does,
// and reads the window back from the server: pels put through shared memory
// and over the connection, fills, copies from the backdrop and the sprite,
// clipped at the window's edges, and more pels in one round than the shared
// memory holds. Prints "PASS" or the checks that failed; exit status 0 or 1.
//
//   paint_probe
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/x11_paint.h"
#include "platform/xcb_support.h"

using namespace quillo;

namespace {

constexpr int W = 320, H = 200;
int failures = 0;

void check(bool ok, const char* what, const char* way) {
    if (!ok) {
        std::printf("FAIL (%s): %s\n", way, what);
        ++failures;
    }
}

std::vector<std::uint32_t> pattern(int w, int h, std::uint32_t seed) {
    std::vector<std::uint32_t> pels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::uint32_t v = seed;
    for (std::uint32_t& p : pels) {
        v = v * 1664525u + 1013904223u;
        p = (v >> 8) & 0xFFFFFFu;
    }
    return pels;
}

// The window's pels as the server has them, rows from the top.
std::vector<std::uint32_t> readBack(xcb_window_t window) {
    xcb_connection_t* c = qtXcbConnection();
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, W, H, ~0u), nullptr));
    std::vector<std::uint32_t> pels;
    if (image == nullptr || xcb_get_image_data_length(image.get()) < W * H * 4) return pels;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    pels.assign(data, data + W * H);
    for (std::uint32_t& p : pels) p &= 0xFFFFFFu;
    return pels;
}

// Pels of `expected` (the whole window) that differ from the server's.
int differing(xcb_window_t window, const std::vector<std::uint32_t>& expected) {
    const std::vector<std::uint32_t> got = readBack(window);
    if (got.size() != expected.size()) return W * H;
    int n = 0;
    for (std::size_t i = 0; i < got.size(); ++i) n += got[i] != expected[i] ? 1 : 0;
    return n;
}

// Writes `cx` by `cy` pels of `from` (row stride `stride`) into the
// picture of the whole window at (x, y), clipped to it.
void blit(std::vector<std::uint32_t>& to, int x, int y, int cx, int cy, const std::uint32_t* from, int stride) {
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i)
            if (x + i >= 0 && x + i < W && y + j >= 0 && y + j < H)
                to[static_cast<std::size_t>((y + j) * W + x + i)] = from[j * stride + i];
}

void run(xcb_window_t window, bool shared) {
    const char* way = shared ? "shared memory" : "over the connection";
    std::unique_ptr<X11Paint> paint = X11Paint::forWindow(window, W, H, shared);
    check(paint != nullptr, "no painter for a window of depth 24", way);
    if (!paint) return;
    check(paint->sharesMemory() == shared, "shared memory used or not as asked", way);
    using S = X11Paint::Surface;

    // The whole window.
    std::vector<std::uint32_t> screen = pattern(W, H, 1);
    paint->put(S::Window, 0, 0, W, H, screen.data(), W);
    paint->flush();
    check(differing(window, screen) == 0, "the whole window's pels", way);

    // A part, from rows longer than it, and a fill: neither touches the rest.
    const std::vector<std::uint32_t> other = pattern(W, H, 2);
    paint->put(S::Window, 50, 40, 37, 23, other.data() + 7 * W + 11, W);
    blit(screen, 50, 40, 37, 23, other.data() + 7 * W + 11, W);
    const std::uint64_t sent = paint->counts().pelsSent;
    paint->fill(S::Window, 10, 10, 30, 20, 0x123456);
    const std::vector<std::uint32_t> colour(30 * 20, 0x123456);
    blit(screen, 10, 10, 30, 20, colour.data(), 30);
    paint->flush();
    check(differing(window, screen) == 0, "a part put and a part filled", way);
    check(paint->counts().pelsSent == sent, "a fill sent pels", way);
    check(paint->counts().fills == 1, "one fill counted", way);

    // The backdrop, and a part of it copied to the window; a fill in it.
    const std::vector<std::uint32_t> backdrop = pattern(W, H, 3);
    paint->put(S::Backdrop, 0, 0, W, H, backdrop.data(), W);
    paint->copy(S::Backdrop, 5, 6, 40, 30, S::Window, 5, 6);
    blit(screen, 5, 6, 40, 30, backdrop.data() + 6 * W + 5, W);
    paint->fill(S::Backdrop, 100, 100, 8, 8, 0xFEDCBA);
    paint->copy(S::Backdrop, 98, 98, 12, 12, S::Window, 98, 98);
    std::vector<std::uint32_t> part(12 * 12);
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            const bool filled = i >= 2 && i < 10 && j >= 2 && j < 10;
            part[static_cast<std::size_t>(j * 12 + i)] =
                filled ? 0xFEDCBA : backdrop[static_cast<std::size_t>((98 + j) * W + 98 + i)];
        }
    blit(screen, 98, 98, 12, 12, part.data(), 12);
    paint->flush();
    check(differing(window, screen) == 0, "the backdrop's parts", way);

    // The sprite, reaching past the right and bottom edges, and again in a
    // new picture and size.
    const std::vector<std::uint32_t> sprite = pattern(60, 40, 4);
    paint->setSprite(sprite.data(), 60, 40, 60);
    paint->copy(S::Sprite, 0, 0, 60, 40, S::Window, W - 30, H - 20);
    blit(screen, W - 30, H - 20, 60, 40, sprite.data(), 60);
    const std::vector<std::uint32_t> bigger = pattern(70, 45, 5);
    paint->setSprite(bigger.data(), 70, 45, 70);
    check(paint->spriteWidth() == 70 && paint->spriteHeight() == 45, "the sprite's new size", way);
    paint->copy(S::Sprite, 0, 0, 70, 45, S::Window, -10, 150);
    blit(screen, -10, 150, 70, 45, bigger.data(), 70);
    paint->flush();
    check(differing(window, screen) == 0, "the sprite over the edges", way);

    // More pels in one round than the shared memory holds.
    for (std::uint32_t seed = 10; seed < 13; ++seed) {
        screen = pattern(W, H, seed);
        paint->put(S::Window, 0, 0, W, H, screen.data(), W);
        paint->put(S::Window, 3, 4, 5, 6, screen.data() + 4 * W + 3, W);
    }
    paint->flush();
    check(differing(window, screen) == 0, "three whole windows in one round", way);
    // And rounds after rounds.
    for (std::uint32_t seed = 20; seed < 26; ++seed) {
        screen = pattern(W, H, seed);
        paint->put(S::Window, 0, 0, W, H / 2, screen.data(), W);
        paint->put(S::Window, 0, H / 2, W, H - H / 2, screen.data() + (H / 2) * W, W);
        paint->flush();
    }
    check(differing(window, screen) == 0, "rounds after rounds", way);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (qtXcbConnection() == nullptr) {
        std::printf("FAIL: no xcb connection\n");
        return 1;
    }
    QWindow window;
    window.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(0, 0, W, H);
    window.show();
    for (int i = 0; i < 200 && !window.isExposed(); ++i) app.processEvents(QEventLoop::AllEvents, 20);
    if (!window.isExposed()) {
        std::printf("FAIL: the window was not shown\n");
        return 1;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    run(id, true);
    run(id, false);
    // A window the painter cannot draw on: none.
    if (X11Paint::forWindow(0, W, H) != nullptr) {
        std::printf("FAIL: a painter for no window\n");
        ++failures;
    }
    if (failures == 0) std::printf("PASS\n");
    return failures == 0 ? 0 : 1;
}
