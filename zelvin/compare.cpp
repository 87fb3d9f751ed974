/*
 * Performs the step-2 comparisons and writes their results into the result document. NewEntries
 * keeps the entries of the current listing that the old listing lacks after case folding.
 * RecordNewEntries then files these entries under [NewDirectory], [ChangeDirectory] and one
 * section per directory, and the DirTotals it is passed carry the key numbers across calls.
 * CompareFileLines runs OnePass in both directions, so added lines land in "New\" and vanished
 * lines in "Old\".
 */
#include "zelvin/compare.h"

#include <unordered_set>

#include "common/win1252ref.h"
#include "zelvin/fold.h"

namespace vx::zelvin {
namespace {

// Case-insensitive key of a line of a monitored file (through its encoded form).
std::string LineKey(std::wstring_view line) { return Fold(EncodeCp1252Ref(line)); }

void OnePass(IniDoc& doc, const std::wstring& section, const std::vector<std::wstring>& lines,
             const std::vector<std::wstring>& other, const std::function<void()>& changed) {
  // A line counts as present when any line on the other side has the same folded key, whatever its
  // position or count. That is why a duplicated "a=1" is never reported.
  std::unordered_set<std::string> others;
  others.reserve(other.size() * 2);
  for (const auto& l : other) others.insert(LineKey(l));
  std::wstring current;  // the last section line, at most 255 characters
  bool any = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::wstring& l = lines[i];
    // current is updated before the match test, so a matched section line still names the lines
    // that follow it. A new section line takes its own name, so "[Neu]" at index 6 becomes
    // "7_MRB_Neu".
    if (!l.empty() && l[0] == L'[') current = l.substr(0, 255);
    if (others.count(LineKey(l))) continue;
    // changed runs once per pass, before its first write, so one CompareFileLines call can run it
    // twice.
    if (!any && changed) changed();
    any = true;
    std::wstring key;
    // Lines before any section line are keyed "Zeile <1-based line>".
    if (current.empty()) {
      key = L"Zeile " + std::to_wstring(i + 1);
    } else {
      // The name drops every bracket and the last character of current: "[386Enh]" at index 4
      // gives "5_MRB_386Enh".
      key = std::to_wstring(i + 1) + L"_MRB_";
      for (size_t k = 0; k + 1 < current.size(); ++k)
        if (current[k] != L'[' && current[k] != L']') key.push_back(current[k]);
    }
    doc.Set(section, key, l);
  }
}

}  // namespace

std::vector<std::string_view> NewEntries(const OldListing& old, const Listing& current,
                                         const std::function<void(std::string_view)>& tick) {
  std::vector<std::string_view> out;
  std::string folded;
  for (size_t i = 0; i < current.Size(); ++i) {
    std::string_view e = current.At(i);
    folded.assign(e);
    // One buffer is reused for the folded copy. The returned views are the unfolded entries as
    // current.At gives them.
    FoldInPlace(folded.data(), folded.size());
    if (!old.Contains(folded)) out.push_back(e);
    // tick runs for every entry, new or not.
    if (tick) tick(e);
  }
  return out;
}

void RecordNewEntries(IniDoc& doc, const std::vector<std::string_view>& entries,
                      DirTotals& totals, const std::function<void(const std::wstring&)>& progress) {
  int k = 0, m = 0, c = 0;
  std::unordered_set<std::wstring> newDirs, changedDirs;
  for (std::string_view e : entries) {
    const std::wstring entry = DecodeCp1252Ref(e);
    const size_t slash = entry.rfind(L'\\');
    // dir keeps its trailing backslash. An entry that ends in a backslash has an empty name and
    // stands for a directory.
    const std::wstring dir = slash == std::wstring::npos ? std::wstring() : entry.substr(0, slash + 1);
    const std::wstring name = entry.substr(dir.size());
    if (dir.empty()) continue;  // not a path (a walk never lists one)
    if (progress) progress(dir);
    // A new directory takes the next [NewDirectory] key, numbered on from totals.newTotal.
    // Recording it in newDirs keeps its own files out of [ChangeDirectory].
    if (name.empty()) {
      doc.Set(L"NewDirectory", std::to_wstring(totals.newTotal + k), dir);
      newDirs.insert(dir);
      ++k;
      // c counts the files since the last directory was started, so each section's keys begin at
      // 0.
      c = 0;
      continue;
    }
    // Only the first new file of a directory that is not new lists that directory under
    // [ChangeDirectory].
    if (!newDirs.count(dir) && !changedDirs.count(dir)) {
      doc.Set(L"ChangeDirectory", std::to_wstring(totals.changeTotal + m), dir);
      changedDirs.insert(dir);
      ++m;
      c = 0;
    }
    // Within a directory section, files are numbered in the order they arrive.
    doc.Set(dir, std::to_wstring(c), name);
    ++c;
  }
  totals.newTotal += k;
  totals.changeTotal += m;
}

void CompareFileLines(IniDoc& doc, std::wstring_view path, const std::vector<std::wstring>& now,
                      const std::vector<std::wstring>& old, const std::function<void()>& changed) {
  // The same document collects both passes. New lines are written before vanished ones.
  OnePass(doc, L"New\\" + std::wstring(path), now, old, changed);
  OnePass(doc, L"Old\\" + std::wstring(path), old, now, changed);
}

}  // namespace vx::zelvin
