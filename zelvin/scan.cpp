/*
 * Runs the two steps of an installation scan. Step 1 creates a new numbered result file with a
 * header and copied settings, then writes directory listings, copies of the monitored files and a
 * registry snapshot. Step 2 picks up the result file still marked ScanStep 1, marks it 2, and
 * records in it what differs from those step-1 files. The phases share step_ (which decides
 * whether each one writes or compares), doc_ (the result document, saved after the phases that
 * change it) and counter_ (progress pacing). DetermineStep has to run before any phase, and
 * WindowsPhase before DrivePhase, because WindowsPhase sets mode_.
 */
#include "zelvin/scan.h"

#include <windows.h>

#include <unordered_set>

#include "common/filebytes.h"
#include "common/profile.h"
#include "common/text.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "common/win1252ref.h"
#include "zelvin/fold.h"
#include "zelvin/lines.h"
#include "zelvin/regtext.h"
#include "zelvin/regwalk.h"
#include "zelvin/walk.h"

namespace vx::zelvin {
namespace {

// Section of the result file that holds Title, Date and ScanStep.
constexpr wchar_t kApplication[] = L"Application";
constexpr wchar_t kWalkStatus[] = L"Verzeichnisse und Dateien werden ermittelt..";
constexpr wchar_t kSavingStatus[] = L"Änderungen werden gespeichert";
constexpr wchar_t kCheckingStatus[] = L"Systemdateien werden überprüft";

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring TodayShort() {
  wchar_t buf[80] = L"";
  // GetDateFormatW counts the terminating null in its result, so n - 1 characters are kept; a
  // failure (0) gives an empty date.
  int n = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, 80);
  return n > 0 ? std::wstring(buf, n - 1) : std::wstring();
}

// Lines of a monitored file: Windows-1252, or UTF-16 with its byte-order mark
// (INI files of NT may be either).
std::vector<std::wstring> TextFileLines(const std::string& bytes) {
  // With the UTF-16 little-endian mark, lines end at CR, LF or CRLF. "a\r\n\r\nb" gives "a", "",
  // "b"; a final line break adds no empty line. An odd last byte is dropped.
  std::vector<std::wstring> out;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != L'\r' && text[i] != L'\n') continue;
      out.push_back(text.substr(start, i - start));
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      start = i + 1;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
  }
  for (std::string_view l : SplitLines(bytes)) out.push_back(DecodeCp1252(l));
  return out;
}

// Counterpart of DecodeLines: each line ends in CRLF and uses character references where needed,
// as the test's "&#1078;" shows. An empty vector gives an empty string.
std::string EncodeLines(const std::vector<std::wstring>& lines) {
  std::string out;
  for (const auto& l : lines) {
    AppendCp1252Ref(out, l);
    out += "\r\n";
  }
  return out;
}

std::vector<std::wstring> DecodeLines(const std::string& bytes) {
  std::vector<std::wstring> out;
  for (std::string_view l : SplitLines(bytes)) out.push_back(DecodeCp1252Ref(l));
  return out;
}

std::wstring FileNameOf(const std::wstring& path) {
  // Both separators count; a path ending in one gives an empty name, which FilePhase skips.
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::string RegKeyBody(const std::wstring& keyPath) {
  std::string s = "[";
  AppendCp1252Ref(s, keyPath);
  s.push_back(']');
  return s;
}

}  // namespace

