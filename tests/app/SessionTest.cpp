// The session and its spreadsheet document driven as a user would, through the real
// spreadsheet window, with a recorder answering the questions: which file each command
// writes, what is asked before unsaved changes could be lost, how a file is saved, the
// warnings of a save, Default.xls from one run to the next and the recovery copy after a
// crash.

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "PromptRecorder.h"
#include "Session.h"
#include "numora/calc/CalcWindow.h"
#include "numora/sheet/SheetWindow.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora {

namespace {

const QString Fixtures = QStringLiteral(NUMORA_FIXTURES_DIR);

QByteArray Digest(const QString& File) {
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha256);
}

// A cell of a workbook file as our reader shows it ("" when the file cannot be read).
QString CellIn(const QString& File, int Col, int Row) {
  sheet::Workbook Book;
  try {
    xls::LoadWorkbook(QFile::encodeName(File).toStdString(), Book);
  } catch (const std::exception&) {
    return {};
  }
  return QString::fromStdString(Book.GetSheet(0).GetCell(Col, Row).DisplayText());
}

// One run of the program after another over one data folder.
struct TRig {
  QTemporaryDir Dir;
  test::PromptRecorder Prompts;
  std::unique_ptr<Session> S;

  TRig() { Begin(); }
  ~TRig() {
    if (S) End();
  }
  // The program starts (with a workbook on its command line).
  void Begin(const QString& Workbook = {}, int RecoveryInterval = SheetRecovery::kInterval) {
    S = std::make_unique<Session>(Dir.path(), Prompts);
    S->Start(Workbook, RecoveryInterval);
  }
  // The program ends: cleanly, or for a signal (Clean false).
  void End(bool Clean = true) {
    S->Finish(Clean);
    S.reset();
  }
  // The program is killed: nothing runs at its end.
  void Kill() {
    S->Recovery().Wait();
    S.reset();
  }
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  QString Default() const { return Path(QStringLiteral("Default.xls")); }
  // A workbook file made by another program (xlwt), to open.
  QString Copy(const QString& Name) {
    const QString File = Path(Name);
    QFile::remove(File);
    QFile::copy(Fixtures + QStringLiteral("/xls/xlwt-basic.xls"), File);
    QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner);
    return File;
  }
  SheetWindow& W() { return S->Sheet(); }
  SheetDocument& Doc() { return S->Document(); }
  // Types Text into a cell through the edit bar and Enter.
  void Type(int Col, int Row, const QString& Text) {
    S->ShowSheet();
    W().Book().ActiveSheet().SetSelection(sheet::CellRect(Col, Row));
    W().CellEdit()->selectAll();
    QTest::keyClicks(W().CellEdit(), Text);
    QTest::keyClick(W().CellEdit(), Qt::Key_Return);
  }
  // Ctrl+S in the spreadsheet window.
  void PressSave() {
    W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&W()));
    QWidget* Focus = QApplication::focusWidget();
    QTest::keyClick(Focus ? Focus : &W(), Qt::Key_S, Qt::ControlModifier);
  }
  QString Shown(int Col, int Row) {
    return QString::fromStdString(Doc().Book().ActiveSheet().GetCell(Col, Row).DisplayText());
  }
  void Trigger(const char* Name) {
    QAction* A = W().Action(QString::fromLatin1(Name));
    QVERIFY2(A, Name);
    A->trigger();
  }
  int Questions() const { return int(Prompts.Questions().size()); }
  QString LastText() const {
    return Prompts.Prompts.empty() ? QString() : Prompts.Prompts.back().Text;
  }
};

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  // Opening a file, editing and saving it changes that file and nothing else; quitting
  // after another edit asks, and Discard leaves the file as saved. Default.xls, the
  // scratch workbook of earlier runs, is never touched.
  void openEditSaveChangesThatFileAndNothingElse() {
    TRig R;
    R.Type(0, 0, QStringLiteral("scratch"));
    R.End();
    const QByteArray Scratch = Digest(R.Default());
    QVERIFY(!Scratch.isEmpty());

    const QString Budget = R.Copy(QStringLiteral("budget.xls"));
    R.Begin(Budget);
    QCOMPARE(R.Doc().FileName(), Budget);
    QCOMPARE(R.W().windowTitle(), Budget + QStringLiteral("[*]"));
    QVERIFY(!R.W().isWindowModified());
    R.Type(0, 30, QStringLiteral("123"));
    QVERIFY(R.W().isWindowModified());
    R.PressSave();
    QVERIFY(!R.W().isWindowModified());
    QCOMPARE(R.Questions(), 0);
    R.Type(0, 31, QStringLiteral("not kept"));
    R.Prompts.Answer = pbDiscard;
    QVERIFY(R.S->MayQuit());
    R.End();
    QCOMPARE(R.Questions(), 1);
    QCOMPARE(R.Prompts.Questions()[0].Buttons, unsigned(pbSave | pbDiscard | pbCancel));
    QVERIFY(R.Prompts.Questions()[0].Text.contains(QStringLiteral("budget.xls")));

    QCOMPARE(CellIn(Budget, 0, 30), QStringLiteral("123"));
    QCOMPARE(CellIn(Budget, 0, 31), QString());
    QCOMPARE(Digest(R.Default()), Scratch);
    QVERIFY(R.Prompts.Messages().empty());
    // The next plain start shows the scratch workbook again.
    R.Begin();
    QCOMPARE(R.Shown(0, 0), QStringLiteral("scratch"));
  }

  void defaultWorkbookLivesAcrossARestart() {
    TRig R;
    R.Type(0, 0, QStringLiteral("42"));
    R.Type(0, 1, QStringLiteral("=A1*2"));
    QCOMPARE(R.W().windowTitle(), QStringLiteral("Numora Spreadsheet[*]"));
    R.End();
    QVERIFY(QFile::exists(R.Default()));
    R.Begin();
    // Loaded at start; the window is made when it is first needed.
    QVERIFY(!R.S->HasSheetWindow());
    QCOMPARE(R.Shown(0, 1), QStringLiteral("84"));
    QCOMPARE(R.W().StatusText(0), QString());
    // Unmodified, it is not written again.
    QVERIFY(QFile::remove(R.Default()));
    R.End();
    QVERIFY(!QFile::exists(R.Default()));
    QCOMPARE(R.Questions(), 0);
  }

  void unreadableDefaultWorkbookIsKept() {
    TRig R;
    R.End();
    {
      QFile F(R.Default());
      QVERIFY(F.open(QIODevice::WriteOnly));
      F.write("not a workbook");
    }
    R.Begin();
    QVERIFY(R.Doc().Book().ActiveSheet().GetCell(0, 0).IsEmpty());
    R.Type(0, 0, QStringLiteral("7"));
    R.End();
    QFile Kept(R.Default() + QStringLiteral(".damaged"));
    QVERIFY(Kept.open(QIODevice::ReadOnly));
    QCOMPARE(Kept.readAll(), QByteArray("not a workbook"));
    R.Begin();
    QCOMPARE(R.Shown(0, 0), QStringLiteral("7"));
  }

  // The scratch workbook is kept in Default.xls when a file takes its place: nothing to
  // ask, it goes where the end of the program would put it.
  void scratchWorkbookIsKeptWhenAFileIsOpened() {
    TRig R;
    R.Type(0, 0, QStringLiteral("scratch"));
    const QString Budget = R.Copy(QStringLiteral("budget.xls"));
    QVERIFY(R.S->OpenWorkbook(Budget));
    QCOMPARE(R.Questions(), 0);
    QCOMPARE(CellIn(R.Default(), 0, 0), QStringLiteral("scratch"));
    QCOMPARE(R.Doc().FileName(), Budget);
    R.End();
    QCOMPARE(CellIn(R.Default(), 0, 0), QStringLiteral("scratch"));
  }

  // Default.xls that cannot be written at the end: the reason is told and the changes wait
  // in the recovery copy for the next start.
  void scratchChangesWaitWhenDefaultCannotBeWritten() {
    TRig R;
    R.Type(0, 0, QStringLiteral("first"));
    R.End();
    QVERIFY(::chmod(QFile::encodeName(R.Default()), 0444) == 0);
    R.Begin();
    R.Type(0, 0, QStringLiteral("second"));
    R.End();
    QCOMPARE(R.Prompts.Messages().size(), size_t(1));
    QVERIFY2(R.LastText().contains(QStringLiteral("read-only")), qPrintable(R.LastText()));
    QCOMPARE(CellIn(R.Default(), 0, 0), QStringLiteral("first"));
    R.Prompts.Answer = pbYes;
    R.Begin();
    QCOMPARE(R.Questions(), 1);
    QCOMPARE(R.Shown(0, 0), QStringLiteral("second"));
    QVERIFY(R.Doc().IsScratch() && R.Doc().Modified());
    QVERIFY(::chmod(QFile::encodeName(R.Default()), 0644) == 0);
  }

  // Every way the workbook of a file can be replaced or closed asks first; Cancel keeps
  // everything as it was, Save writes the file, Discard leaves the file as it was.
  void unsavedChangesAreNeverDroppedWithoutAsking_data() {
    // The row names are joined here: GCC 12 at -O3 reads addRow's "%s" arguments as null.
    static const std::pair<const char*, decltype(pbSave)> kAnswers[] = {
        {"Save", pbSave}, {"Discard", pbDiscard}, {"Cancel", pbCancel}};
    QTest::addColumn<QString>("Action");
    QTest::addColumn<int>("Answer");
    for (const char* Action : {"New", "Open", "open from the command line or a second start",
                               "close the window", "quit the program"})
      for (const auto& [Name, Answer] : kAnswers)
        QTest::newRow(QByteArray(Action).append(", ").append(Name).constData())
            << QString::fromLatin1(Action) << int(Answer);
  }
  void unsavedChangesAreNeverDroppedWithoutAsking() {
    QFETCH(QString, Action);
    QFETCH(int, Answer);
    TRig R;
    const QString Budget = R.Copy(QStringLiteral("budget.xls"));
    const QString Other = R.Copy(QStringLiteral("other.xls"));
    const QByteArray Before = Digest(Budget);
    QVERIFY(R.S->OpenWorkbook(Budget));
    R.Type(0, 30, QStringLiteral("changed"));
    R.Prompts.Answer = TPromptButton(Answer);
    R.Prompts.File = Other;

    bool Done = false;
    QWidget Owner;
    CalcWindow Calc(R.S->Data(), R.Prompts, &Owner);
    Calc.SetCloseGuard([&R] { return R.S->MayQuit(); });
    if (Action == QStringLiteral("New")) {
      R.Trigger("actNew");
      Done = R.Doc().IsScratch();
    } else if (Action == QStringLiteral("Open")) {
      R.Trigger("actOpenSpreadSheet");
      Done = R.Doc().FileName() == Other;
    } else if (Action.startsWith(QStringLiteral("open from"))) {
      Done = R.S->OpenWorkbook(Other);
      QCOMPARE(Done, R.Doc().FileName() == Other);
    } else if (Action == QStringLiteral("close the window")) {
      Done = R.W().close();
      QCOMPARE(Done, !R.W().isVisible());
    } else {
      Done = Calc.close();
      // The program's end closes the calculator's child windows, the spreadsheet among
      // them: the answer already given stands (Discard was asked a second time).
      if (Done) QVERIFY(R.W().close());
    }
    QCOMPARE(R.Questions(), 1);
    QCOMPARE(R.Prompts.Questions()[0].Buttons, unsigned(pbSave | pbDiscard | pbCancel));
    QVERIFY2(R.Prompts.Questions()[0].Text.contains(QStringLiteral("budget.xls")),
             qPrintable(R.Prompts.Questions()[0].Text));
    QCOMPARE(R.Prompts.Unexpected, 0);
    QCOMPARE(Done, Answer != pbCancel);
    if (Answer == pbCancel) {
      QCOMPARE(R.Doc().FileName(), Budget);
      QVERIFY(R.Doc().Modified());
      QCOMPARE(R.Shown(0, 30), QStringLiteral("changed"));
    }
    if (Answer == pbSave)
      QCOMPARE(CellIn(Budget, 0, 30), QStringLiteral("changed"));
    else
      QCOMPARE(Digest(Budget), Before);
    QVERIFY(R.Prompts.Messages().empty());
    if (Answer == pbCancel) R.Prompts.Answer = pbDiscard;  // the test's own end
    R.S->MayQuit();
  }

  // Save As to "report.v2" writes report.xls: it asks about that name, and No keeps it.
  void saveAsAsksBeforeReplacingTheNameItWrites() {
    TRig R;
    const QString Report = R.Copy(QStringLiteral("report.xls"));
    const QByteArray Before = Digest(Report);
    R.Type(0, 0, QStringLiteral("new report"));
    R.Prompts.File = R.Path(QStringLiteral("report.v2"));
    R.Prompts.Answer = pbNo;
    R.Trigger("actSaveSpeadSheet");
    QCOMPARE(R.Questions(), 1);
    QVERIFY2(R.LastText().contains(Report), qPrintable(R.LastText()));
    QCOMPARE(Digest(Report), Before);
    QVERIFY(R.Doc().IsScratch());
    QVERIFY(R.Doc().Modified());
    QVERIFY(!QFile::exists(R.Path(QStringLiteral("report.v2"))));

    R.Prompts.Answer = pbYes;
    R.Trigger("actSaveSpeadSheet");
    QCOMPARE(R.Questions(), 2);
    QCOMPARE(CellIn(Report, 0, 0), QStringLiteral("new report"));
    QCOMPARE(R.Doc().FileName(), Report);
    QVERIFY(!R.Doc().Modified());
    // A new name is not asked about; Ctrl+S then writes that file without a dialog.
    R.Prompts.File = R.Path(QStringLiteral("fresh"));
    R.Trigger("actSaveSpeadSheet");
    QCOMPARE(R.Questions(), 2);
    QCOMPARE(R.Doc().FileName(), R.Path(QStringLiteral("fresh.xls")));
    R.Type(0, 1, QStringLiteral("second"));
    const int Dialogs = R.Prompts.FileDialogs.size();
    R.PressSave();
    QCOMPARE(R.Prompts.FileDialogs.size(), Dialogs);
    QCOMPARE(CellIn(R.Path(QStringLiteral("fresh.xls")), 0, 1), QStringLiteral("second"));
  }

  // Saving the opened file through the window: a read-only file is refused with the reason
  // and the changes stay; a link is written through; the file's permissions stay.
  void saveWritesTheFileAsItIs_data() {
    QTest::addColumn<QString>("Case");
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("link") << "link";
    QTest::newRow("group-readable") << "group-readable";
  }
  void saveWritesTheFileAsItIs() {
    QFETCH(QString, Case);
    TRig R;
    QString Opened = R.Copy(QStringLiteral("budget.xls"));
    const QString Target = Opened;
    if (Case == QStringLiteral("read-only")) QVERIFY(::chmod(QFile::encodeName(Target), 0444) == 0);
    if (Case == QStringLiteral("group-readable"))
      QVERIFY(::chmod(QFile::encodeName(Target), 0640) == 0);
    if (Case == QStringLiteral("link")) {
      Opened = R.Path(QStringLiteral("shortcut.xls"));
      QVERIFY(QFile::link(QStringLiteral("budget.xls"), Opened));
    }
    const QByteArray Before = Digest(Target);
    QVERIFY(R.S->OpenWorkbook(Opened));
    R.Type(0, 30, QStringLiteral("saved"));
    R.PressSave();
    if (Case == QStringLiteral("read-only")) {
      QCOMPARE(R.Prompts.Messages().size(), size_t(1));
      QVERIFY2(R.LastText().contains(QStringLiteral("read-only")), qPrintable(R.LastText()));
      QCOMPARE(Digest(Target), Before);
      QVERIFY(R.Doc().Modified());
      struct stat St {};
      QVERIFY(::stat(QFile::encodeName(Target), &St) == 0);
      QCOMPARE(St.st_mode & 0777, mode_t(0444));
      R.Prompts.Answer = pbDiscard;
      QVERIFY(R.S->MayQuit());
      return;
    }
    QVERIFY(R.Prompts.Messages().empty());
    QCOMPARE(CellIn(Target, 0, 30), QStringLiteral("saved"));
    QVERIFY(!R.Doc().Modified());
    if (Case == QStringLiteral("link")) QVERIFY(QFileInfo(Opened).isSymLink());
    struct stat St {};
    QVERIFY(::stat(QFile::encodeName(Target), &St) == 0);
    QCOMPARE(St.st_mode & 0777, mode_t(Case == QStringLiteral("group-readable") ? 0640 : 0600));
  }

  // What a save could not write as it is (here a text cut to the file's limit) reaches the
  // user, also when the scratch workbook goes to Default.xls at the end.
  void everyWarningOfASaveReachesTheUser() {
    TRig R;
    R.S->ShowSheet();
    R.W().Book().ActiveSheet().GetCell(0, 0).SetText(std::string(40000, 'x'));
    R.End();
    QCOMPARE(R.Prompts.Messages().size(), size_t(1));
    QVERIFY2(R.Prompts.Texts().back().contains(QStringLiteral("A1: text cut to 32767")),
             qPrintable(R.Prompts.Texts().back()));
    QVERIFY(R.Prompts.Texts().back().contains(QStringLiteral("Default.xls")));

    R.Begin();
    R.W().Book().ActiveSheet().GetCell(0, 1).SetText(std::string(40000, 'y'));
    R.Prompts.File = R.Path(QStringLiteral("long.xls"));
    R.Trigger("actSaveSpeadSheet");
    QCOMPARE(R.Prompts.Messages().size(), size_t(2));
    QVERIFY(R.Prompts.Texts().back().contains(QStringLiteral("A2: text cut to 32767")));
    QVERIFY(R.Prompts.Texts().back().contains(QStringLiteral("long.xls")));
  }

  // While there are unsaved changes a copy is written in the background; after a kill (or
  // an end by a signal, when nobody could be asked) the next start offers it.
  void recoveryCopyIsOfferedAfterACrash_data() {
    QTest::addColumn<bool>("Scratch");
    QTest::addColumn<bool>("Killed");
    QTest::addColumn<int>("Answer");
    QTest::newRow("file, killed, restored") << false << true << int(pbYes);
    QTest::newRow("file, ended by a signal, restored") << false << false << int(pbYes);
    QTest::newRow("file, killed, declined") << false << true << int(pbNo);
    QTest::newRow("scratch, killed, restored") << true << true << int(pbYes);
    QTest::newRow("scratch, ended by a signal, restored") << true << false << int(pbYes);
  }
  void recoveryCopyIsOfferedAfterACrash() {
    QFETCH(bool, Scratch);
    QFETCH(bool, Killed);
    QFETCH(int, Answer);
    TRig R;
    const QString Budget = R.Copy(QStringLiteral("budget.xls"));
    const QByteArray Before = Digest(Budget);
    R.End();
    R.Begin(Scratch ? QString() : Budget, 20);
    QSignalSpy Written(&R.S->Recovery(), &SheetRecovery::Written);
    R.Type(0, 30, QStringLiteral("unsaved"));
    QVERIFY(Written.wait(5000));
    QVERIFY(QFile::exists(R.S->Recovery().CopyFile()));
    if (Killed)
      R.Kill();
    else
      R.End(false);
    QCOMPARE(Digest(Budget), Before);
    QVERIFY(!QFile::exists(R.Default()));  // nobody was asked: no file was written
    QCOMPARE(R.Questions(), 0);
    QVERIFY(R.Prompts.Messages().empty());

    R.Prompts.Answer = TPromptButton(Answer);
    R.Begin();
    QCOMPARE(R.Questions(), 1);
    QVERIFY2(
        R.LastText().contains(Scratch ? QStringLiteral("untitled") : QStringLiteral("budget.xls")),
        qPrintable(R.LastText()));
    if (Answer == pbYes) {
      QCOMPARE(R.Shown(0, 30), QStringLiteral("unsaved"));
      QCOMPARE(R.Doc().FileName(), Scratch ? QString() : Budget);
      QVERIFY(R.Doc().Modified());
      QVERIFY(R.W().isVisible());
      // Saved, the copy has done its work.
      if (!Scratch) {
        R.PressSave();
        QCOMPARE(CellIn(Budget, 0, 30), QStringLiteral("unsaved"));
        QVERIFY(!QFile::exists(R.S->Recovery().CopyFile()));
      }
    } else {
      QVERIFY(!QFile::exists(R.S->Recovery().CopyFile()));
      QVERIFY(R.Doc().IsScratch());
      QCOMPARE(R.Shown(0, 30), QString());
    }
    // A clean end leaves no copy behind, and the next start asks nothing.
    R.End();
    QVERIFY(!QFile::exists(R.Path(QStringLiteral("Recovery.xls"))));
    R.Begin();
    QCOMPARE(R.Questions(), 1);
  }
};

}  // namespace numora

QObject* NewSessionTest() {
  return new numora::SessionTest;
}

#include "SessionTest.moc"
