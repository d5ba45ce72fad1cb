// numora-cli convert and units: unit conversion through the same convertors the
// conversion window uses, and the type and unit names it offers.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CliCommand.h"
#include "numora/conversion/NmConversion.h"
#include "numora/conversion/NmConvertors.h"
#include "numora/engine/NmNumText.h"

namespace numora::cli {
namespace {

// Case folding for matching names: ASCII and the accented capitals of Latin-1 (UTF-8
// C3 80 to C3 9E), enough for "RÉAUMUR" to find "Réaumur".
std::string Folded(std::string_view S) {
  std::string Out(S);
  for (std::size_t I = 0; I < Out.size(); ++I) {
    unsigned char C = static_cast<unsigned char>(Out[I]);
    if (C >= 'A' && C <= 'Z') {
      Out[I] = static_cast<char>(C + 32);
    } else if (C == 0xC3 && I + 1 < Out.size()) {
      unsigned char Next = static_cast<unsigned char>(Out[I + 1]);
      if (Next >= 0x80 && Next <= 0x9E && Next != 0x97) Out[I + 1] = static_cast<char>(Next + 32);
      ++I;
    }
  }
  return Out;
}

std::size_t EditDistance(const std::string& A, const std::string& B) {
  std::vector<std::size_t> Row(B.size() + 1);
  for (std::size_t J = 0; J <= B.size(); ++J) Row[J] = J;
  for (std::size_t I = 1; I <= A.size(); ++I) {
    std::size_t Diagonal = Row[0];
    Row[0] = I;
    for (std::size_t J = 1; J <= B.size(); ++J) {
      const std::size_t Above = Row[J];
      Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (A[I - 1] != B[J - 1])});
      Diagonal = Above;
    }
  }
  return Row[B.size()];
}

// The index of Wanted among Names (case-insensitive), or -1.
int Find(const std::vector<std::string>& Names, const std::string& Wanted) {
  const std::string Key = Folded(Wanted);
  for (std::size_t I = 0; I < Names.size(); ++I)
    if (Folded(Names[I]) == Key) return static_cast<int>(I);
  return -1;
}

// Up to three names closest to Wanted: names containing it first, then by edit distance.
std::string Nearest(const std::vector<std::string>& Names, const std::string& Wanted) {
  const std::string Key = Folded(Wanted);
  std::vector<std::pair<std::size_t, std::string>> Ranked;
  for (const std::string& Name : Names) {
    const std::string F = Folded(Name);
    const bool Contains = !Key.empty() && F.find(Key) != std::string::npos;
    Ranked.push_back({Contains ? 0 : 1 + EditDistance(Key, F), Name});
  }
  std::stable_sort(Ranked.begin(), Ranked.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  std::string Out;
  for (std::size_t I = 0; I < Ranked.size() && I < 3; ++I)
    Out += (I ? ", \"" : "\"") + Ranked[I].second + "\"";
  return Out;
}

std::vector<std::string> TypeNames() {
  std::vector<std::string> Names;
  for (int I = 0; I < UnitTypeCount; ++I) Names.emplace_back(UnitTypeName(I));
  return Names;
}

std::vector<std::string> UnitNames(const TNmBaseConvertor& Convertor) {
  std::vector<std::string> Names;
  for (const TNmUnitNameEntry& Entry : Convertor.CreateUnitNameList()) Names.push_back(Entry.Name);
  return Names;
}

// The window index of a type name, or -1 after explaining the miss on standard error.
int FindType(const std::string& Name) {
  const std::vector<std::string> Names = TypeNames();
  const int Index = Find(Names, Name);
  if (Index < 0)
    std::fprintf(stderr, "unknown unit type '%s'; nearest: %s\n", Name.c_str(),
                 Nearest(Names, Name).c_str());
  return Index;
}

int FindUnit(const std::vector<std::string>& Names, int Type, const std::string& Name) {
  const int Index = Find(Names, Name);
  if (Index < 0)
    std::fprintf(stderr, "unknown unit '%s' for %s; nearest: %s\n", Name.c_str(),
                 std::string(UnitTypeName(Type)).c_str(), Nearest(Names, Name).c_str());
  return Index;
}

int RunConvert(const std::string& Value, const std::string& TypeName, const std::string& FromName,
               const std::string& ToName) {
  const int Type = FindType(TypeName);
  if (Type < 0) return 2;
  const auto Convertor = CreateConvertor(Type);
  const std::vector<std::string> Names = UnitNames(*Convertor);
  const int From = FindUnit(Names, Type, FromName);
  const int To = FindUnit(Names, Type, ToName);
  if (From < 0 || To < 0) return 2;
  // A number beyond the range is refused, never converted as 0.
  if (IsValueTextOutOfRange(Value)) return Fail("Number out of range");
  try {
    Convertor->SetInputs(ParseValue(Value), From, To);
  } catch (const std::exception& E) {
    return Fail(E.what());
  }
  std::printf("%s\n", FullDigits(Convertor->ValueOut()).c_str());
  return 0;
}

int RunUnits(const std::optional<std::string>& TypeName) {
  if (!TypeName) {
    for (const std::string& Name : TypeNames()) std::printf("%s\n", Name.c_str());
    return 0;
  }
  const int Type = FindType(*TypeName);
  if (Type < 0) return 2;
  for (const std::string& Name : UnitNames(*CreateConvertor(Type)))
    std::printf("%s\n", Name.c_str());
  return 0;
}

void SetUpConvert(CLI::App& Parent) {
  CLI::App& Command = AddCommand(Parent, "convert", "convert VALUE TYPE FROM TO",
                                 "Converts a value from one unit of a type to another.", 2);
  static std::optional<std::string> Value, Type, From, To;
  AddArgument(Command, "VALUE", Value, "the value, as the conversion window reads it", true);
  AddArgument(Command, "TYPE", Type, "the unit type (numora-cli units lists them)", true);
  AddArgument(Command, "FROM", From, "the unit of VALUE (numora-cli units TYPE lists them)", true);
  AddArgument(Command, "TO", To, "the unit to convert to", true);
  OnRun(Command, [] { return RunConvert(*Value, *Type, *From, *To); });
}

void SetUpUnits(CLI::App& Parent) {
  CLI::App& Command =
      AddCommand(Parent, "units", "units [TYPE]", "Lists the unit types, or the units of one.", 2);
  static std::optional<std::string> Type;
  AddArgument(Command, "TYPE", Type, "the unit type whose units to list", false);
  OnRun(Command, [] { return RunUnits(Type); });
}

}  // namespace

NUMORA_CLI_COMMAND(convert, "convert", SetUpConvert);
NUMORA_CLI_COMMAND(units, "units", SetUpUnits);

}  // namespace numora::cli