bool WriteWholeFile(const std::wstring& path, const std::vector<std::string_view>& parts) {
  // The target is replaced only by a rename, so a failed write leaves any existing file untouched.
  const std::wstring tmp = path + L".$$$";
  {
    // The handle is opened with no sharing and closed at the end of this block. It has to be
    // closed before the rename, and before the temporary file is deleted on failure, which is why
    // f.Reset() comes first.
    UniqueFile f(::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    for (std::string_view part : parts) {
      DWORD written = 0;
      if (!::WriteFile(f.Get(), part.data(), static_cast<DWORD>(part.size()), &written, nullptr) ||
          written != part.size()) {
        f.Reset();
        ::DeleteFileW(tmp.c_str());
        return false;
      }
    }
  }
  // If the rename fails, the temporary file is removed and the target keeps its old content.
  if (::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  ::DeleteFileW(tmp.c_str());
  return false;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  return WriteWholeFile(path, std::vector<std::string_view>{bytes});
}

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  // Shared read and write access lets a file that another process holds open still be read.
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  // Sizes from 0xFFFFFFF0 up are refused, so the size always fits the DWORD passed to ReadFile.
  if (!f || !::GetFileSizeEx(f.Get(), &size) || size.QuadPart >= 0xFFFFFFF0LL) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  // An empty file skips ReadFile and is returned as an empty string.
  if (!bytes.empty() &&
      (!::ReadFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
       got != bytes.size()))
    return std::nullopt;
  return bytes;
}

int Scanner::DetermineStep() {
  // The step is reset on each call; the first matching file in the file system's listing order
  // wins.
  step_ = 1;
  WIN32_FIND_DATAW fd;
  UniqueFind find(::FindFirstFileW((paths_.ScanDir + L"*.mrb").c_str(), &fd));
  if (!find) return step_;
  do {
    const std::wstring name = fd.cFileName;
    // "*.mrb" also matches longer endings through their short names.
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !EndsWithNoCase(name, L".mrb"))
      continue;
    const std::wstring path = paths_.ScanDir + name;
    auto bytes = ReadBytes(path);
    if (!bytes) continue;
    // LeadingInteger reads the number at the start of the value; a missing key gives 0.
    if (LeadingInteger(IniDoc::Parse(*bytes).Get(kApplication, L"ScanStep", L"0")) == 1) {
      current_ = path;
      step_ = 2;
      return step_;
    }
  } while (::FindNextFileW(find.Get(), &fd));
  return step_;
}

std::wstring Scanner::ScanInfo() const {
  if (current_.empty()) return L"unbekannt;unbekannt;";
  IniDoc d;
  if (auto bytes = ReadBytes(current_)) d = IniDoc::Parse(*bytes);
  std::wstring title = d.Get(kApplication, L"Title", L"unbekannt");
  // Worked case: with rest at 100 characters and a 400-character title, the title is cut to 155 so
  // the total is 255. If rest alone is 255 or more, the title becomes empty and the end of the
  // path is cut.
  const std::wstring rest = L";" + d.Get(kApplication, L"Date", L"unbekannt") + L";" + current_;
  // The partner takes at most 255 characters: the title gives way first, so
  // that the date and the path survive where they can.
  if (title.size() + rest.size() > 255)
    title.resize(rest.size() >= 255 ? 0 : 255 - rest.size());
  std::wstring info = title + rest;
  if (info.size() > 255) info.resize(255);
  return info;
}

void Scanner::StartScan(const std::wstring& title) {
  // In step 2 the result file is read again and marked ScanStep 2 at once. Running StartScan a
  // second time therefore finds no step-1 file and starts a new step 1.
  DetermineStep();
  if (step_ == 1) {
    Header(title);
  } else {
    auto bytes = ReadBytes(current_);
    doc_ = IniDoc::Parse(bytes ? *bytes : std::string());
    doc_.Set(kApplication, L"ScanStep", L"2");
    Save();
  }
  host_.ScanInfoChanged();
  host_.SetBusy(true);
  // Totals and progress pacing start fresh on each run, since RecordNewEntries adds to totals_.
  totals_ = {};
  counter_ = 0;
  // WindowsPhase has to come first: it sets mode_, which DrivePhase reads.
  WindowsPhase();
  DrivePhase();
  FilePhase();
  host_.Status(L"Registry wird überprüft...");
  RegistryPhase();
  host_.SetBusy(false);
}

void Scanner::Header(const std::wstring& title) {
  int n = 1;
  while (Exists(paths_.ScanDir + std::to_wstring(n) + L".mrb")) ++n;
  current_ = paths_.ScanDir + std::to_wstring(n) + L".mrb";
  doc_ = IniDoc();
  doc_.Set(kApplication, L"Title", title);
  doc_.Set(kApplication, L"Date", today.empty() ? TodayShort() : today);
  doc_.Set(kApplication, L"ScanStep", L"1");
  // The scan options are copied into the result file, so step 2 reads them back through Setting
  // and NumberedSetting. Step 2 then covers the same drives and INI files even if the options
  // change in between.
  const std::wstring mode =
      ReadIniString(paths_.OptionsFile, L"ScanOptions", L"DrivesScanMode", L"AllDrives");
  doc_.Set(L"ScanOptions", L"DrivesScanMode", mode);
  // Copies a numbered section with keys 0 to n-1. Only the drive list of the chosen mode is
  // copied; any other mode copies none.
  auto copy = [&](const wchar_t* section) {
    const auto values = ReadNumbered(paths_.OptionsFile, section);
    for (size_t i = 0; i < values.size(); ++i) doc_.Set(section, std::to_wstring(i), values[i]);
  };
  if (EqualsNoCase(mode, L"AllDrives")) copy(L"availableDrives");
  if (EqualsNoCase(mode, L"SelectDrives")) copy(L"SelectedDrives");
  copy(L"INI-Files");
  Save();
}

