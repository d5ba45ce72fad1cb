#include "SheetValidation.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>

#include "numora/ui/UserPrompts.h"

namespace numora {

bool KeepRefusedEntry(UserPrompts& Prompts, const sheet::Validation& Rule) {
  const QString Title = Rule.ErrorTitle.empty() ? QStringLiteral("Invalid entry")
                                                : QString::fromStdString(Rule.ErrorTitle);
  QString Text = Rule.ErrorText.empty()
                     ? QStringLiteral(
                           "The value entered is not valid: this cell only takes "
                           "certain values.")
                     : QString::fromStdString(Rule.ErrorText);
  switch (Rule.ErrorStyle) {
    case sheet::ValidationErrorStyle::Stop:
      Prompts.Message(TMessageKind::Error, Title, Text);
      return false;
    case sheet::ValidationErrorStyle::Warning:
      Text += QStringLiteral("\n\nKeep this entry?");
      return Prompts.Ask(TMessageKind::Warning, Title, Text, pbYes | pbNo) == pbYes;
    case sheet::ValidationErrorStyle::Information:
      return Prompts.Ask(TMessageKind::Information, Title, Text, pbOk | pbCancel) == pbOk;
  }
  return false;
}

void OfferValidationList(QLineEdit& Editor, const sheet::Sheet& S, int Col, int Row) {
  const sheet::Validation* Rule = S.ValidationAt(Col, Row);
  if (!Rule || Rule->Type != sheet::ValidationType::List || !Rule->DropDown) return;
  QStringList Items;
  for (const std::string& Item : S.ValidationList(Col, Row)) Items << QString::fromStdString(Item);
  if (Items.isEmpty()) return;
  auto* List = new QCompleter(new QStringListModel(Items, &Editor), &Editor);
  // Every item is offered, whatever is typed, in the list's own order.
  List->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  List->setCaseSensitivity(Qt::CaseInsensitive);
  List->setModelSorting(QCompleter::UnsortedModel);
  List->popup()->setAccessibleName(QStringLiteral("Allowed values"));
  Editor.setCompleter(List);
  // Shown once the editor is in place.
  QTimer::singleShot(0, &Editor, [List] { List->complete(); });
}

}  // namespace numora
