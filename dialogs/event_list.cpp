/*
 * Shows all events, one line each, and starts editing, sorting, searching and deleting from there.
 * The row of a line is the index of its record, so a selection goes straight into CurrentIndex,
 * where the editor and deleteEvent find it. That holds only while list and store agree, which is
 * why each action that can change events ends with a refill. loadEvents brings EventTable up to
 * date beside it.
 */
#include "dialogs/event_list.h"

#include "core/event_lines.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/settings.h"
#include "dialogs/calendar_dialog.h"
#include "dialogs/event_editor.h"
#include "dialogs/none_chosen.h"
#include "dialogs/search_dialog.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "resources/templates_events.h"

namespace quillo {

EventListDialog::EventListDialog(QWidget* owner) : Dialog(EventListTemplate, owner) {}

void EventListDialog::initDialog() {
    // Purge only what an alert marked: the index of a line stays its record's.
    if (PurgePending == 1) deleteEvent(ownerOf(parentWidget()));
    fillEventList();
    if (readSettings() == 1) restoreWindowPos(this, AppSettings.listWindowPos);
    if (AppSettings.language == 1) relabel(1);
}

// The lines are shown in the order they are read; sorting or leaving some out here would separate
// rows from record indexes. Before the dialog is visible, messages belong to its parent.
void EventListDialog::fillEventList(bool keepView) {
    const std::vector<std::string> lines = readEventListLines(ownerOf(isVisible() ? this : parentWidget()),
                                                              AppSettings.language);
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) shown.append(QString::fromStdString(line));
    listSetLines(IdListLines, shown, keepView);
}

void EventListDialog::purgeIfPending() {
    // An alert can mark a record while the editor is open. Purging it shifts the records behind
    // it, so callers do this before they refill the list.
    if (PurgePending == 1) deleteEvent(ownerOf(this));
}

void EventListDialog::command(int id) {
    assertMainThread();
    switch (id) {
    case DidOk:
        storeWindowPos(this, AppSettings.listWindowPos);
        writeSettings(ownerOf(this));
        loadEvents(ownerOf(this));
        dismiss(1);
        break;
    case IdListCalendar:
        runCalendar(this);
        fillEventList();
        break;
    case IdListSortByText:
        // Sorting gives records new indexes. Without the refill a selected row would stand for
        // another event.
        sortEventsByText(ownerOf(this));
        loadEvents(ownerOf(this));
        fillEventList();
        break;
    case IdListSortByDate:
        sortEventsByDate(ownerOf(this));
        loadEvents(ownerOf(this));
        fillEventList();
        break;
    case IdListNew:
        runEventEditor(EditMode::New, this);
        purgeIfPending();
        loadEvents(ownerOf(this));
        fillEventList();
        break;
    case IdListEdit:
        // The row is the record's index; a negative value means that no line is selected.
        CurrentIndex = listSelection(IdListLines);
        if (CurrentIndex < 0) {
            reportNoneChosen(ownerOf(this));
            break;
        }
        runEventEditor(EditMode::Edit, this);
        purgeIfPending();
        fillEventList();
        loadEvents(ownerOf(this));
        break;
    case IdListDelete:
        CurrentIndex = listSelection(IdListLines);
        if (CurrentIndex < 0) {
            reportNoneChosen(ownerOf(this));
            break;
        }
        // Takes no index and deletes the event at CurrentIndex, so the selection has to be stored
        // there first.
        deleteEvent(ownerOf(this));
        fillEventList();
        loadEvents(ownerOf(this));
        break;
    case IdListSearch: {
        SearchDialog search(this);
        // A search that ends with anything but 1 leaves selection and scroll position alone.
        if (search.run() != 1) break;
        // Without a match CurrentIndex is what it was, and that line is shown.
        listSelect(IdListLines, CurrentIndex);
        listSetTopLine(IdListLines, CurrentIndex);
        break;
    }
    default: break;  // Escape and everything else are ignored
    }
}

void EventListDialog::control(int id, Notify notification) {
    if (id != IdListLines || notification != Notify::Enter) return;
    CurrentIndex = listSelection(IdListLines);
    // Enter without a selection is passed over silently, while the Edit button reports it.
    if (CurrentIndex < 0) return;
    runEventEditor(EditMode::Edit, this);
    fillEventList();
    loadEvents(ownerOf(this));
}

void runEventList(QWidget* owner) {
    assertMainThread();
    EventListDialog list(owner);
    list.run();
}

}  // namespace quillo
