// The calculator window's paper tape: its trail rules, lines pasted back as values, copied,
// deleted and annotated, shown and hidden, printed, and kept in the tape file between runs.

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

#include "CalcWindowDriver.h"
#include "CommentsDialog.h"
#include "numora/calc/TapeFile.h"
#include "numora/ui/NmQtLocale.h"

using namespace numora;
using numora::test::CalcWindowDriver;
using numora::test::Child;
using numora::test::OnModal;
using numora::test::ReadTapeLines;
using numora::test::ReadText;
using numora::test::WriteText;

namespace {

// Types Text into the comments dialog's field and presses Return, as a user adds a line.
void AddCommentLine(QDialog& Dialog, const QString& Text) {
  auto* Edit = Child<QLineEdit>(Dialog, "CommentEdit");
  Edit->clear();
  QTest::keyClicks(Edit, Text);
  QTest::keyClick(Edit, Qt::Key_Return);
}

QStringList Comments(QDialog& Dialog) {
  QStringList Lines;
  auto* List = Child<QListWidget>(Dialog, "CommentList");
  for (int I = 0; I < List->count(); ++I) Lines << List->item(I)->text();
  return Lines;
}

}  // namespace

class CalcTapeTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CalcWindowDriver> D;

 private slots:
  void initTestCase() { numora::test::PrepareWindowTests(); }
  void init() { D = numora::test::StartedWindow(); }
  void cleanup() { numora::test::EndWindowTest(D); }

  void trailRules() {
    D->Type(QStringLiteral("200%15="));
    QVERIFY(D->Tape().contains(QStringLiteral("% of")));
    QCOMPARE(D->Display(), QStringLiteral("30.00"));
    D->Click("ClearTapeBtn");
    QCOMPARE(D->Tape(), QStringList(10, QString()));
    QCOMPARE(D->Display(), QStringLiteral("0"));
    for (const char* Line : {"a", "b", "c"}) D->W().Link().AddTapeLine(Line);
    QCOMPARE(D->Tape(), (QStringList(7, QString()) + QStringList{"a", "b", "c"}));
    for (int I = 0; I < 8; ++I) D->W().Link().AddTapeLine(std::to_string(I));
    QCOMPARE(D->Tape().size(), 11);
    QVERIFY(!D->Tape().first().isEmpty());
  }

  void pasteFromATapeLine() {
    D->Type(QStringLiteral("5+"));
    D->SetTape({QStringLiteral("[M: 1,212.00 ]"), QStringLiteral("- - - - - - - - - - -"),
                QString(), QStringLiteral("  42.5  ")});
    D->TapeList()->setCurrentRow(0);
    D->Click("PasteFromTapeBtn");
    QCOMPARE(D->W().Link().CurrentValue(), 1212.0L);
    QVERIFY(!D->W().OperatorPending());
    D->TapeList()->setCurrentRow(1);
    D->Click("PasteFromTapeBtn");
    QCOMPARE(D->Display(), QStringLiteral("0.00"));
    // A double click on a line pastes it.
    QListWidget* List = D->TapeList();
    const QPoint At = List->visualItemRect(List->item(3)).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, At);
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, At);
    QCOMPARE(D->Display(), QStringLiteral("42.50"));
    const QString Shown = D->Display();
    D->TapeList()->setCurrentRow(2);  // an empty line holds nothing to paste
    D->Click("PasteFromTapeBtn");
    QCOMPARE(D->Display(), Shown);
  }

  void copyAndDeleteLines() {
    D->Type(QStringLiteral("1+2="));
    D->Click("CopyTapeBtn");
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString(QStringLiteral("\r\n")).repeated(5) +
                 QStringLiteral("1.00\r\n+\r\n2.00\r\n=\r\n3.00\r\n"));
    D->TapeList()->setCurrentRow(6);
    D->Click("CopyLineBtn");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+"));

    // The tape's context menu deletes the selected line.
    QListWidget* List = D->TapeList();
    auto* Menu = Child<QMenu>(D->W(), "TapeMenu");
    const QPoint At = List->visualItemRect(List->item(6)).center();
    QContextMenuEvent Event(QContextMenuEvent::Mouse, At, List->viewport()->mapToGlobal(At));
    QApplication::sendEvent(List->viewport(), &Event);
    QTRY_VERIFY(Menu->isVisible());
    Child<QAction>(*Menu, "DeleteTapeLineAction")->trigger();
    Menu->close();
    QCOMPARE(D->TapeEnd(4), (QStringList{"1.00", "2.00", "=", "3.00"}));
    D->Click("CopyTapeBtn");
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(
        QStringLiteral("\r\n1.00\r\n2.00\r\n=\r\n3.00\r\n")));
  }

  void commentsDialogAcceptAndCancel() {
    bool Seen = false;
    OnModal(QStringLiteral("CommentsDialog"), [&Seen](QDialog& Dialog) {
      Seen = true;
      auto* Edit = Child<QLineEdit>(Dialog, "CommentEdit");
      AddCommentLine(Dialog, QStringLiteral("%"));
      QCOMPARE(Edit->selectedText(), QStringLiteral("%"));
      QTest::keyClick(Edit, Qt::Key_Escape);  // empties the field, keeps the dialog
      QCOMPARE(Edit->text(), QString());
      QVERIFY(Dialog.isVisible());
      AddCommentLine(Dialog, QStringLiteral("   "));  // blank: not added
      AddCommentLine(Dialog, QStringLiteral("  two  "));
      QCOMPARE(Comments(Dialog), (QStringList{"%", "  two  "}));
      QTest::mouseClick(Child<QPushButton>(Dialog, "AcceptBtn"), Qt::LeftButton);
    });
    D->Click("CommentBtn");
    QVERIFY(Seen);
    QCOMPARE(D->TapeEnd(4), (QStringList{"---Comment---", "% of", "  two  ", "-------------"}));

    const QStringList Before = D->Tape();
    OnModal(QStringLiteral("CommentsDialog"), [](QDialog& Dialog) {
      AddCommentLine(Dialog, QStringLiteral("dropped"));
      QTest::mouseClick(Child<QPushButton>(Dialog, "CancelBtn"), Qt::LeftButton);
    });
    D->Click("CommentBtn");
    QCOMPARE(D->Tape(), Before);
    OnModal(QStringLiteral("CommentsDialog"), [](QDialog& Dialog) {
      AddCommentLine(Dialog, QStringLiteral("gone"));
      QTest::mouseClick(Child<QToolButton>(Dialog, "ClearCommentsBtn"), Qt::LeftButton);
      QTest::mouseClick(Child<QPushButton>(Dialog, "AcceptBtn"), Qt::LeftButton);
    });
    D->Click("CommentBtn");
    QCOMPARE(D->Tape(), Before);  // no comments: no empty block
  }

  void commentTimeAndDateTexts() {
    QCOMPARE(CommentsDialog::TimeText(QTime(15, 7)), QStringLiteral("03:07 PM"));
    QCOMPARE(CommentsDialog::TimeText(QTime(0, 30)), QStringLiteral("12:30 AM"));
    QCOMPARE(CommentsDialog::TimeText(QTime(12, 0)), QStringLiteral("12:00 PM"));
    QVERIFY(CommentsDialog::DateText(QDate(2007, 10, 18)).endsWith(QStringLiteral("18, 2007")));
  }

  void paperToggleRestoresTheWindowSize() {
    QWidget* Paper = Child(D->W(), "TapePanel");
    QCOMPARE(D->W().size(), QSize(246, 477 + D->MenuHeight()));
    D->Click("PaperBtn");
    QCOMPARE(D->W().size(), QSize(246, 299 + D->MenuHeight()));
    QVERIFY(!Paper->isVisible());
    D->Click("PaperBtn");
    QCOMPARE(D->W().size(), QSize(246, 477 + D->MenuHeight()));
    QVERIFY(Paper->isVisible());
  }

  void theTapeSurvivesARestart() {
    D->Type(QStringLiteral("12+3*2"));
    QTest::keyClick(&D->W(), Qt::Key_Return);
    const QString TapeFile = D->TapeFile();
    D->Stop();
    const QString Saved = ReadText(TapeFile);
    QVERIFY(Saved.startsWith(QStringLiteral("12.00\r\n+\r\n3.00\r\n")));
    QVERIFY(ReadTapeLines(TapeFile).endsWith(QStringLiteral("=\r\n18.00\r\n--End--\r\n")));

    D->Start();
    QCOMPARE(D->Tape().last(), QStringLiteral("--End--"));
    QCOMPARE(D->Tape().first(), QStringLiteral("12.00"));
    QCOMPARE(D->TapeList()->currentRow(), D->Tape().size() - 1);
    D->Stop();  // nothing added: the file is written back unchanged, one "--End--"
    QCOMPARE(ReadText(TapeFile), Saved);

    D->Start();
    D->Type(QStringLiteral("7="));
    D->Stop();
    const QString Twice = ReadTapeLines(TapeFile);
    QCOMPARE(Twice.count(QStringLiteral("--End--")), 2);
    QVERIFY(Twice.endsWith(QStringLiteral("=\r\n7.00\r\n--End--\r\n")));
  }

  // Each change reaches the files a moment later, not only at exit: a crash or a kill
  // loses at most the last calculation.
  void theFilesAreWrittenDuringTheRun() {
    const QString TapeFile = D->TapeFile();
    D->Type(QStringLiteral("12+3="));
    QTRY_COMPARE(ReadTapeLines(TapeFile),
                 QStringLiteral("12.00\r\n+\r\n3.00\r\n=\r\n15.00\r\n--End--\r\n"));
    D->Type(QStringLiteral("*2="));
    QTRY_VERIFY(ReadTapeLines(TapeFile).endsWith(QStringLiteral("=\r\n30.00\r\n--End--\r\n")));
    // A deleted line too.
    D->TapeList()->setCurrentRow(D->Tape().size() - 1);
    Child<QAction>(D->W(), "DeleteTapeLineAction")->trigger();
    QTRY_VERIFY(ReadTapeLines(TapeFile).endsWith(QStringLiteral("*\r\n2.00\r\n=\r\n--End--\r\n")));
    // The settings: the memory, the decimals.
    D->Click("MemoryAddBtn");
    QTRY_VERIFY(ReadText(D->IniPath()).contains(QStringLiteral("Memory=30\n")));
    Child<QSpinBox>(D->W(), "DecimalsSpin")->setValue(4);
    QTRY_VERIFY(ReadText(D->IniPath()).contains(QStringLiteral("Decimals=4\n")));
  }

  // "Clear" on a tape full of work can be taken back until the next line comes.
  void clearingTheTapeCanBeUndone() {
    const QString TapeFile = D->TapeFile();
    D->Type(QStringLiteral("12+3="));
    D->W().Link().AddTapeLine("note");
    const QStringList Typed = D->Tape();
    QToolButton* Clear = D->Button("ClearTapeBtn");
    auto* Undo = Child<QAction>(D->W(), "UndoClearAction");
    QVERIFY(!Undo->isEnabled());
    QTRY_VERIFY(ReadTapeLines(TapeFile).contains(QStringLiteral("note\r\n--End--")));

    D->Click("ClearTapeBtn");
    QCOMPARE(D->Tape(), QStringList(10, QString()));
    QCOMPARE(Clear->accessibleName(), QStringLiteral("Undo Clear"));
    QVERIFY(Undo->isEnabled());
    // Until the next line the file keeps the tape: a crash now would lose nothing.
    QTest::qWait(400);
    QVERIFY(ReadTapeLines(TapeFile).contains(QStringLiteral("note\r\n--End--")));
    D->Click("ClearTapeBtn");  // the same button brings it back
    QCOMPARE(D->Tape(), Typed);
    QVERIFY(!Undo->isEnabled());

    // Ctrl+Z does it as well.
    D->Click("ClearTapeBtn");
    QTest::keyClick(&D->W(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(D->Tape(), Typed);

    // The next calculation ends the chance: the button clears again.
    D->Click("ClearTapeBtn");
    D->Type(QStringLiteral("7+"));
    QVERIFY(!Undo->isEnabled());
    QTest::keyClick(&D->W(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(D->TapeEnd(2), (QStringList{"7.00", "+"}));
    QTRY_COMPARE(ReadTapeLines(TapeFile), QStringLiteral("7.00\r\n+\r\n--End--\r\n"));
    QCOMPARE(Clear->accessibleName(),
             QStringLiteral("Clear Paper Trail and do an All Clear on the Calculator"));
    D->Click("ClearTapeBtn");
    QCOMPARE(D->Tape(), QStringList(10, QString()));
    QVERIFY(Undo->isEnabled());
    // Ending the run with the tape cleared removes the file.
    D->Stop();
    QVERIFY(!QFile::exists(TapeFile));
  }

  void clearingAnEmptyTapeOffersNoUndo() {
    D->Click("ClearTapeBtn");
    QCOMPARE(D->Tape(), QStringList(10, QString()));
    QVERIFY(!Child<QAction>(D->W(), "UndoClearAction")->isEnabled());
    QCOMPARE(D->Button("ClearTapeBtn")->accessibleName(),
             QStringLiteral("Clear Paper Trail and do an All Clear on the Calculator"));
  }

  // A tape file over the 16 MiB cap (older versions refused it, and lost every later run)
  // loads its newest calculations, says so, and keeps the whole file aside.
  void anOversizedTapeLoadsItsNewestPart() {
    const QString TapeFile = D->TapeFile();
    D->Stop();
    QByteArray Big;  // long operands keep the list short
    for (int I = 0; Big.size() <= qsizetype(MaxTapeBytes); ++I)
      Big += QByteArray::number(I).rightJustified(200, '1') + "\r\n+\r\n1.00\r\n=\r\n" +
             QByteArray::number(I + 1).rightJustified(200, '1') + "\r\n";
    Big += "--End--\r\n";
    QVERIFY(WriteText(TapeFile, Big));
    D->Start();
    QTRY_COMPARE(D->Told().size(), 1);
    QVERIFY2(D->Told()[0].contains(QStringLiteral("16 MiB")), qPrintable(D->Told()[0]));
    QVERIFY2(D->Told()[0].contains(QFileInfo(TapeFile).fileName() + QStringLiteral(".old")),
             qPrintable(D->Told()[0]));
    QCOMPARE(QFileInfo(TapeFile + QStringLiteral(".old")).size(), Big.size());
    QVERIFY(D->Tape().size() > 100000);
    QVERIFY(D->Tape().size() < 200000);
    QCOMPARE(D->TapeEnd(1), QStringList{QStringLiteral("--End--")});
    QCOMPARE(D->Tape()[1], QStringLiteral("+"));  // a whole calculation first
    QVERIFY(Big.endsWith(D->Tape().join(QStringLiteral("\r\n")).toUtf8() + "\r\n"));

    D->Type(QStringLiteral("2*3="));
    D->Stop();
    const QString Saved = ReadText(TapeFile);
    QVERIFY(Saved.size() <= qsizetype(MaxTapeBytes));
    QVERIFY(ReadTapeLines(TapeFile).endsWith(QStringLiteral("=\r\n6.00\r\n--End--\r\n")));
    QCOMPARE(D->Told().size(), 1);
    D->Start();  // within the cap now: no message
    QTest::qWait(50);
    QCOMPARE(D->Told().size(), 1);
    QCOMPARE(D->TapeEnd(2), (QStringList{"6.00", "--End--"}));
  }

  // A tape that grows to the cap drops its oldest whole calculations (here comment blocks)
  // and tells the user once.
  void theCapDropsTheOldestCalculationsOnce() {
    const QString TapeFile = D->TapeFile();
    D->Stop();
    QByteArray Full;
    const QByteArray Text(4000, 'x');
    int Blocks = 0;
    while (Full.size() + 4100 < qsizetype(MaxTapeBytes) - 200)
      Full += "---Comment---\r\n" + QByteArray::number(Blocks++) + Text + "\r\n-------------\r\n";
    QVERIFY(WriteText(TapeFile, Full));
    D->Start();
    QCOMPARE(D->Tape().first(), QStringLiteral("---Comment---"));
    QCOMPARE(D->Tape()[1], QStringLiteral("0") + QString::fromLatin1(Text));
    for (int I = 0; I < 20; ++I) D->Type(QStringLiteral("1234567+7654321="));
    D->W().SaveState();
    QTRY_COMPARE(D->Told().size(), 1);
    QVERIFY2(D->Told()[0].contains(QStringLiteral("16 MiB")), qPrintable(D->Told()[0]));
    const QStringList Tape = D->Tape();
    QCOMPARE(Tape.first(), QStringLiteral("---Comment---"));  // whole blocks went
    QVERIFY(Tape[1] != QStringLiteral("0") + QString::fromLatin1(Text));
    QCOMPARE(Tape.last(), QStringLiteral("8,888,888.00"));
    const QString Saved = ReadText(TapeFile);
    QVERIFY(Saved.size() <= qsizetype(TapeTrimBytes));
    QVERIFY(Saved.startsWith(QStringLiteral("---Comment---\r\n")));
    QVERIFY(ReadTapeLines(TapeFile).endsWith(QStringLiteral("=\r\n8,888,888.00\r\n--End--\r\n")));
    // The last block is still there, whole.
    QVERIFY(Saved.contains(QString::number(Blocks - 1) + QString::fromLatin1(Text) +
                           QStringLiteral("\r\n-------------\r\n")));
    // Told once a run.
    for (int I = 0; I < 20; ++I) D->Type(QStringLiteral("1234567+7654321="));
    D->W().SaveState();
    QTest::qWait(50);
    QCOMPARE(D->Told().size(), 1);
  }

  void aTapeOfBlankLinesDeletesTheFile() {
    const QString TapeFile = D->TapeFile();
    QVERIFY(WriteText(TapeFile, "old\r\n--End--\r\n"));
    D->Click("ClearTapeBtn");
    D->W().Link().AddTapeLine("   ");
    D->Stop();
    QVERIFY(!QFile::exists(TapeFile));
  }

  void anUnreadableTapeIsLeftAlone() {
    const QString TapeFile = D->TapeFile();
    D->Stop();
    QFile::remove(TapeFile);
    QVERIFY(QDir().mkdir(TapeFile));  // a folder in the tape file's place
    D->Start();
    QCOMPARE(D->Tape(), QStringList());
    D->Type(QStringLiteral("1+1="));
    D->Stop();
    QVERIFY(QFileInfo(TapeFile).isDir());
    QCOMPARE(D->Told(), QStringList());  // left alone on purpose: not a failed save
    QDir(TapeFile).removeRecursively();
  }

  void aSingleByteTapeIsReadAndKept() {
    const QString TapeFile = D->TapeFile();
    D->Stop();
    QVERIFY(WriteText(TapeFile, "caf\xe9\r\n--End--\r\n"));
    D->Start();
    QCOMPARE(D->Tape().first(), QString::fromUtf8("caf\xc3\xa9"));
    D->Stop();
    QCOMPARE(ReadTapeLines(TapeFile), QString::fromUtf8("caf\xc3\xa9\r\n--End--\r\n"));
  }

  void aFailedTapeSaveIsToldOnceAndLosesNothing() {
    D->Type(QStringLiteral("12+3="));
    const QStringList Typed = D->Tape();
    // A folder took the tape file's place after the start: the tape cannot replace it.
    const QString TapeFile = D->TapeFile();
    QVERIFY(QDir().mkdir(TapeFile));
    D->W().SaveState();
    D->W().SaveState();
    QCOMPARE(D->Told().size(), 1);
    QCOMPARE(D->Recorder().Messages()[0].Title, QStringLiteral("Numora Pro"));
    QCOMPARE(D->Recorder().Messages()[0].Kind, TMessageKind::Warning);
    QVERIFY2(D->Told()[0].contains(QDir::toNativeSeparators(TapeFile)), qPrintable(D->Told()[0]));
    QVERIFY2(D->Told()[0].contains(QStringLiteral("Is a directory")), qPrintable(D->Told()[0]));
    QCOMPARE(D->Tape(), Typed);  // the list is not emptied
    QVERIFY(ReadText(D->IniPath()).contains(QStringLiteral("Decimals=2")));  // settings saved

    // Once the file can be written, everything typed reaches it.
    QVERIFY(QDir(TapeFile).removeRecursively());
    D->Type(QStringLiteral("*2="));
    D->Stop();
    QCOMPARE(D->Told().size(), 1);
    QCOMPARE(ReadTapeLines(TapeFile),
             QStringLiteral("12.00\r\n+\r\n3.00\r\n=\r\n15.00\r\n*\r\n2.00\r\n=\r\n30.00\r\n"
                            "--End--\r\n"));
  }

  // "Save Tape As..." writes the tape as a CSV table or as plain text, chosen by the name.
  void savesTheTapeAsCsvOrText() {
    D->Type(QStringLiteral("12+3="));
    QVERIFY(D->W().findChild<QAction*>(QStringLiteral("SaveTapeAsAction")));
    const QString Csv = QDir(D->Folder()).filePath(QStringLiteral("tape.csv"));
    const QString Text = QDir(D->Folder()).filePath(QStringLiteral("tape.txt"));
    QVERIFY(D->W().SaveTapeTo(Csv));
    QVERIFY(D->W().SaveTapeTo(Text));
    QVERIFY2(ReadText(Csv).endsWith(QStringLiteral("\"12.00\",12\r\n\"+\"\r\n\"3.00\",3\r\n"
                                                   "\"=\"\r\n\"15.00\",15\r\n")),
             qPrintable(ReadText(Csv)));
    QVERIFY(ReadText(Text).endsWith(QStringLiteral("12.00\n+\n3.00\n=\n15.00\n")));
    QVERIFY(!D->W().SaveTapeTo(QDir(D->Folder()).filePath(QStringLiteral("no/such/tape.csv"))));
    QCOMPARE(D->Told().size(), 1);
  }

  void printsTheTapeAsItsOwnJob() {
    D->Type(QStringLiteral("1+2="));
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    const QString Pdf = QDir(D->Folder()).filePath(QStringLiteral("tape.pdf"));
    Printer.setOutputFileName(Pdf);
    D->W().PrintTape(Printer);
    QCOMPARE(Printer.docName(), QStringLiteral("Numora PaperTrail"));
    QFile F(Pdf);
    QVERIFY(F.open(QIODevice::ReadOnly));
    QVERIFY(F.readAll().startsWith("%PDF"));
  }
};

QTEST_MAIN(CalcTapeTest)
#include "CalcTapeTest.moc"
