/*
 * Checks the balance bookkeeping from booking by drive letter through the snapshot difference, the
 * round trip of totals through the settings file, and the window's rows, detail message and reset.
 * g_bilanz is one global array, so the fixture clears every counter before and after each test.
 * FakeDrives stands in for the system's drive query, so rows depend only on the drives a test
 * lists. sb.ui records each message shown and gives the answers set with AnswerMessage.
 */
#include "varnix/log/bilanz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/profile.h"
#include "tests/support/sandbox.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/paths.h"

namespace vx {
namespace {

class Bilanz : public ::testing::Test {
 protected:
  void SetUp() override { ClearBilanz(0); }
  void TearDown() override { ClearBilanz(0); }
  test::Sandbox sb;
};

// Lower-case "c:" books on C: like "C:", and the backup booking lands in C:'s backup counters, not
// in its ordinary ones.
TEST_F(Bilanz, BookingGoesToTheDriveOfThePath) {
  AddBilanz(L"C:\\Programme\\a.txt", -10000, -12288, false);
  AddBilanz(L"c:\\Varnix\\BACKUP\\a.zip", 4000, 4096, true);
  AddBilanz(L"D:\\x", 5, 4096, false);
  AddBilanz(L"\\\\server\\share\\x", -1, -1, false);  // no drive letter: not booked
  // A digit before the colon is no drive letter, so BilanzDriveIndex gives -1 and nothing is
  // booked.
  AddBilanz(L"1:\\x", -1, -1, false);
  AddBilanz(L"", -1, -1, false);

  EXPECT_EQ(g_bilanz[2].sessionSize, -10000);
  EXPECT_EQ(g_bilanz[2].sessionOccupied, -12288);
  EXPECT_EQ(g_bilanz[2].sessionBackupSize, 4000);
  EXPECT_EQ(g_bilanz[2].sessionBackupOccupied, 4096);
  EXPECT_EQ(g_bilanz[3].sessionOccupied, 4096);
  // Summing over all 26 drives shows the unbookable calls left no trace anywhere: only C:'s -10000
  // and D:'s 5 remain in sessionSize.
  DriveBilanz total;
  for (const DriveBilanz& d : g_bilanz) {
    total.sessionSize += d.sessionSize;
    total.sessionOccupied += d.sessionOccupied;
  }
  EXPECT_EQ(total.sessionSize, -10000 + 5);
  EXPECT_EQ(total.sessionOccupied, -12288 + 4096);
}

// The difference is snapshot minus now: occupied goes from -4096 to -12288, so 8192 were freed;
// backups go from 0 to 4096, so the result is -4096.
TEST_F(Bilanz, SnapshotAndDifference) {
  AddBilanz(L"C:\\x", 0, -4096, false);
  BilanzSums s = GetBilanz(false);
  EXPECT_EQ(s.occupied, -4096);
  AddBilanz(L"C:\\y", -100, -8192, false);
  AddBilanz(L"E:\\BACKUP\\y.zip", 50, 4096, true);
  BilanzSums d = GetBilanz(true);
  EXPECT_EQ(d.occupied, 8192);         // freed since the snapshot
  EXPECT_EQ(d.backupOccupied, -4096);  // backups grew
}

// Leading digits are read leniently: "12abc" loads as 12, while "kaputt" has none and loads as 0.
TEST_F(Bilanz, TotalsSurviveTheProgramEndAndEmptyDrivesHaveNoSection) {
  const std::wstring& ini = g_sys.SettingsFile;
  WriteIniString(ini, L"BilanzC", L"Brutto", L"-8192");
  WriteIniString(ini, L"BilanzC", L"Netto", L"-5000");
  WriteIniString(ini, L"BilanzD", L"Brutto", L"12abc");  // lenient: 12
  WriteIniString(ini, L"BilanzD", L"Netto", L"kaputt");  // no number: 0
  WriteIniString(ini, L"BilanzE", L"Brutto", L"4096");   // reset below
  LoadBilanz();
  EXPECT_EQ(g_bilanz[2].earlierGross, -8192);
  EXPECT_EQ(g_bilanz[2].earlierNet, -5000);
  EXPECT_EQ(g_bilanz[3].earlierGross, 12);
  EXPECT_EQ(g_bilanz[3].earlierNet, 0);

  // A run that frees more than 2 GB on C: and backs up onto C:.
  const std::int64_t big = 3LL * 1024 * 1024 * 1024;
  // Three GiB is past the 32-bit range, so the saved Brutto, -8192 + (-big - 4096), comes out
  // right only in 64-bit arithmetic.
  AddBilanz(L"C:\\Spiele", -big, -big - 4096, false);
  AddBilanz(L"C:\\Varnix\\BACKUP\\Spiele.ZIP", 1000, 4096, true);
  // Lower-case 'e' clears E:; with its loaded Brutto of 4096 gone, all four totals are 0 and
  // SaveBilanz drops the section.
  ClearBilanz(L'e');
  SaveBilanz();

  EXPECT_EQ(ReadIniString(ini, L"BilanzC", L"Brutto", L""), std::to_wstring(-8192 - big - 4096));
  EXPECT_EQ(ReadIniString(ini, L"BilanzC", L"Netto", L""), std::to_wstring(-5000 - big));
  EXPECT_EQ(ReadIniString(ini, L"BilanzC", L"BackupBrutto", L""), L"4096");
  EXPECT_EQ(ReadIniString(ini, L"BilanzC", L"BackupNetto", L""), L"1000");
  // D:'s lenient value is written back in normal form, "12", not as the "12abc" the file held.
  EXPECT_EQ(ReadIniString(ini, L"BilanzD", L"Brutto", L""), L"12");
  for (const std::wstring& s : ReadIniSectionNames(ini)) EXPECT_NE(s, L"BilanzE");

  // Loading again acts as the next run: session counters start at 0 and the totals just saved
  // become the earlier ones.
  LoadBilanz();  // the next run
  EXPECT_EQ(g_bilanz[2].earlierGross, -8192 - big - 4096);
  EXPECT_EQ(g_bilanz[2].sessionOccupied, 0);
  EXPECT_EQ(g_bilanz[2].earlierBackupNet, 1000);
  EXPECT_EQ(g_bilanz[4], DriveBilanz{});
}

// ---- the window's rows, details and reset ---------------------------------------------

// Drives as a test wants them: letter -> type, label (nullptr: unreadable) and
// free bytes (-1: unreadable). Letters not listed do not exist.
struct FakeDrive {
  bool fixed = true;
  const wchar_t* label = L"";
  std::int64_t free = 0;
};
class FakeDrives : public DriveQuery {
 public:
  std::map<wchar_t, FakeDrive> drives;
  // VolumeLabel and FreeBytes use at(), which throws std::out_of_range for a letter not in the
  // map, so building rows that asked them about such a letter would fail the test.
  bool IsFixedDisk(wchar_t letter) const override {
    auto it = drives.find(letter);
    return it != drives.end() && it->second.fixed;
  }
  bool VolumeLabel(wchar_t letter, std::wstring& label) const override {
    const FakeDrive& d = drives.at(letter);
    if (!d.label) return false;
    label = d.label;
    return true;
  }
  bool FreeBytes(wchar_t letter, std::int64_t& bytes) const override {
    const FakeDrive& d = drives.at(letter);
    if (d.free < 0) return false;
    bytes = d.free;
    return true;
  }
};

// Puts a row's cells in column order, so one comparison checks a whole row and the failure message
// shows which row differs.
std::vector<std::wstring> Cells(const BilanzRow& r) {
  return {r.text, r.session, r.total, r.backups, r.free};
}

// A 10,000-byte file deleted on a drive with 4096-byte clusters takes three
// clusters off the drive: "Diese Sitzung" shows occupied bytes, not file bytes.
TEST_F(Bilanz, DeletedFileShowsItsOccupiedBytesInTheSessionColumn) {
  // No backup is made, and the label "-" makes DelFile remove and book the file directly, without
  // the program-file check or a log record.
  g_settings.DoBackUp = 0;
  const std::wstring file = sb.Path(L"zehntausend.dat");
  test::WriteFileBytes(file, std::string(10000, 'x'));
  // The cluster size comes from the real file system, so the expected occupied value rounds 10000
  // up to whole clusters: with 4096, (10000 + 4095) / 4096 = 3 clusters = 12288.
  const std::int64_t cluster = ClusterSize(file);
  ASSERT_GT(cluster, 0);
  ASSERT_TRUE(DelFile(file, L"-"));

  const wchar_t letter = file[0];
  const DriveBilanz& b = g_bilanz[BilanzDriveIndex(file)];
  EXPECT_EQ(b.sessionSize, -10000);
  EXPECT_EQ(b.sessionOccupied, -((10000 + cluster - 1) / cluster) * cluster);

  FakeDrives drives;
  // The label is shown with its first character kept and the rest in lower case: "SYSTEM" becomes
  // "System".
  drives.drives[letter] = {true, L"SYSTEM", 1000};
  const std::vector<BilanzRow> rows = BuildBilanzRows(drives);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, std::wstring(1, letter) + L":\\ (System)");
  // The exact text is pinned only for 4096-byte clusters; any other size is compared with
  // FormatNumber's 13-character form.
  if (cluster == 4096) {
    EXPECT_EQ(rows[0].session, L"      -12.288");
  }
  EXPECT_EQ(rows[0].session, FormatNumber(b.sessionOccupied, 13));
}

// C:'s columns, traced: Diese Sitzung is sessionOccupied -12288; Gesamt adds earlierGross, -12288
// - 8192 = -20480; Sicherungen is 4096 + 4096 = 8192. The sum row takes only C:, D:, F: and G::
// -12288 + 0 - 1 + 0 = -12289 and -20480 + 40960 - 1 + 0 = 20479.
TEST_F(Bilanz, RowsListFixedDisksOnlyAndSumThem) {
  const std::int64_t five = 5000000000LL;  // beyond 32 bits
  // Counters on drives that are not fixed disks (A: and E: here) show in no row and count in no
  // sum.
  g_bilanz[0].sessionOccupied = -4096;     // A: removable
  g_bilanz[2] = {-10000, -12288, -5000, -8192, 2000, 4096, 100, 4096};
  g_bilanz[3].earlierGross = 40960;
  g_bilanz[4].sessionOccupied = -999999;  // E: network
  g_bilanz[5].sessionOccupied = -1;

  FakeDrives drives;
  drives.drives[L'A'] = {false, L"DISKETTE", 1000};
  drives.drives[L'C'] = {true, L"FESTPLATTE", five};
  // Unreadable free space leaves the cell empty and adds nothing to the sum; an empty label gives
  // no parentheses.
  drives.drives[L'D'] = {true, L"", -1};         // free space unreadable
  drives.drives[L'E'] = {false, L"NETZ", 1000};
  // An unreadable volume drops only the label; the counters and free space are still shown.
  drives.drives[L'F'] = {true, nullptr, 4096};   // volume unreadable
  drives.drives[L'G'] = {true, L"daten ÄRCHIV", 8192};

  // Free space sum: 5,000,000,000 + 4,096 + 8,192 = 5,000,012,288, which needs the 14 characters
  // the sum row's free column gets.
  const std::vector<BilanzRow> rows = BuildBilanzRows(drives);
  const std::vector<std::vector<std::wstring>> want = {
      {L"C:\\ (Festplatte)", L"      -12.288", L"      -20.480", L"        8.192", L"5.000.000.000"},
      {L"D:\\", L"            0", L"       40.960", L"            0", L""},
      {L"F:\\", L"           -1", L"           -1", L"            0", L"        4.096"},
      {L"G:\\ (daten ärchiv)", L"            0", L"            0", L"            0",
       L"        8.192"},
      {L"Summen:", L"      -12.289", L"       20.479", L"        8.192", L" 5.000.012.288"},
  };
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Cells(rows[i]), want[i]) << "row " << i;

