/*
 * Lists the events of ChosenDate and passes the selected one on to the editor or to deletion. A
 * line of the list carries the index of its event: takeSelectedEvent reads it back into
 * CurrentIndex, which the editor then works on. fillDayLines builds the lines from EventTable, so
 * the table has to be loaded before it runs. Edit and Delete reload the table and close the
 * overview, and the calendar that opened it refills its grid afterwards.
 */
#include "dialogs/day_overview.h"

#include <cstdio>

#include "core/day_lines.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/settings.h"
#include "dialogs/event_editor.h"
#include "dialogs/none_chosen.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "resources/templates_calendar.h"

namespace quillo {

namespace {
constexpr std::size_t LineTextLimit = 110;
}  // namespace

DayOverviewDialog::DayOverviewDialog(QWidget* owner) : Dialog(DayOverviewTemplate, owner) {}

void DayOverviewDialog::initDialog() {
    if (AppSettings.language == 1) relabel(1);
    if (readSettings() == 1) restoreWindowPos(this, AppSettings.dayWindowPos);
    const int day = ChosenDate.day, month = ChosenDate.month, year = ChosenDate.year;
    setItemText(IdDayHeading, QString::fromStdString(dayOverviewHeading(day, month, year, AppSettings.language)));
    // The table must be loaded before the lines are built from it. The overview is not on the
    // screen yet, so messages belong to its parent.
    loadEvents(ownerOf(parentWidget()));
    fillDayLines(false);
}

void DayOverviewDialog::fillDayLines(bool keepView) {
    const int selected = listSelection(IdDayLines);
    // Read before the lines are replaced. The event is remembered by its index and not by its text
    // or row, so it is found again when an edit changed its line or moved it.
    const int selectedRecord =
        keepView && selected >= 0 ? indexOfDayLine(listItemText(IdDayLines, selected).toStdString().c_str()) : -1;
    QStringList lines;
    int reselect = -1;
    for (const std::string& line : dayOverviewLines(EventTable, ChosenDate.day, ChosenDate.month, ChosenDate.year)) {
        if (selectedRecord >= 0 && indexOfDayLine(line.c_str()) == selectedRecord) reselect = static_cast<int>(lines.size());
        lines.append(QString::fromStdString(line));
    }
    listSetLines(IdDayLines, lines, keepView);
    // When the event is no longer listed, reselect is still -1.
    if (keepView) listSelect(IdDayLines, reselect);
}

bool DayOverviewDialog::takeSelectedEvent() {
    const int selected = listSelection(IdDayLines);
    if (selected < 0) return false;
    const std::string line = listItemText(IdDayLines, selected).toStdString();
    // At most 110 bytes of the line are copied. The index is read from this shortened copy, so it
    // has to lie within that part of the line.
    std::snprintf(SharedText, SharedTextSize, "%.*s", static_cast<int>(LineTextLimit), line.c_str());
    CurrentIndex = indexOfDayLine(SharedText);
    return CurrentIndex >= 0;
}

void DayOverviewDialog::storePositionAndClose() {
    storeWindowPos(this, AppSettings.dayWindowPos);
    writeSettings(ownerOf(this));
    dismiss(1);
}

void DayOverviewDialog::command(int id) {
    assertMainThread();
    switch (id) {
    case DidOk: storePositionAndClose(); break;
    case IdDayNew:
        // Must be set before the editor opens: startNew then takes ChosenDate instead of today and
        // clears the flag.
        NewEventDatePreset = 1;
        runEventEditor(EditMode::New, this);
        if (PurgePending == 1) deleteEvent(ownerOf(this));
        dismiss(1);
        break;
    case IdDayEdit:
        if (!takeSelectedEvent()) {
            reportNoneChosen(ownerOf(this));
            break;
        }
        runEventEditor(EditMode::Edit, this);
        if (PurgePending == 1) deleteEvent(ownerOf(this));
        loadEvents(ownerOf(this));
        storePositionAndClose();
        break;
    case IdDayDelete:
        if (!takeSelectedEvent()) {
            reportNoneChosen(ownerOf(this));
            break;
        }
        // deleteEvent is given no index; the event is the one takeSelectedEvent has just put into
        // CurrentIndex.
        deleteEvent(ownerOf(this));
        loadEvents(ownerOf(this));
        storePositionAndClose();
        break;
    default: break;  // Escape and everything else are ignored
    }
}

void DayOverviewDialog::control(int id, Notify notification) {
    if (id != IdDayLines || notification != Notify::Enter) return;
    // Enter without a selected line does nothing, whereas the Edit button reports it.
    if (!takeSelectedEvent()) return;
    runEventEditor(EditMode::Edit, this);
    loadEvents(ownerOf(this));
    dismiss(1);
}

int runDayOverview(QWidget* owner) {
    assertMainThread();
    DayOverviewDialog overview(owner);
    overview.run();
    return 1;
}

}  // namespace quillo
