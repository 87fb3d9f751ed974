#include "varnix/log/bilanz.h"

#include <gtest/gtest.h>

#include "common/profile.h"
#include "tests/support/sandbox.h"

namespace vx {
namespace {

class Bilanz : public ::testing::Test {
 protected:
  void SetUp() override { ClearBilanz(0); }
  void TearDown() override { ClearBilanz(0); }
  test::Sandbox sb;
};

TEST_F(Bilanz, BookingGoesToTheDriveOfThePath) {
  AddBilanz(L"C:\\Programme\\a.txt", -10000, -12288, false);
  AddBilanz(L"c:\\Varnix\\BACKUP\\a.zip", 4000, 4096, true);
  AddBilanz(L"D:\\x", 5, 4096, false);
  AddBilanz(L"\\\\server\\share\\x", -1, -1, false);  // no drive letter: not booked
  AddBilanz(L"1:\\x", -1, -1, false);
  AddBilanz(L"", -1, -1, false);

  EXPECT_EQ(g_bilanz[2].sessionSize, -10000);
  EXPECT_EQ(g_bilanz[2].sessionOccupied, -12288);
  EXPECT_EQ(g_bilanz[2].sessionBackupSize, 4000);
  EXPECT_EQ(g_bilanz[2].sessionBackupOccupied, 4096);
  EXPECT_EQ(g_bilanz[3].sessionOccupied, 4096);
  DriveBilanz total;
  for (const DriveBilanz& d : g_bilanz) {
    total.sessionSize += d.sessionSize;
    total.sessionOccupied += d.sessionOccupied;
  }
  EXPECT_EQ(total.sessionSize, -10000 + 5);
  EXPECT_EQ(total.sessionOccupied, -12288 + 4096);
}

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
  AddBilanz(L"C:\\Spiele", -big, -big - 4096, false);
  AddBilanz(L"C:\\Varnix\\BACKUP\\Spiele.ZIP", 1000, 4096, true);
  ClearBilanz(L'e');
  SaveBilanz();

  EXPECT_EQ(ReadIniString(ini, L"BilanzC", L"Brutto", L""), std::to_wstring(-8192 - big - 4096));
  EXPECT_EQ(ReadIniString(ini, L"BilanzC", L"Netto", L""), std::to_wstring(-5000 - big));
  EXPECT_EQ(ReadIniString(ini, L"BilanzC", L"BackupBrutto", L""), L"4096");
  EXPECT_EQ(ReadIniString(ini, L"BilanzC", L"BackupNetto", L""), L"1000");
  EXPECT_EQ(ReadIniString(ini, L"BilanzD", L"Brutto", L""), L"12");
  for (const std::wstring& s : ReadIniSectionNames(ini)) EXPECT_NE(s, L"BilanzE");

  LoadBilanz();  // the next run
  EXPECT_EQ(g_bilanz[2].earlierGross, -8192 - big - 4096);
  EXPECT_EQ(g_bilanz[2].sessionOccupied, 0);
  EXPECT_EQ(g_bilanz[2].earlierBackupNet, 1000);
  EXPECT_EQ(g_bilanz[4], DriveBilanz{});
}

}  // namespace
}  // namespace vx
