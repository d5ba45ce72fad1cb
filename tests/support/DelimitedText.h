#pragma once
// The one reader of the tests' tables: CSV written by the program and by the peers (quoted
// fields may hold commas, quotes and line breaks) and the hand-kept TSV case tables (no
// quoting, "#" lines are comments).

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace numora::test {

struct TDelimited {
  char Separator = ',';
  bool Quoted = true;         // "..." fields, "" a quote inside one
  bool SkipComments = false;  // lines that are empty or begin with '#' are no rows
};

// The rows of Text, each its fields; "\r\n" ends a line as "\n" does.
inline std::vector<std::vector<std::string>> SplitDelimited(std::string_view Text,
                                                            TDelimited How = {}) {
  std::vector<std::vector<std::string>> Rows;
  std::vector<std::string> Row;
  std::string Field;
  bool InQuotes = false, LineStart = true;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (LineStart && How.SkipComments && (C == '#' || C == '\n' || C == '\r')) {
      const std::size_t End = Text.find('\n', I);
      if (End == std::string_view::npos) break;
      I = End;
      continue;
    }
    LineStart = false;
    if (InQuotes) {
      if (C == '"' && I + 1 < Text.size() && Text[I + 1] == '"') {
        Field += '"';
        ++I;
      } else if (C == '"') {
        InQuotes = false;
      } else {
        Field += C;
      }
    } else if (C == '"' && How.Quoted) {
      InQuotes = true;
    } else if (C == How.Separator) {
      Row.push_back(std::move(Field));
      Field.clear();
    } else if (C == '\n') {
      Row.push_back(std::move(Field));
      Field.clear();
      Rows.push_back(std::move(Row));
      Row.clear();
      LineStart = true;
    } else if (C != '\r') {
      Field += C;
    }
  }
  if (!Field.empty() || !Row.empty()) {
    Row.push_back(std::move(Field));
    Rows.push_back(std::move(Row));
  }
  return Rows;
}

// The rows of the file at Path; none when it cannot be read.
inline std::vector<std::vector<std::string>> ReadDelimited(const std::string& Path,
                                                           TDelimited How = {}) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  return SplitDelimited(Text.str(), How);
}

}  // namespace numora::test