  // Nothing fixed: the sum row alone, all zero.
  const std::vector<BilanzRow> none = BuildBilanzRows(FakeDrives{});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].free, L"             0");
}

// The fields in declaration order: session size and occupied, earlier Netto then Brutto, then the
// same four for backups. The message puts Netto under Dateigrößen and Brutto under Belegung, with
// thousands separators but no padding.
TEST_F(Bilanz, DetailsOfADriveRow) {
  g_bilanz[2] = {-10000, -12288, -5000, -8192, 2000, 4096, 1234567, 1236992};
  EXPECT_TRUE(ShowBilanzDetails(L"C:\\ (Festplatte)"));
  ASSERT_EQ(sb.ui.shown.size(), 1u);
  const test::Shown& m = sb.ui.shown[0];
  EXPECT_EQ(m.title, L"Bilanzdetails von Laufwerk C:\\ (Festplatte)");
  EXPECT_EQ(m.icon, MsgIcon::Information);
  EXPECT_EQ(m.text,
            L"Diese Sitzung:\r\n"
            L"- Dateigrößen:\t-10.000\r\n"
            L"- Belegung:\t-12.288\r\n"
            L"Bisherige Ergebnisse:\r\n"
            L"- Dateigrößen:\t-5.000\r\n"
            L"- Belegung:\t-8.192\r\n"
            L"\r\n"
            L"Sicherungskopien in dieser Sitzung:\r\n"
            L"- Dateigrößen:\t2.000\r\n"
            L"- Belegung:\t4.096\r\n"
            L"Sicherungskopien bisher:\r\n"
            L"- Dateigrößen:\t1.234.567\r\n"
            L"- Belegung:\t1.236.992");

  // "Summen:" names no drive: it would otherwise read as drive S.
  g_bilanz[18].sessionOccupied = -4096;
  // In "Summen:" the second character is 'u', so it is no drive row; neither it nor the empty text
  // shows anything, leaving one message.
  EXPECT_FALSE(ShowBilanzDetails(L"Summen:"));
  EXPECT_FALSE(ShowBilanzDetails(L""));
  EXPECT_EQ(sb.ui.shown.size(), 1u);
}

