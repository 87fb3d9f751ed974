#pragma once
// Text forms of the registry snapshot.
//
// Value line (one registry value; N = its name, Q = a double quote):
//   prefix              "@=" for the default value (empty name), else Q N Q "="
//   REG_SZ, EXPAND_SZ   prefix Q <string up to its first zero character> Q
//   REG_DWORD           prefix "dword:" <8 upper-case hex digits>
//   REG_BINARY          prefix "hex:" <each byte as 2 upper-case hex digits and ",">
//   REG_MULTI_SZ and any other type
//                       prefix "hex(7):" <the bytes as for REG_BINARY>
//   REG_NONE            N " = nicht erkannt"
//   REG_DWORD_BIG_ENDIAN  N
// Every CR in a value line becomes "/013" and every LF "/010", so that one value
// is one line. Data is taken whole, whatever its length. A REG_DWORD whose data
// is not 4 bytes long is written in the "hex(7):" form (its bytes as they are).
//
// Snapshot files (CopyDir "_RegKey.tmp" and "_RegVal.tmp"), one line each, CR LF:
//   key list    "1[" key path "]"
//   value list  "1[" key path "]" value line
// Step 2 keeps the "1" lines not found again and appends "2" lines for what is
// new; the lines are compared without regard to case.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::zelvin {

// The registry's type numbers (as the platform defines them).
enum RegType : uint32_t {
  kRegNone = 0, kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4,
  kRegDwordBigEndian = 5, kRegMultiSz = 7,
};

std::wstring FormatValueLine(std::wstring_view name, uint32_t type, const uint8_t* data,
                             size_t size);
std::wstring ReplaceLineBreaks(std::wstring_view line);

// A snapshot list (key list or value list) of encoded lines: loaded from step 1,
// matched and extended in step 2. Matching removes the first still present line
// equal (without regard to case) to "1" + the line; lookups go through a hash of
// the folded line, so matching n lines is linear.
class RegList {
 public:
  void Load(std::string_view fileBytes);
  void AppendOld(std::string line);               // step 1: "1" + body
  // Step 2: removes "1" + body when present, else appends "2" + body.
  void Match(std::string_view body);
  bool Empty() const { return live_ == 0; }
  size_t Size() const { return live_; }
  // Remaining lines in order: the step-1 lines not matched, then the new ones.
  std::string Bytes() const;
  std::vector<std::string> Lines() const;

 private:
  std::vector<std::string> lines_;
  std::vector<bool> removed_;
  std::unordered_map<std::string, std::vector<size_t>> byFolded_;  // of "1" lines
  size_t live_ = 0;
};

}  // namespace vx::zelvin
