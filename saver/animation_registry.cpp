#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "saver/animation.h"
#include "saver/saver_state.h"

namespace quillo {

namespace {

// Filled by the animation files' initialisers, in whatever order they run:
// the list is made on first use. The entries never move once made, so the
// pointers handed out stay valid.
std::vector<std::unique_ptr<const AnimationEntry>>& registry() {
    static std::vector<std::unique_ptr<const AnimationEntry>> entries;
    return entries;
}

}  // namespace

bool registerAnimation(AnimationEntry entry) {
    if (entry.number < 1 || entry.number > SaverCount || findAnimation(entry.number) != nullptr) return false;
    registry().push_back(std::make_unique<const AnimationEntry>(std::move(entry)));
    return true;
}

const AnimationEntry* findAnimation(int number) {
    for (const auto& entry : registry())
        if (entry->number == number) return entry.get();
    return nullptr;
}

std::vector<const AnimationEntry*> registeredAnimations() {
    std::vector<const AnimationEntry*> entries;
    for (const auto& entry : registry()) entries.push_back(entry.get());
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->number < b->number; });
    return entries;
}

std::vector<const AnimationEntry*> saverColumn(std::span<const AnimationEntry* const> entries) {
    std::vector<const AnimationEntry*> column;
    for (const AnimationEntry* entry : entries)
        if (entry->settings.empty()) column.push_back(entry);
    std::stable_sort(column.begin(), column.end(), [](auto* a, auto* b) {
        return std::string_view(a->label) < std::string_view(b->label);
    });
    return column;
}

void clampSettings(Settings& settings, std::span<const SettingRange> ranges) {
    for (const SettingRange& range : ranges) {
        std::visit(
            [&](auto field) {
                auto& value = settings.*field;
                using Value = std::remove_reference_t<decltype(value)>;
                // A range reaching beyond the field's type is cut to it.
                const std::int64_t most = std::numeric_limits<Value>::max();
                const std::int64_t low = std::clamp<std::int64_t>(range.low, 0, most);
                const std::int64_t high = std::clamp<std::int64_t>(range.high, low, most);
                value = static_cast<Value>(std::clamp<std::int64_t>(value, low, high));
            },
            range.field);
    }
}

}  // namespace quillo