// Three questions are asked: C: answered No, "c:\" answered Yes, and the empty text; "Summen:"
// asks none, which the count of 3 confirms.
TEST_F(Bilanz, ResetAsksAndClearsOneDriveOrAll) {
  auto fill = [] {
    g_bilanz[2].sessionOccupied = -4096;
    g_bilanz[2].earlierBackupNet = 7;
    g_bilanz[3].earlierGross = -8192;
    g_bilanz[18].sessionSize = -1;  // S:
  };
  fill();
  sb.ui.AnswerMessage(MsgResult::No);
  EXPECT_FALSE(ResetBilanz(L"C:\\ (Festplatte)"));
  EXPECT_EQ(g_bilanz[2].sessionOccupied, -4096);

  sb.ui.AnswerMessage(MsgResult::Yes);
  // A lower-case drive text resets C: alone; D:'s counters stay.
  EXPECT_TRUE(ResetBilanz(L"c:\\"));
  EXPECT_EQ(g_bilanz[2], DriveBilanz{});
  EXPECT_EQ(g_bilanz[3].earlierGross, -8192);

  EXPECT_FALSE(ResetBilanz(kBilanzSumRow));  // asks nothing, resets nothing
  EXPECT_EQ(g_bilanz[18].sessionSize, -1);

  sb.ui.AnswerMessage(MsgResult::Yes);
  EXPECT_TRUE(ResetBilanz(L""));
  for (const DriveBilanz& d : g_bilanz) EXPECT_EQ(d, DriveBilanz{});

  ASSERT_EQ(sb.ui.shown.size(), 3u);
  EXPECT_EQ(sb.ui.shown[0].text, L"Wollen Sie wirklich die Bilanz von C:\\ (Festplatte) zurücksetzen?");
  EXPECT_EQ(sb.ui.shown[0].title, L"Bilanz löschen");
  EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Question);
  EXPECT_EQ(sb.ui.shown[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(sb.ui.shown[2].text, L"Wollen Sie wirklich die komplette Bilanz zurücksetzen?");
}

// The reset drive's section disappears at the program end; the others stay.
TEST_F(Bilanz, ResetDriveHasNoSectionAfterTheProgramEnd) {
  const std::wstring& ini = g_sys.SettingsFile;
  WriteIniString(ini, L"BilanzC", L"Brutto", L"-8192");
  WriteIniString(ini, L"BilanzC", L"BackupNetto", L"100");
  WriteIniString(ini, L"BilanzD", L"Netto", L"-50");
  LoadBilanz();
  AddBilanz(L"C:\\x", -10, -4096, false);
  sb.ui.AnswerMessage(MsgResult::Yes);
  ASSERT_TRUE(ResetBilanz(L"C:\\ (Festplatte)"));
  SaveBilanz();
  const std::vector<std::wstring> sections = ReadIniSectionNames(ini);
  EXPECT_EQ(std::count(sections.begin(), sections.end(), L"BilanzC"), 0);
  EXPECT_EQ(ReadIniString(ini, L"BilanzD", L"Netto", L""), L"-50");
}

}  // namespace
}  // namespace vx
