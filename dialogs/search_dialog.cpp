#include "dialogs/search_dialog.h"

#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/settings.h"
#include "dialogs/event_editor.h"
#include "platform/message_box.h"
#include "resources/templates_events.h"

namespace quillo {

namespace {
// The pattern goes through a buffer of 78 bytes.
constexpr std::size_t PatternBuffer = 78;
}  // namespace

SearchDialog::SearchDialog(QWidget* owner) : Dialog(SearchTemplate, owner) {}

void SearchDialog::initDialog() {
    centre();
    if (AppSettings.language == 1) relabel(1);
    // Texts are compared byte by byte in the event file's code page.
    acceptOnlyStorableText(*this, IdSearchPattern);
}

void SearchDialog::command(int id) {
    switch (id) {
    case DidOk: {
        const std::string pattern = utf8ToCp850(itemText(IdSearchPattern).toStdString()).value_or(std::string());
        const std::size_t length = std::min(pattern.size(), PatternBuffer - 1);
        std::memcpy(SharedText, pattern.data(), length);
        SharedText[length] = '\0';
        findEvent(ownerOf(this));
        dismiss(1);
        break;
    }
    case DidCancel: dismiss(2); break;
    default: break;
    }
}

}  // namespace quillo
