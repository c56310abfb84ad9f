// Drawing 0xRRGGBB pictures on a native X window through Qt's own xcb
// connection, letting the server do what it can without pels travelling:
// fills of one colour, copies between pictures kept in the server, and pels
// through shared memory where the server shares it (over the connection
// otherwise). Coordinates are the window's: the origin at the top left.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quillo {

class X11Paint {
public:
    // What the server keeps: the window itself, the backdrop (a picture of
    // the window's size, made on first use) and the sprite (setSprite).
    enum class Surface { Window, Backdrop, Sprite };

    // What was sent, for the tests and the bench.
    struct Counts {
        std::uint64_t pelsSent = 0;  // pels put as images, by either way
        std::uint64_t fills = 0;
        std::uint64_t copies = 0;
    };

    // For the window `window` of `width` by `height` pels; null where it
    // cannot be drawn so: no xcb connection, or the window's pels are not
    // 0xRRGGBB in 32 bits in this machine's byte order (another depth,
    // visual or byte order), so the caller draws through Qt instead.
    // Without `sharedMemory` every pel goes over the connection.
    static std::unique_ptr<X11Paint> forWindow(std::uint32_t window, int width, int height, bool sharedMemory = true);
    ~X11Paint();
    X11Paint(const X11Paint&) = delete;
    X11Paint& operator=(const X11Paint&) = delete;

    void fill(Surface to, int x, int y, int cx, int cy, std::uint32_t rgb);
    // `cx` by `cy` pels, rows from the top, row j at pels + j * stride.
    // They are taken at once: the caller may change them after the call.
    void put(Surface to, int x, int y, int cx, int cy, const std::uint32_t* pels, int stride);
    void copy(Surface from, int fromX, int fromY, int cx, int cy, Surface to, int toX, int toY);
    // The sprite's picture, `width` by `height`, rows from the top.
    void setSprite(const std::uint32_t* pels, int width, int height, int stride);
    int spriteWidth() const { return spriteWidth_; }
    int spriteHeight() const { return spriteHeight_; }
    // Sends what was drawn. Pels put after it may wait for the server to
    // have taken those before (their shared memory is reused).
    void flush();

    const Counts& counts() const { return counts_; }
    bool sharesMemory() const { return shmSeg_ != 0; }

private:
    X11Paint() = default;
    std::uint32_t drawable(Surface s);
    bool putShared(std::uint32_t to, int x, int y, int cx, int cy, const std::uint32_t* pels, int stride);
    void putDirect(std::uint32_t to, int x, int y, int cx, int cy, const std::uint32_t* pels, int stride);

    void* connection_ = nullptr;  // xcb_connection_t, Qt's
    std::uint32_t window_ = 0;
    std::uint32_t gc_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t backdrop_ = 0;
    std::uint32_t sprite_ = 0;
    int spriteWidth_ = 0;
    int spriteHeight_ = 0;
    std::uint32_t lastColour_ = 0xFFFFFFFFu;
    // The shared memory the pels go through: a piece of it for each put,
    // used again once the server has taken a flushed round.
    std::uint32_t shmSeg_ = 0;
    std::uint8_t* shmBase_ = nullptr;
    std::size_t shmSize_ = 0;
    std::size_t shmUsed_ = 0;
    bool roundPending_ = false;     // pels went through it since the last flush
    unsigned int roundCookie_ = 0;  // a request sent after the last flushed round
    bool roundAsked_ = false;
    std::uint32_t maxPutBytes_ = 0;  // the largest image one request carries
    std::vector<std::uint32_t> scratch_;
    Counts counts_;
};

}  // namespace quillo