std::wstring Scanner::Setting(const std::wstring& section, const std::wstring& key,
                              const std::wstring& def) const {
  // Step 1 reads the options file; step 2 reads the copy in the result file's header.
  return step_ == 1 ? ReadIniString(paths_.OptionsFile, section, key, def)
                    : doc_.Get(section, key, def);
}

std::vector<std::wstring> Scanner::NumberedSetting(const std::wstring& section) const {
  return step_ == 1 ? ReadNumbered(paths_.OptionsFile, section) : doc_.NumberedValues(section);
}

void Scanner::Tick(const std::wstring& text) {
  host_.Pump();
  // Calls 1 to 81 only count; the 82nd shows the text and starts over, so progress appears once
  // every 82 directories.
  if (counter_ <= 80) {
    ++counter_;
  } else {
    host_.Progress(text);
    counter_ = 0;
  }
}

// False when there is no current result file or the write fails.
bool Scanner::Save() { return !current_.empty() && WriteWholeFile(current_, doc_.Serialize()); }

void Scanner::WindowsPhase() {
  host_.Status(kWalkStatus);
  mode_ = Setting(L"ScanOptions", L"DrivesScanMode", L"AllDrives");
  WalkAndHandle(paths_.WindowsDir, paths_.DriveDir + L"_windir1.tmp");
}

void Scanner::DrivePhase() {
  host_.Status(kWalkStatus);
  // Modes other than AllDrives and SelectDrives leave the list empty, so no drive is walked.
  std::vector<std::wstring> roots;
  if (EqualsNoCase(mode_, L"AllDrives")) roots = NumberedSetting(L"availableDrives");
  else if (EqualsNoCase(mode_, L"SelectDrives")) roots = NumberedSetting(L"SelectedDrives");
  // One walk per listing file: a root whose letter came before (a repeated or
  // hand-made entry) would overwrite or be compared with another root's listing.
  std::unordered_set<wchar_t> letters;
  for (const auto& root : roots) {
    // An empty entry yields L'\0' here and is skipped as a non-letter. The listing name keeps the
    // entry's own letter case.
    wchar_t letter = root[0];
    if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - 32);
    if (letter < L'A' || letter > L'Z' || !letters.insert(letter).second) continue;
    WalkAndHandle(root, paths_.DriveDir + L"_" + root.substr(0, 1) + L"1.tmp");
  }
}

void Scanner::WalkAndHandle(const std::wstring& root, const std::wstring& listingFile) {
  Listing current;
  WalkDirectory({root, paths_.WindowsDir, paths_.ProgramDir}, current,
                [&](const std::wstring& dir) { Tick(dir); });
  // Step 1 only stores the listing; step 2 compares it with the stored one.
  if (step_ == 1) {
    WriteWholeFile(listingFile, current.Parts());
    return;
  }
  // The prefix is the lower-cased root with a trailing backslash, for example "c:\" for "C:\".
  // Every line of the old listing must begin with it.
  std::wstring prefix = LowerPath(root);
  if (prefix.empty() || prefix.back() != L'\\') prefix.push_back(L'\\');
  CompareListing(listingFile, Fold(EncodeCp1252Ref(prefix)), current);
}

