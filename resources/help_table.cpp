/*
 * Maps a dialog's window id to its help page through one constant table. The whole table can be
 * had as a span, for building the help resource's structure, or a single page can be looked up by
 * id; both read the same rows and change nothing.
 */
#include "resources/help_table.h"

namespace quillo {

namespace {

// Rows keep the resource's order, not that of the ids, so a binary search would not work here.
constexpr HelpTableEntry Table[] = {
    {300, 10000, HelpPageGettingStartedDe},  // MainWindow
    {500, 10001, HelpPageEventList},         // EventListDialog
    {200, 10002, HelpPageAbout},             // AboutDialog
    {600, 10003, HelpPageEventEdit},         // EventEditDialog
    {700, 10004, HelpPageEventAlert},        // EventAlertDialog
    {800, 10005, HelpPageOldEvent},          // OldEventDialog
    {900, 10006, HelpPageSearch},            // SearchDialog
    {1000, 10007, HelpPageCalendar},         // CalendarDialog
    {1100, 10008, HelpPageDayOverview},      // DayOverviewDialog
    {1200, 10009, HelpPageSetup},            // SetupDialog
    {1300, 10010, HelpPagePrint},            // PrintDialog
    {1500, 10011, HelpPagePassword},         // PasswordDialog
    {1600, 10012, HelpPageComingEvents},     // ComingEventsDialog
};

}  // namespace

// The span stays valid throughout the program, as Table has static storage.
std::span<const HelpTableEntry> helpTable() { return Table; }

int helpPageForWindow(int windowId) {
    // The first match wins: 700 stops at the fifth row and gives 20060.
    for (const HelpTableEntry& e : Table)
        if (e.windowId == windowId) return e.page;
    return 0;
}

}  // namespace quillo
