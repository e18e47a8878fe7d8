// A parameterised test's name for a case described in words ("huge file count" becomes
// HugeFileCount), so that a failing case of a table is named in the test list itself.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace rmf::testsupport {

inline std::string CaseName(std::string_view what) {
  std::string name;
  bool wordStart = true;
  for (const char c : what) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  return name;
}

}  // namespace rmf::testsupport
