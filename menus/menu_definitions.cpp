/*
 * Holds the menu tree as constant tables: one item list per menu, and kDefinitions, which joins
 * each list to its corners, hot letters, columns and offsets. Menus are linked by name only,
 * through actions such as "PullDown MAIN00001", so renaming a menu means changing the action that
 * opens it. The layout texts are worked out by hand from the item texts, so a change to an item's
 * wording, width or place must be carried over to its row in kDefinitions.
 */
#include "menus/menu_definitions.h"

#include <array>

namespace zantp::menus {

namespace {

// The column offsets in "0114253347" follow from these widths with one blank column between items:
// " Data entry " starts at offset 1 and is 12 wide, so " Navigate " starts at 1 + 12 + 1 = 14.
constexpr MenuItemDefinition kMain[] = {
    {" Data entry ", "PullDown MAIN00001", "Add and modify data in the database."},
    {" Navigate ", "PullDown MAIN00002", "Move to other records in the database."},
    {" Query ", "PullDown MAIN00003", "Find records based on criteria that you enter."},
    {" Maintenance ", "PullDown MAIN00004", "Database maintenance functions."},
    {" Exit ", "PullDown MAIN00005", "Exit from this application."},
};

// Each text fills the box between its borders: corners 02,02,07,35 leave 35 - 2 - 1 = 32 columns
// and 7 - 2 - 1 = 4 rows.
constexpr MenuItemDefinition kDataEntry[] = {
    {" Add new records         Alt-A  ", "Add", "Append record to the database."},
    {" Copy to new record      Alt-Y  ", "Copy",
     "Add a new record, starting with the current record as a default."},
    {" Edit current record     Alt-E  ", "Edit", "Edit the current record."},
    {" Delete current record   Alt-D  ", "Delete", "Delete the current record."},
};

// Hot offsets count from 0 and include the leading blank, so the "k" of " Skip" is at 2 and the
// "i" of "index" at 8.
constexpr MenuItemDefinition kNavigate[] = {
    {" Next record                  Alt-N ", "Next",
     "Move to the next record according to the current index."},
    {" Previous record              Alt-P ", "Prev",
     "Move to the previous record according to the current index."},
    {" Top record                   Alt-T ", "Top",
     "Move to the first record according to the current index."},
    {" Bottom record                Alt-B ", "Bottom",
     "Move to the last record according to the current index."},
    {" Skip n records               Alt-K ", "Skip",
     "Skip back or forward in the dbf according to the current index."},
    {" Change index order           Alt-I ", "SetIndex", "Select the currently active index."},
};

// The first action is a menu reference that leads to SEARCH; the other three name no menu.
constexpr MenuItemDefinition kQuery[] = {
    {" Search criteria entry screen      F10  ", "SubMenu SEARCH",
     "Search for matching record based on values entered in search screen."},
    {" Fast find using index values    Alt-F  ", "FastFind",
     "Enter an index value and find first record that matches."},
    {" Number of records in database      F9  ", "Totals",
     "Show the total number of records in this database."},
    {" Report showing database records    F8  ", "Report",
     "Listing of all records in the database."},
};

constexpr MenuItemDefinition kMaintenance[] = {
    {" Reindex all databases   ", "Reindex",
     "Reindex all of the databases used in this application."},
    {" Pack all databases      ", "Pack",
     "Permanently remove all deleted records from the databases."},
};

// Two items begin with D. hotlettermatch stops at the first hot letter that fits, so the letters
// must differ within a menu: the shell answers to the O at offset 2, the directory to D.
constexpr MenuItemDefinition kExit[] = {
    {" Exit to DOS    Alt-X ", "Quit", "Exit this application."},
    {" DOS shell      Alt-O ", "DosShell", "Suspend application and go to DOS."},
    {" Disk dir             ", "Run DIR", "Display disk directory."},
};

// Three of the texts begin with "Search", so most hot letters lie further in: T is the first
// letter of "top", at offset 20.
constexpr MenuItemDefinition kSearch[] = {
    {" Enter search criteria               Ctrl-S ", "SearchScr",
     "Enter new search criteria into screen."},
    {" Search starting at top of database  Ctrl-T ", "TopSrch",
     "Search for match starting at the top of the database."},
    {" Search for next match               Ctrl-N ", "NextSrch",
     "Search for next matching record."},
    {" Search for previous match           Ctrl-P ", "PrevSrch",
     "Search for previous matching record."},
};

//   name         hot letters corners        type       box shadow columns        hot offsets
constexpr std::array<MenuDefinition, 7> kDefinitions = {{
    {"MAIN",      "DNQME",  "01,01,01,80", kBar,      6, "N",  "0114253347",   "0101010101", kMain},
    {"MAIN00001", "AYED",   "02,02,07,35", kPullDown, 1, "BR", "01010101",     "01040101", kDataEntry},
    {"MAIN00002", "NPTBKI", "02,15,09,52", kPullDown, 1, "BR", "010101010101", "010101010208", kNavigate},
    {"MAIN00003", "SFNR",   "02,26,07,67", kPullDown, 1, "BR", "01010101",     "01010101", kQuery},
    {"MAIN00004", "RP",     "02,34,05,60", kPullDown, 1, "BR", "0101",         "0101", kMaintenance},
    {"MAIN00005", "EOD",    "02,48,06,71", kPullDown, 1, "BR", "010101",       "010201", kExit},
    {"SEARCH",    "STNP",   "04,28,09,73", kVertical, 1, "BR", "01010101",     "07201212", kSearch},
}};

}  // namespace

// The table has static storage, so the span and the views taken from it stay valid while the
// program runs.
std::span<const MenuDefinition> MenuDefinitions() { return kDefinitions; }

}  // namespace zantp::menus
