#pragma once
// How the program tells the user something and asks: messages, questions and the file
// dialogs go through one interface, so that a window never opens a box of its own and tests
// answer in place of the user (tests/support/PromptRecorder.h).

#include <QString>

class QWidget;

namespace numora {

enum class TMessageKind { Information, Warning, Error, Question };

// The buttons of a question, and the answer: the button pressed.
enum TPromptButton : unsigned {
  pbOk = 1u << 0,
  pbCancel = 1u << 1,
  pbYes = 1u << 2,
  pbNo = 1u << 3,
  pbSave = 1u << 4,
  pbDiscard = 1u << 5,
};

enum class TFileChoice { Open, Save };

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;

  // A message with an OK button, waiting for it. Details (one item a line) can be unfolded
  // below the text: what a file could not keep, for example.
  virtual void Message(TMessageKind Kind, const QString& Title, const QString& Text,
                       const QString& Details = {}) = 0;
  // A question answered by one of Buttons; closing the box answers pbCancel when it is
  // offered, else the last button.
  virtual TPromptButton Ask(TMessageKind Kind, const QString& Title, const QString& Text,
                            unsigned Buttons) = 0;
  // A file to open or to save as; empty when the user cancelled. Filter as QFileDialog takes
  // it; Suffix (without the dot) is added to a name typed without one; Start is the file or
  // folder the dialog starts at. A save dialog does not ask about replacing a file: the
  // caller asks for the name it will really write.
  virtual QString ChooseFile(TFileChoice Choice, const QString& Title, const QString& Filter,
                             const QString& Suffix, const QString& Start) = 0;
  // A password typed by the user (shown as dots), such as the one that opens a file; false
  // when the user cancelled.
  virtual bool AskPassword(const QString& Title, const QString& Text, QString& Password) = 0;

  // Unsaved changes: pbSave, pbDiscard or pbCancel.
  TPromptButton AskSaveChanges(const QString& Title, const QString& Text) {
    return Ask(TMessageKind::Warning, Title, Text, pbSave | pbDiscard | pbCancel);
  }
  // A Yes/No question; true for Yes.
  bool Confirm(const QString& Title, const QString& Text) {
    return Ask(TMessageKind::Question, Title, Text, pbYes | pbNo) == pbYes;
  }
};

// The prompts as message boxes and file dialogs, over the active window (or Parent when no
// window of the program is active).
class DialogPrompts : public UserPrompts {
 public:
  explicit DialogPrompts(QWidget* Parent = nullptr) : FParent(Parent) {}
  void SetParent(QWidget* Parent) { FParent = Parent; }

  void Message(TMessageKind Kind, const QString& Title, const QString& Text,
               const QString& Details = {}) override;
  TPromptButton Ask(TMessageKind Kind, const QString& Title, const QString& Text,
                    unsigned Buttons) override;
  QString ChooseFile(TFileChoice Choice, const QString& Title, const QString& Filter,
                     const QString& Suffix, const QString& Start) override;
  bool AskPassword(const QString& Title, const QString& Text, QString& Password) override;

 private:
  QWidget* Owner() const;
  QWidget* FParent;
};

}  // namespace numora
