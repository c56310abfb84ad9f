/*
 * Turns one round of changes into an ordered list of drawing steps by rectangle arithmetic alone.
 * planPresentation keeps nothing between calls, so its caller must pass in where the sprite last
 * stood. With a backdrop, the steps that update it come first, then the copies to the screen,
 * which rectMinus cuts around the sprite.
 */
#include "saver/presentation.h"

#include <algorithm>

namespace quillo {

namespace {

bool empty(const PelRect& r) { return r.cx <= 0 || r.cy <= 0; }

bool meet(const PelRect& a, const PelRect& b) {
    // Strict comparisons: rectangles that only share an edge do not meet, such as x = 0, cx = 10
    // beside x = 10.
    return !empty(a) && !empty(b) && a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

}  // namespace

std::vector<PelRect> rectMinus(const PelRect& from, const PelRect& cut) {
    if (empty(from)) return {};
    if (!meet(from, cut)) return {from};
    std::vector<PelRect> parts;
    const int right = from.x + from.cx, top = from.y + from.cy;
    const int cutRight = cut.x + cut.cx, cutTop = cut.y + cut.cy;
    // Below and above the cut across the whole width, then left and right of
    // it within its rows.
    if (cut.y > from.y) parts.push_back({from.x, from.y, from.cx, cut.y - from.y});
    if (cutTop < top) parts.push_back({from.x, cutTop, from.cx, top - cutTop});
    // The side parts keep to the rows both share, so no parts overlap: {0, 0, 10, 10} minus {4, 4,
    // 2, 2} leaves strips of 4 rows below and above, then {0, 4, 4, 2} and {6, 4, 4, 2}.
    const int low = std::max(from.y, cut.y), high = std::min(top, cutTop);
    if (cut.x > from.x) parts.push_back({from.x, low, cut.x - from.x, high - low});
    if (cutRight < right) parts.push_back({cutRight, low, right - cutRight, high - low});
    return parts;
}

std::vector<PresentStep> planPresentation(const PresentInput& in) {
    std::vector<PresentStep> steps;
    const CanvasChanges& c = in.changes;
    const auto draw = [&](const PelRect& r) {
        if (empty(r)) return;
        if (c.uniform)
            steps.push_back({PresentKind::Fill, r, c.uniformRgb});
        else
            steps.push_back({PresentKind::Pels, r, 0});
    };
    if (!in.backdrop) {
        for (const PelRect& r : c.changed) draw(r);
        for (const PelRect& r : c.marked) draw(r);
        for (const PelRect& r : in.exposed) draw(r);
        return steps;
    }
    for (const PelRect& r : c.changed) draw(r);
    const bool moved = in.spriteWas != in.spriteIs;
    std::vector<PelRect> show = c.changed;
    show.insert(show.end(), in.exposed.begin(), in.exposed.end());
    // A sprite 10 wide moving from x = 0 to x = 2 uncovers just columns 0 and 1.
    if (moved) show.push_back(in.spriteWas);
    for (const PelRect& r : show)
        for (const PelRect& part : rectMinus(r, in.spriteIs)) steps.push_back({PresentKind::Backdrop, part, 0});
    // The copies above leave out the sprite's place, so an expose there needs the sprite drawn
    // again even if it stands still.
    const bool exposed = std::any_of(in.exposed.begin(), in.exposed.end(),
                                     [&](const PelRect& r) { return meet(r, in.spriteIs); });
    if (!empty(in.spriteIs) && (moved || in.spriteChanged || exposed))
        steps.push_back({PresentKind::Sprite, in.spriteIs, 0});
    return steps;
}

std::int64_t pelsSent(const std::vector<PresentStep>& steps) {
    std::int64_t pels = 0;
    for (const PresentStep& s : steps)
        if (s.kind == PresentKind::Pels) pels += std::int64_t{s.rect.cx} * s.rect.cy;
    return pels;
}

}  // namespace quillo
