#pragma once
// The workbook the spreadsheet shows, apart from any window: its file, whether it holds
// changes not saved, and the file commands with the questions they ask (New, Open, Save,
// Save As, and what happens to unsaved changes before the workbook is replaced).
//
// A workbook without a file is the scratch workbook: it is kept in "Default.xls" in the
// data folder (loaded when nothing else was opened, saved when the program ends or another
// workbook takes its place). A workbook opened from a file, or saved as one, belongs to
// that file: its cells go nowhere else, and its unsaved changes are never dropped without
// the user's answer.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"
#include "numora/sheet/WorkbookCheck.h"

namespace numora {

class UserPrompts;

class SheetDocument : public QObject {
  Q_OBJECT
 public:
  // DataFolder holds "Default.xls". Nothing is read until LoadDefault or Open.
  SheetDocument(const QString& DataFolder, UserPrompts& Prompts, QObject* Parent = nullptr);
  ~SheetDocument() override;

  sheet::Workbook& Book() { return *FBook; }
  UserPrompts& Prompts() { return FPrompts; }

  // The workbook's file; empty for the scratch workbook.
  const QString& FileName() const { return FFileName; }
  bool IsScratch() const { return FFileName.isEmpty(); }
  QString DefaultFile() const;
  // The window caption: the file name with Qt's modified mark "[*]", or "Numora
  // Spreadsheet" for the scratch workbook.
  QString Caption() const;

  // The results the file last read saved with its formulas (for Check Workbook); empty
  // after New.
  const std::vector<sheet::SavedResult>& SavedResults() const { return FSaved; }
  // Whether cells were inserted, deleted, sorted or sheets deleted since: the results then
  // stand where the file had them, not always where their formulas are now.
  bool SavedResultsMoved() const { return FSavedMoved; }

  bool Modified() const { return FModified; }
  void SetModified(bool Modified);
  // Counts the changes made to the workbook (for copies made in the background).
  unsigned long ChangeCount() const { return FChanges; }

  // Loads Default.xls once, when nothing else was loaded (a file that cannot be read is
  // set aside as Default.xls.damaged when the scratch workbook is next saved).
  void LoadDefault();
  bool Started() const { return FStarted; }

  // The commands. Each answers whether it was done; failures were told to the user.
  // New, Open and Revert first settle unsaved changes (MayReplace).
  bool New();
  bool Open(const QString& File);
  bool ChooseAndOpen();
  // Writes the workbook's file; the scratch workbook asks for a name (Save As).
  bool Save();
  bool ChooseAndSaveAs();
  // Saves under File with its extension replaced by ".xls" (XlsName); asks before
  // replacing an existing file of that name. The workbook then belongs to that file.
  bool SaveAs(const QString& File);
  // The name SaveAs writes for File: "report.v2" gives "report.xls"; a CSV name stays.
  static QString XlsName(const QString& File);
  // Files ending in .csv are comma-separated text: Open reads them into one sheet,
  // Save writes the active sheet's cells as shown. Their separator is asked for through
  // the asker when set (the window's dialog; empty answer is Cancel), else the locale's.
  static bool IsCsv(const QString& File);
  using TCsvAsker = std::function<std::optional<char>(const QString& File, bool Saving)>;
  void SetCsvAsker(TCsvAsker Ask) { FAskCsv = std::move(Ask); }
  char CsvSeparator() const { return FCsvSeparator; }
  // The scratch workbook into Default.xls (as the program ends); warnings are told.
  bool SaveDefault();
  // Back to what the file holds, dropping the changes (asks nothing).
  bool Revert();
  // Takes the workbook of a recovery copy as the unsaved state of File (empty: scratch).
  bool Restore(const QString& Copy, const QString& File);

  // Before the workbook is replaced or closed: the scratch workbook is kept in Default.xls;
  // unsaved changes to a file are saved or discarded as the user answers. False when the
  // user cancelled (or saving failed), and nothing changed. Why ends the question "Save
  // them before ...?": "quitting", "opening book.xls".
  bool MayReplace(const QString& Why);
  // The user let the unsaved changes go (the program ends without them): the workbook
  // counts as unmodified, so that nothing asks about them again.
  void DropChanges();

 signals:
  // Before the workbook is read for saving: views commit text still being typed.
  void Committing();
  // The file, the modified state or the whole contents changed.
  void StateChanged();
  // The contents were replaced as a whole (New, Open, Revert, Restore).
  void Replaced();
  // A change the file would hold was made (each one, after the modified state is set).
  void Edited();

 private:
  class TObserver;
  void Changed(const sheet::ChangeNotice& Notice);
  // False with Error empty when the user cancelled the password an encrypted file asked for
  // (asked only when AskPassword).
  bool Load(const QString& File, std::vector<std::string>& Warnings, QString& Error,
            bool AskPassword = true);
  bool LoadCsv(const QString& File, QString& Error);
  std::optional<char> AskCsv(const QString& File, bool Saving);
  bool WriteTo(const QString& Target, const QString& Shown);
  void SetFile(const QString& File);
  void TellWarnings(const QString& Text, const std::vector<std::string>& Warnings);

  QString FFolder;
  UserPrompts& FPrompts;
  std::unique_ptr<sheet::Workbook> FBook;
  std::unique_ptr<TObserver> FObserver;
  std::vector<sheet::SavedResult> FSaved;
  bool FSavedMoved = false;
  QString FFileName;
  bool FModified = false;
  bool FLoading = false;
  bool FStarted = false;
  bool FDefaultDamaged = false;  // Default.xls could not be read
  unsigned long FChanges = 0;
  TCsvAsker FAskCsv;
  char FCsvSeparator = ',';
};

}  // namespace numora
