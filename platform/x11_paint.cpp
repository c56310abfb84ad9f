/*
 * Turns fills, image uploads and copies into xcb requests on Qt's connection, for one 24-bit
 * window and two pixmaps kept in the server. A factory checks the window's pel layout, makes the
 * graphics context and tries to attach a shared memory segment. Uploads go through that segment
 * when it is attached and large enough, and otherwise as image requests cut to the connection's
 * size limit. Segment space is handed out from the front during a round; the flush ends the round
 * with a marker request, whose reply lets the next shared upload start from the front again.
 */
#include "platform/x11_paint.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/xcb_support.h"

namespace quillo {

namespace {

constexpr std::uint8_t PelDepth = 24;

xcb_connection_t* xcb(void* c) { return static_cast<xcb_connection_t*>(c); }

// Clamped before the cast, because X11 positions are 16-bit: a plain cast would turn 40000 into
// -25536, whereas this gives 32767.
std::int16_t coord(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }
std::uint16_t extent(int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); }

// Whether the window's pels are 0xRRGGBB in 32-bit words of this machine's
// byte order: depth 24, a true-colour visual with the usual masks, images of
// 32 bits a pel in the server's byte order.
bool pelsAreRgb32(xcb_connection_t* c, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const std::uint8_t order =
        std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != order) return false;
    bool format = false;
    // With 32 bits a pel and a 32-bit scanline pad, rows have no padding between them, so a row
    // takes exactly its width times 4 bytes. Both upload paths rely on that.
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == PelDepth) format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    if (!format) return false;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // A null reply means the request failed, for instance because the window no longer exists; the
    // caller then gets no painter.
    if (geometry == nullptr || attributes == nullptr || geometry->depth != PelDepth) return false;
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
            if (d.data->depth != PelDepth) continue;
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
                 xcb_visualtype_next(&v)) {
                // The visual's id is looked up among the depth-24 visuals of all screens, and the
                // first match settles the answer by its class and masks.
                if (v.data->visual_id != attributes->visual) continue;
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                       v.data->green_mask == 0x00FF00u && v.data->blue_mask == 0x0000FFu;
            }
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<X11Paint> X11Paint::forWindow(std::uint32_t window, int width, int height, bool sharedMemory) {
    xcb_connection_t* c = qtXcbConnection();
    if (c == nullptr || window == 0 || width <= 0 || height <= 0 || !pelsAreRgb32(c, window)) return nullptr;
    std::unique_ptr<X11Paint> paint(new X11Paint);
    paint->connection_ = c;
    paint->window_ = window;
    paint->width_ = width;
    paint->height_ = height;
    paint->gc_ = xcb_generate_id(c);
    // No GraphicsExpose or NoExpose events for the copies: the window is
    // drawn from pictures that are always whole.
    const std::uint32_t noExposures = 0;
    // One context serves the window and both pixmaps, since X11 lets a context be used on any
    // drawable of the same root and depth, and all three have depth 24.
    xcb_create_gc(c, paint->gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // The limit comes in 4-byte units. Taking off 64 bytes leaves room for the request's header:
    // 65535 units are 262140 bytes, so 262076 remain for pels. The cap is 16 MiB.
    const std::uint64_t maxBytes = std::uint64_t{xcb_get_maximum_request_length(c)} * 4;
    paint->maxPutBytes_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(maxBytes - 64, 1u << 24));

    // Shared memory for the pels, large enough for the whole window at once,
    // where the server shares memory with this process (it does not across
    // a network).
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    // Four bytes a pel: an 800 by 600 window needs 1920000 bytes.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (sharedMemory && shm != nullptr && shm->present) {
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id != -1) {
            void* base = shmat(id, nullptr, 0);
            if (base != reinterpret_cast<void*>(-1)) {
                const xcb_shm_seg_t seg = xcb_generate_id(c);
                // The checked attach waits for the server's answer, so the server is attached
                // before the segment is marked for removal below. The final 1 asks for a read-only
                // attachment. On an error shmSeg_ stays 0, which sends every later put over the
                // connection.
                XcbReply<xcb_generic_error_t> error(
                    xcb_request_check(c, xcb_shm_attach_checked(c, seg, static_cast<std::uint32_t>(id), 1)));
                if (error == nullptr) {
                    paint->shmSeg_ = seg;
                    paint->shmBase_ = static_cast<std::uint8_t*>(base);
                    paint->shmSize_ = size;
                } else {
                    shmdt(base);
                }
            }
            // Gone once both sides have let go of it, whatever ends them.
            shmctl(id, IPC_RMID, nullptr);
        }
    }
    return paint;
}

