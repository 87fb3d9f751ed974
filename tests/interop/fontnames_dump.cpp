// Prints, for each font file named on the command line, one line
// "<file> TAB <family> TAB <style> TAB <full name>" as the program reads them
// (family and full name with German preferred, style with no preference), in
// UTF-8. The naming-table reader is portable code built natively here.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "common/text.h"
#include "common/truetype.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::cout << argv[i];
    const std::pair<int, int> wanted[] = {{vx::kFontNameFamily, vx::kFontLanguageGerman},
                                          {vx::kFontNameStyle, 0},
                                          {vx::kFontNameFull, vx::kFontLanguageGerman}};
    for (const auto& [id, language] : wanted)
      std::cout << '\t' << vx::WideToUtf8(vx::FontNameFromBytes(bytes, id, language));
    std::cout << '\n';
  }
  return 0;
}