void Scanner::CompareListing(const std::wstring& listingFile, const std::string& prefix,
                             const Listing& current) {
  host_.Status(L"Erste Sicherung wird geladen");
  OldListing old;
  auto bytes = ReadWholeFile(listingFile);
  if (!bytes || !old.Load(std::move(*bytes)) || !old.AllLinesStartWith(prefix)) {
    // Without the step-1 listing (missing, or damaged: lines from elsewhere)
    // everything would look new, and removing the installation later would
    // remove all of it: this part is not compared.
    host_.Message(L"Die Verzeichnisliste der 1. Sicherung kann nicht gelesen werden:\r\n" +
                      listingFile + L"\r\nDieser Teil wird nicht verglichen.",
                  L"", false);
    return;
  }
  host_.Status(L"Daten werden verglichen");
  // Paced like Tick, but the text shown is the entry being compared.
  const auto fresh = NewEntries(old, current, [&](std::string_view e) {
    host_.Pump();
    if (counter_ <= 80) {
      ++counter_;
    } else {
      host_.Progress(DecodeCp1252Ref(e));
      counter_ = 0;
    }
  });
  // Nothing new leaves the result file unchanged and unsaved.
  if (fresh.empty()) return;
  host_.Status(kSavingStatus);
  RecordNewEntries(doc_, fresh, totals_, [&](const std::wstring& dir) {
    host_.Pump();
    host_.Progress(dir);
  });
  Save();
}

std::vector<std::wstring> Scanner::MonitoredFiles(bool forScan) {
  std::vector<std::wstring> files;
  // The four standard INI files, AUTOEXEC.BAT and CONFIG.SYS always come first, followed by the
  // INI-Files list.
  for (int i = 0; i < 4; ++i) files.push_back(paths_.WindowsDir + L"\\" + kStandardIniNames[i]);
  files.push_back(paths_.AutoexecBat);
  files.push_back(paths_.ConfigSys);
  // During a scan the list comes from the settings, and entries whose file is missing are reported
  // and left out. Otherwise, as in ListResult, it comes from the result file without checks.
  for (const auto& f : forScan ? NumberedSetting(L"INI-Files") : doc_.NumberedValues(L"INI-Files")) {
    if (forScan && !Exists(f)) {
      host_.Message(L"Die Datei (siehe oben) existiert nicht. Diese Datei wird bei der Sicherung "
                    L"nicht berücksichtigt. Entfernen Sie, nach der Sicherung, diese Datei über "
                    L"den Dialog Einstellungen aus der Dateiliste.",
                    f, true);
      continue;
    }
    files.push_back(f);
  }
  return files;
}

void Scanner::FilePhase() {
  host_.Status(L"Systemdateien werden gesichert..");
  for (const auto& path : MonitoredFiles(true)) {
    host_.Progress(path + L" wird gesichert");
    host_.Pump();
    const std::wstring name = FileNameOf(path);
    // The copy lies in CopyDir under the file's own name: no stream names, no
    // names of the registry snapshot.
    if (name.empty() || name.find(L':') != std::wstring::npos ||
        EqualsNoCase(name, L"_RegKey.tmp") || EqualsNoCase(name, L"_RegVal.tmp"))
      continue;
    auto bytes = ReadBytes(path);
    if (!bytes) continue;
    const std::wstring copy = paths_.CopyDir + name;
    if (step_ == 1) {
      // The copy is stored normalized as Windows-1252 with character references and CRLF, whatever
      // the source encoding.
      WriteWholeFile(copy, EncodeLines(TextFileLines(*bytes)));
      continue;
    }
    auto old = ReadBytes(copy);
    // A monitored file without a step-1 copy is not compared and not reported.
    if (!old) continue;
    host_.Status(kCheckingStatus);
    CompareFileLines(doc_, path, TextFileLines(*bytes), DecodeLines(*old),
                     [&] { host_.Status(kSavingStatus); });
    host_.Status(kCheckingStatus);
  }
  // Changes from all files are saved in one write at the end.
  if (step_ == 2) Save();
}

void Scanner::RegistryPhase() {
  // On failure the snapshot is not copied and the result file is not saved in this phase.
  if (!(step_ == 1 ? RegistryStep1() : RegistryStep2())) {
    host_.Message(kRegistryFailure, L"", false);
    return;
  }
  RegistryCopy();
  if (!Save()) host_.Message(kRegistryFailure, L"", false);
}

