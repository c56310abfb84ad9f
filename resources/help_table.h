// The help table: for every dialog window id its help subtable and the page
// that help inside that dialog shows. The subtables hold no control entries,
// so every control of a dialog leads to the dialog's page.
#pragma once

#include <span>

namespace quillo {

// Pages of "Quillo!.hlp".
inline constexpr int HelpPageGettingStartedDe = 20000;  // also the main window's page
inline constexpr int HelpPageGettingStartedEn = 20001;
inline constexpr int HelpPageEventList = 20010;
inline constexpr int HelpPageAbout = 20030;
inline constexpr int HelpPageEventEdit = 20040;
inline constexpr int HelpPageEventAlert = 20060;
inline constexpr int HelpPageOldEvent = 20070;
inline constexpr int HelpPageSearch = 20080;
inline constexpr int HelpPageCalendar = 20090;
inline constexpr int HelpPageDayOverview = 20100;
inline constexpr int HelpPageSetup = 20110;
inline constexpr int HelpPagePrint = 20120;
inline constexpr int HelpPagePassword = 20130;
inline constexpr int HelpPageComingEvents = 20140;

struct HelpTableEntry {
    int windowId;  // dialog template number
    int subtable;
    int page;
};

// The table, in the order of its resource.
std::span<const HelpTableEntry> helpTable();

// The page of the dialog with `windowId`, 0 when the window has none (the
// saver window 1400, for one).
int helpPageForWindow(int windowId);

// The getting-started page for `language` (0 German, 1 English).
constexpr int gettingStartedPage(int language) {
    return language == 1 ? HelpPageGettingStartedEn : HelpPageGettingStartedDe;
}

}  // namespace quillo
