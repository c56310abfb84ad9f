// The answer of the event list and the day overview to Edit or Delete with no
// line chosen.
#pragma once

#include "core/message.h"

namespace quillo {

inline constexpr Text NoneChosen{"Kein Termin angewählt!", "No Date choosen!"};

// "Kein Termin angewählt!" under the error title, with a Cancel button.
inline void reportNoneChosen(Owner owner) {
    showMessage(owner, pick(ErrorTitle), pick(NoneChosen), MessageButton::Cancel);
}

}  // namespace quillo
