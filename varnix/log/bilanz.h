#pragma once
// Balance of freed space: per drive letter, how many bytes Varnix's actions have
// freed or occupied, in this run and in all earlier runs together, for the
// deleted items and for the backup copies. Removing bytes books a negative
// amount, writing bytes a positive one, so freed space is negative.
//
// Every file operation that deletes, copies, moves or makes a backup books here
// (deleteops.h). The totals of earlier runs live in the settings file, one
// section per drive:
//
//   [BilanzC]
//   Brutto=<earlier gross + session occupied>
//   Netto=<earlier net + session size>
//   BackupBrutto=<earlier backup gross + session backup occupied>
//   BackupNetto=<earlier backup net + session backup size>
//
// decimal integers (64-bit here; the file format sets no limit). A drive whose
// four totals are all 0 has no section.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct DriveBilanz {
  std::int64_t sessionSize = 0;            // change of file sizes in this run
  std::int64_t sessionOccupied = 0;        // change of occupied bytes in this run
  std::int64_t earlierNet = 0;             // "Netto" of earlier runs
  std::int64_t earlierGross = 0;           // "Brutto" of earlier runs
  std::int64_t sessionBackupSize = 0;      // backup file sizes, this run
  std::int64_t sessionBackupOccupied = 0;  // occupied bytes of backups, this run
  std::int64_t earlierBackupNet = 0;       // "BackupNetto"
  std::int64_t earlierBackupGross = 0;     // "BackupBrutto"
  bool operator==(const DriveBilanz&) const = default;
};

// Drives A..Z.
extern std::array<DriveBilanz, 26> g_bilanz;

// Index 0..25 of the drive named by the path's first character; -1 when the
// path does not begin with a letter A-Z (UNC paths, relative paths).
int BilanzDriveIndex(std::wstring_view path);

// Adds size and occupied to the session counters (isBackup false) or the session
// backup counters (true) of the path's drive. Paths without a drive letter are
// not booked.
void AddBilanz(std::wstring_view path, std::int64_t size, std::int64_t occupied, bool isBackup);

// Sums over all drives of the session occupied and session backup occupied
// counters.
struct BilanzSums {
  std::int64_t occupied = 0;
  std::int64_t backupOccupied = 0;
};
// difference false: takes a snapshot of the sums and returns it. difference
// true: returns snapshot minus current sums (positive = freed since the snapshot).
BilanzSums GetBilanz(bool difference);

// Start-up: every counter 0, then the four totals of each drive from the
// settings file (missing or unreadable values read as 0).
void LoadBilanz();
// Program end: writes each drive's four totals, or removes its section when all
// four are 0.
void SaveBilanz();
// Sets all eight counters of one drive (letter, any case) to 0, or of all drives
// when letter is 0. The settings file changes at SaveBilanz.
void ClearBilanz(wchar_t letter);

// ---- the window "Bilanz" -------------------------------------------------------------

// What the window asks about a drive (letter 'A'..'Z'). The program uses the
// system's answers; tests install drives of their own.
class DriveQuery {
 public:
  virtual ~DriveQuery() = default;
  virtual bool IsFixedDisk(wchar_t letter) const = 0;
  // False when the volume cannot be read; an empty label is no error.
  virtual bool VolumeLabel(wchar_t letter, std::wstring& label) const = 0;
  // Free bytes (free clusters x cluster size); false when unreadable.
  virtual bool FreeBytes(wchar_t letter, std::int64_t& bytes) const = 0;
};
const DriveQuery& SystemDriveQuery();
// The query the window uses; nullptr puts the system's back.
void SetBilanzDriveQuery(const DriveQuery* query);
const DriveQuery& BilanzDriveQuery();

// The list's columns, left to right.
inline constexpr const wchar_t* kBilanzColumns[] = {L"Laufwerk", L"Diese Sitzung", L"Gesamt",
                                                    L"Sicherungen", L"Noch frei"};
inline constexpr wchar_t kBilanzSumRow[] = L"Summen:";

// One row of the list: the text ("C:\ (Festplatte)", or "Summen:") and the four
// numbers, each right-aligned in 13 characters with thousands separators (the
// free space of "Summen:" in 14). A column that could not be read is empty.
struct BilanzRow {
  std::wstring text;
  std::wstring session;  // session occupied
  std::wstring total;    // session occupied + earlier gross
  std::wstring backups;  // session backup occupied + earlier backup gross
  std::wstring free;     // free bytes of the drive
};
// A row for every fixed disk A..Z (removable, network, CD and missing drives
// never appear, whatever their counters say), then "Summen:" over those rows.
std::vector<BilanzRow> BuildBilanzRows(const DriveQuery& drives);

// A drive row's text has ":" as its second character; "Summen:" has not.
bool IsBilanzDriveRow(std::wstring_view rowText);

// The detail message of one drive row (title "Bilanzdetails von Laufwerk " +
// row text). False, and nothing shown, for any other text.
bool ShowBilanzDetails(std::wstring_view rowText);
// Asks, then sets the counters of the row's drive (empty text: of every drive)
// to 0. True when they were reset. A text that names no drive ("Summen:")
// resets nothing and asks nothing.
bool ResetBilanz(std::wstring_view rowText);

}  // namespace vx