bool Scanner::RegistryStep1() {
  // Each line carries the step digit "1" followed by the key in brackets. Value lines repeat their
  // key, which body holds and which the walk sets before that key's values.
  std::vector<std::string> keys, values;
  RegVisitor visit;
  std::string body;
  visit.key = [&](const std::wstring& path) {
    host_.Progress(path);
    host_.Pump();
    keys.push_back("1" + RegKeyBody(path));
    body = RegKeyBody(path);
  };
  visit.value = [&](const std::wstring&, const std::wstring& line) {
    std::string l = "1" + body;
    AppendCp1252Ref(l, line);
    values.push_back(std::move(l));
  };
  // Step 1 takes the scan keys from the options file; RegistryCopy later stores them in the result
  // file for step 2.
  for (const auto& k : ReadNumbered(paths_.OptionsFile, L"Registry", 1, L"ScanKey"))
    WalkRegistry(k, visit);
  return WriteWholeFile(paths_.CopyDir + L"_RegVal.tmp", JoinLines(values)) &&
         WriteWholeFile(paths_.CopyDir + L"_RegKey.tmp", JoinLines(keys));
}

bool Scanner::RegistryStep2() {
  const std::wstring keyFile = paths_.CopyDir + L"_RegKey.tmp";
  const std::wstring valFile = paths_.CopyDir + L"_RegVal.tmp";
  auto valBytes = ReadBytes(valFile);
  auto keyBytes = ReadBytes(keyFile);
  if (!valBytes || !keyBytes) return false;
  RegList keys, values;
  // After loading, the raw bytes are no longer needed and are released before the walk.
  values.Load(*valBytes);
  keys.Load(*keyBytes);
  valBytes.reset();
  keyBytes.reset();
  RegVisitor visit;
  std::string body;
  // Current keys and value lines are handed to Match without the step digit.
  visit.key = [&](const std::wstring& path) {
    host_.Progress(path);
    host_.Pump();
    body = RegKeyBody(path);
    keys.Match(body);
  };
  visit.value = [&](const std::wstring&, const std::wstring& line) {
    std::string l = body;
    AppendCp1252Ref(l, line);
    values.Match(l);
  };
  for (const auto& k : doc_.NumberedValues(L"Registry", 1, L"ScanKey")) WalkRegistry(k, visit);
  auto store = [](const std::wstring& file, const RegList& list) {
    // An empty list leaves no file; the removal counts as success when the file is already absent.
    if (list.Empty()) return ::DeleteFileW(file.c_str()) || !Exists(file);
    return WriteWholeFile(file, list.Bytes());
  };
  if (!store(valFile, values) || !store(keyFile, keys)) return false;
  // With both lists empty the result gets no registry sections.
  if (keys.Empty() && values.Empty()) return true;
  // Merge: the two lists go to the end of the result file as raw lines.
  for (const auto* part : {&keys, &values}) {
    if (part->Empty()) continue;
    // Each section goes after an empty line: RegKey first, then RegVal.
    doc_.AppendRaw("");
    doc_.AppendRaw(part == &keys ? "[RegKey]" : "[RegVal]");
    for (const auto& l : part->Lines()) doc_.AppendRaw(l);
  }
  return true;
}

void Scanner::RegistryCopy() {
  // The Registry section of the result is numbered from ScanKey1, as in the options file.
  const auto keys = ReadNumbered(paths_.OptionsFile, L"Registry", 1, L"ScanKey");
  for (size_t i = 0; i < keys.size(); ++i)
    doc_.Set(L"Registry", L"ScanKey" + std::to_wstring(i + 1), keys[i]);
  // After step 2 the snapshot is no longer needed; the test checks that it is gone while the
  // listings stay.
  if (step_ == 2) {
    ::DeleteFileW((paths_.CopyDir + L"_RegKey.tmp").c_str());
    ::DeleteFileW((paths_.CopyDir + L"_RegVal.tmp").c_str());
  }
}

bool Scanner::ListResult() {
  if (current_.empty()) return false;
  // A directory section counts as changed when it has a key "0".
  auto has = [&](const wchar_t* s) { return !doc_.Get(s, L"0", L"").empty(); };
  bool changed = has(L"ChangeDirectory") || has(L"NewDirectory") || doc_.HasSection(L"RegKey") ||
                 doc_.HasSection(L"RegVal");
  for (const auto& f : MonitoredFiles(false))
    changed = changed || doc_.KeyCount(L"Old\\" + f) > 0 || doc_.KeyCount(L"New\\" + f) > 0;
  // A result with no change is deleted, and false is returned.
  if (!changed) ::DeleteFileW(current_.c_str());
  return changed;
}

}  // namespace vx::zelvin
