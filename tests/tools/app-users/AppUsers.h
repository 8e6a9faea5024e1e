#pragma once
// One user of the sample application (examples/people) in a program of its own, driven by
// clicks on the forms' own buttons, as several users of one shared database file work:
//  - a writer adds new persons ("New person", a name and a city, "Save") and edits existing
//    ones ("Open", another phone, "Save"), one after the other;
//  - a reader searches by name, picks cities in the search combo, runs the members' SQL
//    button and the report's query.
// What each did is counted; a writer also keeps the time of every Save click. The tests and
// the multi-user benchmark start these users as separate processes on one sqlite.db.
#include <string>
#include <vector>

struct TAppUserCounts {
  long Saves = 0;            // Save clicks
  long RefusedSaves = 0;     // Save clicks after which the form was still open
  long NewRefused = 0;       // "New person" clicks whose form did not open
  long OpenRefused = 0;      // "Open" clicks whose form did not open
  long Conflicts = 0;        // saves that asked about another user's change (answered Overwrite)
  long Renumbered = 0;       // new persons stored with another card number than their form showed
  long Reads = 0;            // searches, combo picks, SQL button clicks, report queries
  long FailedReads = 0;      // of which failed (an error told)
  std::vector<double> SaveMs;              // the time of each Save click
  std::vector<std::string> RefusedNames;   // new persons whose every Save was refused
  std::vector<std::string> Messages;       // the texts of the errors told
};

// Starts the application of Folder in this process and works as a writer (Writer true, its
// new persons named "<Name>-<n>") or a reader for Seconds; answers what it did.
TAppUserCounts RunAppUser(const std::string& Folder, bool Writer, const std::string& Name, double Seconds);

// The counts as "key=value" lines (RefusedNames and Messages one per line, SaveMs left out
// unless WithTimes) and back.
std::string CountsText(const TAppUserCounts& Counts, bool WithTimes);
TAppUserCounts ParseCounts(const std::string& Text);

// One change through the forms of the sample, as another user makes it in a program of its
// own (the application of Folder started in this process):
//   edit <person> <edit>=<text>...   "Open" on the person's row, the texts typed, Save
//   new <person> <city>              "New person", the name, the city (through its country), Save
//   country <name>                   "Countries", the name, Save
//   city <name> <country>            "Cities", "New city", the name, the country, Save, Close
// Answers the texts of the messages and errors shown (the default button answers each
// question), and a line of its own when the steps could not be taken.
std::vector<std::string> RunAppChange(const std::string& Folder, const std::vector<std::string>& Change);

// Adds one user's counts to Total (its times, names and messages appended).
void AddCounts(TAppUserCounts& Total, const TAppUserCounts& User);
