/*
 * Rasterises each printable ASCII character of a font once into arrays of 0 and 1, then builds the
 * mask of a line by copying those arrays side by side. All the Qt font and painting work happens
 * inside makeTextMasker. The function it returns only reads the finished glyphs, which it co-owns
 * through a shared pointer, so they live as long as any copy of it.
 */
#include "saver/text_mask.h"

#include <algorithm>
#include <array>
#include <memory>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace quillo {

namespace {

constexpr int FirstChar = 32;
constexpr int LastChar = 126;

struct Glyphs {
    int height = 0;
    int ascent = 0;
    std::array<int, LastChar - FirstChar + 1> advance{};
    // Each glyph's pels, advance by height, rows from the top.
    std::array<std::vector<std::uint8_t>, LastChar - FirstChar + 1> on;
};

}  // namespace

std::function<TextMask(const std::string&)> makeTextMasker(const QFont& font) {
    auto glyphs = std::make_shared<Glyphs>();
    QFont plain = font;
    // Set pels in one colour, as the canvas draws: no shades at the edges.
    plain.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(plain);
    glyphs->height = std::max(metrics.height(), 1);
    glyphs->ascent = metrics.ascent();
    for (int c = FirstChar; c <= LastChar; ++c) {
        const QString text(QChar(static_cast<char16_t>(c)));
        const int advance = std::max(metrics.horizontalAdvance(text), 0);
        auto& on = glyphs->on[static_cast<std::size_t>(c - FirstChar)];
        glyphs->advance[static_cast<std::size_t>(c - FirstChar)] = advance;
        on.assign(static_cast<std::size_t>(advance) * static_cast<std::size_t>(glyphs->height), 0);
        // A zero-width QImage is null and cannot be painted on; the glyph keeps its empty pel
        // array.
        if (advance == 0) continue;
        QImage image(advance, glyphs->height, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            p.setFont(plain);
            p.setPen(Qt::white);
            // drawText takes the baseline, so the ascent puts the glyph's top at row 0. Pels
            // reaching outside the advance are cut off.
            p.drawText(0, glyphs->ascent, text);
        }
        for (int y = 0; y < glyphs->height; ++y)
            for (int x = 0; x < advance; ++x)
                if (qGray(image.pixel(x, y)) >= 128)
                    on[static_cast<std::size_t>(y) * static_cast<std::size_t>(advance) + static_cast<std::size_t>(x)] = 1;
    }
    return [glyphs](const std::string& line) {
        TextMask mask;
        mask.height = glyphs->height;
        mask.ascent = glyphs->ascent;
        // Sums the width first, since it is the row stride of the mask. Both passes must skip the
        // same characters; an empty line gives width 0 but keeps the font's height.
        for (char ch : line) {
            const int c = static_cast<unsigned char>(ch);
            if (c >= FirstChar && c <= LastChar) mask.width += glyphs->advance[static_cast<std::size_t>(c - FirstChar)];
        }
        mask.on.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 0);
        int left = 0;
        for (char ch : line) {
            const int c = static_cast<unsigned char>(ch);
            if (c < FirstChar || c > LastChar) continue;
            const std::size_t index = static_cast<std::size_t>(c - FirstChar);
            const int advance = glyphs->advance[index];
            // With advances 7 and 6, row 2 of the second glyph starts at 2 * 6 = 12 in the glyph
            // and goes to 2 * 13 + 7 = 33 in the mask.
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < advance; ++x)
                    mask.on[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.width) +
                            static_cast<std::size_t>(left + x)] =
                        glyphs->on[index][static_cast<std::size_t>(y) * static_cast<std::size_t>(advance) +
                                          static_cast<std::size_t>(x)];
            left += advance;
        }
        return mask;
    };
}

}  // namespace quillo