X11Paint::~X11Paint() {
    // Qt's connection may have gone before the window: then the server has
    // freed everything with it.
    xcb_connection_t* c = qtXcbConnection();
    if (c != nullptr && c == xcb(connection_)) {
        // The marker's reply may never have been read; discarding it keeps xcb from holding it for
        // a reader that will not come.
        if (roundAsked_) xcb_discard_reply(c, roundCookie_);
        if (shmSeg_ != 0) xcb_shm_detach(c, shmSeg_);
        if (backdrop_ != 0) xcb_free_pixmap(c, backdrop_);
        if (sprite_ != 0) xcb_free_pixmap(c, sprite_);
        xcb_free_gc(c, gc_);
        xcb_flush(c);
    }
    // The server keeps its own attachment until it reads the detach.
    if (shmBase_ != nullptr) shmdt(shmBase_);
}

// Gives the X id to draw on, or 0 while no sprite is set; callers treat 0 as nothing to do. A new
// backdrop has undefined contents until something is drawn on it.
std::uint32_t X11Paint::drawable(Surface s) {
    switch (s) {
    case Surface::Window:
        return window_;
    case Surface::Backdrop:
        if (backdrop_ == 0) {
            backdrop_ = xcb_generate_id(xcb(connection_));
            xcb_create_pixmap(xcb(connection_), PelDepth, backdrop_, window_, extent(width_), extent(height_));
        }
        return backdrop_;
    case Surface::Sprite:
        return sprite_;
    }
    return 0;
}

void X11Paint::fill(Surface to, int x, int y, int cx, int cy, std::uint32_t rgb) {
    const std::uint32_t target = drawable(to);
    if (target == 0 || cx <= 0 || cy <= 0) return;
    xcb_connection_t* c = xcb(connection_);
    rgb &= 0xFFFFFFu;
    // The context keeps its foreground between fills, so the colour is sent only when it changes.
    // lastColour_ starts as 0xFFFFFFFF, which no masked 24-bit colour equals, so the first fill
    // does send it.
    if (rgb != lastColour_) {
        xcb_change_gc(c, gc_, XCB_GC_FOREGROUND, &rgb);
        lastColour_ = rgb;
    }
    const xcb_rectangle_t r{coord(x), coord(y), extent(cx), extent(cy)};
    xcb_poly_fill_rectangle(c, target, gc_, 1, &r);
    ++counts_.fills;
}

void X11Paint::put(Surface to, int x, int y, int cx, int cy, const std::uint32_t* pels, int stride) {
    const std::uint32_t target = drawable(to);
    if (target == 0 || pels == nullptr || cx <= 0 || cy <= 0) return;
    if (!putShared(target, x, y, cx, cy, pels, stride)) putDirect(target, x, y, cx, cy, pels, stride);
    counts_.pelsSent += std::uint64_t(cx) * std::uint64_t(cy);
}

bool X11Paint::putShared(std::uint32_t to, int x, int y, int cx, int cy, const std::uint32_t* pels, int stride) {
    if (shmSeg_ == 0) return false;
    xcb_connection_t* c = xcb(connection_);
    const std::size_t bytes = std::size_t(cx) * std::size_t(cy) * 4;
    // A put larger than the whole segment is left to putDirect, before any round state is touched.
    if (bytes > shmSize_) return false;
    // The server has long taken the last flushed round by now (the window
    // presents some 16 ms later); its answer says so.
    if (roundAsked_) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus_cookie_t{roundCookie_}, nullptr));
        roundAsked_ = false;
        shmUsed_ = 0;
    }
    // With 1920000 bytes, one full 800 by 600 put fills the segment. A further 100 by 100 put
    // needs 40000 more, so it waits for the server and then starts at 0. Writing without the wait
    // could overwrite pels the server has yet to read.
    if (shmUsed_ + bytes > shmSize_) {
        // Full within one round: wait until the server has taken it all.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        shmUsed_ = 0;
    }
    std::uint8_t* at = shmBase_ + shmUsed_;
    // Rows are packed without the caller's stride, as the request below describes an image exactly
    // cx pels wide.
    for (int row = 0; row < cy; ++row)
        std::memcpy(at + std::size_t(row) * std::size_t(cx) * 4, pels + std::ptrdiff_t(row) * stride,
                    std::size_t(cx) * 4);
    xcb_shm_put_image(c, to, gc_, extent(cx), extent(cy), 0, 0, extent(cx), extent(cy), coord(x), coord(y),
                      PelDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shmSeg_, static_cast<std::uint32_t>(shmUsed_));
    shmUsed_ += bytes;
    // Makes the next flush send a marker; until its reply, or the wait above, this piece of the
    // segment must not be written again.
    roundPending_ = true;
    return true;
}

