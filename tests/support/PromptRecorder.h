#pragma once
// The user as tests play it: records every message, question and file dialog the program
// shows, and answers from queues the test fills (then from the defaults).

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "numora/ui/UserPrompts.h"

namespace numora::test {

class PromptRecorder : public UserPrompts {
 public:
  struct TPrompt {
    enum TType { Message, Question, Password } Type;
    TMessageKind Kind;
    QString Title, Text, Details;
    unsigned Buttons = 0;  // a question's buttons
  };
  std::vector<TPrompt> Prompts;  // messages, questions and password prompts
  QStringList FileDialogs;       // the titles of the file dialogs shown
  QStringList FileStarts;        // the file or folder each of them started at

  // Questions take the next queued answer, else Answer. An answer the question does not
  // offer counts in Unexpected and answers Cancel (or the last button), as closing the box.
  std::deque<TPromptButton> Answers;
  TPromptButton Answer = pbOk;
  int Unexpected = 0;
  // Password prompts take the next queued password; none left is Cancel.
  std::deque<QString> Passwords;
  // File dialogs take the next queued name, else File ("" is Cancel).
  std::deque<QString> Files;
  QString File;

  void Message(TMessageKind Kind, const QString& Title, const QString& Text,
               const QString& Details = {}) override {
    Prompts.push_back({TPrompt::Message, Kind, Title, Text, Details, pbOk});
  }
  TPromptButton Ask(TMessageKind Kind, const QString& Title, const QString& Text,
                    unsigned Buttons) override {
    Prompts.push_back({TPrompt::Question, Kind, Title, Text, {}, Buttons});
    TPromptButton A = Answer;
    if (!Answers.empty()) {
      A = Answers.front();
      Answers.pop_front();
    }
    if (Buttons & A) return A;
    ++Unexpected;
    return (Buttons & pbCancel) ? pbCancel : pbNo;
  }
  QString ChooseFile(TFileChoice, const QString& Title, const QString&, const QString&,
                     const QString& Start) override {
    FileDialogs << Title;
    FileStarts << Start;
    if (Files.empty()) return File;
    const QString F = Files.front();
    Files.pop_front();
    return F;
  }

  bool AskPassword(const QString& Title, const QString& Text, QString& Password) override {
    Prompts.push_back({TPrompt::Password, TMessageKind::Question, Title, Text, {}, 0});
    if (Passwords.empty()) return false;
    Password = Passwords.front();
    Passwords.pop_front();
    return true;
  }

  // The prompts of one type, in order.
  std::vector<TPrompt> Of(TPrompt::TType Type) const {
    std::vector<TPrompt> Found;
    for (const TPrompt& P : Prompts)
      if (P.Type == Type) Found.push_back(P);
    return Found;
  }
  std::vector<TPrompt> Questions() const { return Of(TPrompt::Question); }
  std::vector<TPrompt> Messages() const { return Of(TPrompt::Message); }
  // Every text shown, messages and questions, with their details.
  QStringList Texts() const {
    QStringList T;
    for (const TPrompt& P : Prompts) T << P.Text + (P.Details.isEmpty() ? "" : "\n" + P.Details);
    return T;
  }
};

}  // namespace numora::test
