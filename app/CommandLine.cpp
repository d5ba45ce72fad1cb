#include "CommandLine.h"

#include <QCommandLineParser>
#include <cstdio>

namespace numora {

TNmCommandLine ReadCommandLine(const QStringList& Arguments) {
  QStringList Names;
  for (const TNmToolName& N : NmToolNames())
    Names << QString::fromUtf8(N.Name.data(), qsizetype(N.Name.size()));

  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      QStringLiteral("Numora Pro: a scientific calculator with a paper tape, and its tools."));
  const QCommandLineOption HelpOption = Parser.addHelpOption();
  const QCommandLineOption VersionOption = Parser.addVersionOption();
  const QCommandLineOption ToolOption(QStringLiteral("tool"),
                                      QStringLiteral("Opens a tool beside the calculator: %1.")
                                          .arg(Names.join(QStringLiteral(", "))),
                                      QStringLiteral("name"));
  Parser.addOption(ToolOption);
  Parser.addPositionalArgument(
      QStringLiteral("file"),
      QStringLiteral("An Excel 97 workbook (.xls) to open in the spreadsheet."),
      QStringLiteral("[file]"));

  TNmCommandLine Result;
  if (!Parser.parse(Arguments)) {
    Result.Error = Parser.errorText();
    return Result;
  }
  if (Parser.isSet(HelpOption)) {
    // Read before the application object exists, the parser cannot know the program's name.
    QString Help = Parser.helpText();
    Help.replace(QStringLiteral("<executable_name>"), QCoreApplication::applicationName());
    std::fputs(qPrintable(Help), stdout);
    Result.Exit = true;
    return Result;
  }
  if (Parser.isSet(VersionOption)) {
    std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                qPrintable(QCoreApplication::applicationVersion()));
    Result.Exit = true;
    return Result;
  }
  if (Parser.isSet(ToolOption)) {
    const QString Name = Parser.value(ToolOption);
    const auto Tool = FindNmTool(Name.toStdString());
    if (!Tool) {
      Result.Error = QStringLiteral("unknown tool '%1'; the tools are %2")
                         .arg(Name, Names.join(QStringLiteral(", ")));
      return Result;
    }
    Result.Tool = Tool;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() > 1) {
    Result.Error = QStringLiteral("one workbook at a time, not %1").arg(Files.size());
    return Result;
  }
  if (!Files.isEmpty()) Result.Workbook = Files.first();
  return Result;
}

}  // namespace numora