void X11Paint::putDirect(std::uint32_t to, int x, int y, int cx, int cy, const std::uint32_t* pels, int stride) {
    xcb_connection_t* c = xcb(connection_);
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(cx) * 4;
    // Whole rows per request: at 1000 pels a row is 4000 bytes, so a limit of 262076 gives bands
    // of 65 rows, and 200 rows go as 65, 65, 65 and 5. The minimum of 1 keeps the loop advancing.
    const int band = std::max(1, static_cast<int>(maxPutBytes_ / rowBytes));
    for (int row = 0; row < cy; row += band) {
        const int rows = std::min(band, cy - row);
        const std::uint32_t* from = pels + std::ptrdiff_t(row) * stride;
        // Adjacent rows are sent straight from the caller's memory; otherwise the band is packed
        // into scratch_, which the next band can reuse because xcb is done with the data when the
        // call returns.
        if (stride != cx) {
            scratch_.resize(std::size_t(cx) * std::size_t(rows));
            for (int j = 0; j < rows; ++j)
                std::copy_n(from + std::ptrdiff_t(j) * stride, cx, scratch_.data() + std::size_t(j) * std::size_t(cx));
            from = scratch_.data();
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, to, gc_, extent(cx), extent(rows), coord(x), coord(y + row), 0,
                      PelDepth, rowBytes * static_cast<std::uint32_t>(rows), reinterpret_cast<const std::uint8_t*>(from));
    }
}

void X11Paint::copy(Surface from, int fromX, int fromY, int cx, int cy, Surface to, int toX, int toY) {
    const std::uint32_t source = drawable(from), target = drawable(to);
    if (source == 0 || target == 0 || cx <= 0 || cy <= 0) return;
    xcb_copy_area(xcb(connection_), source, target, gc_, coord(fromX), coord(fromY), coord(toX), coord(toY),
                  extent(cx), extent(cy));
    ++counts_.copies;
}

void X11Paint::setSprite(const std::uint32_t* pels, int width, int height, int stride) {
    xcb_connection_t* c = xcb(connection_);
    // A picture of the same size reuses the pixmap. Otherwise the old one is freed at once, which
    // is fine for copies already queued, because the server handles requests in order.
    if (width != spriteWidth_ || height != spriteHeight_ || sprite_ == 0) {
        if (sprite_ != 0) xcb_free_pixmap(c, sprite_);
        sprite_ = 0;
        // Cleared before the early return, so an empty picture leaves no sprite and a reported
        // size of 0 by 0.
        spriteWidth_ = spriteHeight_ = 0;
        if (width <= 0 || height <= 0) return;
        sprite_ = xcb_generate_id(c);
        xcb_create_pixmap(c, PelDepth, sprite_, window_, extent(width), extent(height));
        spriteWidth_ = width;
        spriteHeight_ = height;
    }
    put(Surface::Sprite, 0, 0, width, height, pels, stride);
}

void X11Paint::flush() {
    xcb_connection_t* c = xcb(connection_);
    if (roundPending_ && !roundAsked_) {
        // The focus itself is of no interest: the server answers in order, so this reply proves
        // the earlier shared puts were read. It must be queued after those puts and before
        // xcb_flush. Only the sequence number is kept, from which putShared rebuilds the cookie.
        roundCookie_ = xcb_get_input_focus(c).sequence;
        roundAsked_ = true;
    }
    roundPending_ = false;
    xcb_flush(c);
}

}  // namespace quillo
