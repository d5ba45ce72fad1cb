// The tools' command-line names: every tool has one, and each name finds its tool.

#include <gtest/gtest.h>

#include <set>

#include "numora/calc/CalcTools.h"

namespace numora {
namespace {

TEST(CalcTools, EveryToolHasOneNameThatFindsIt) {
  std::set<std::string_view> Names;
  for (const TNmToolName& T : NmToolNames()) {
    EXPECT_TRUE(Names.insert(T.Name).second) << T.Name;
    EXPECT_EQ(FindNmTool(T.Name), T.Tool);
    EXPECT_EQ(NmToolName(T.Tool), T.Name);
  }
  EXPECT_EQ(Names.size(), 5u);
  EXPECT_EQ(FindNmTool("spreadsheet"), TNmTool::Spreadsheet);
  EXPECT_EQ(FindNmTool("Spreadsheet"), std::nullopt);
  EXPECT_EQ(FindNmTool(""), std::nullopt);
}

}  // namespace
}  // namespace numora
