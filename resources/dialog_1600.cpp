// The events of today and tomorrow that have not been shown yet.
#include "resources/templates.h"

namespace quillo {

namespace {
constexpr ControlTemplate Controls[] = {
    {IdComingList, ControlKind::ListBox, 4, 20, 185, 84, nullptr, nullptr},
    {DidOk, ControlKind::PushButton, 77, 2, 40, 14, "Ok", "Ok"},
};
}  // namespace

const DialogTemplate ComingEventsTemplate{
    1600, 0, 0, 194, 107, "Quillo! - Kommende Termine", "Quillo! - Coming dates", TitleBar | SystemMenu, Controls,
};

}  // namespace quillo
