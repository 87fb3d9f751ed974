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
#include <string_view>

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

}  // namespace vx
