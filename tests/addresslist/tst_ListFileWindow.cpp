#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/Startup.h"
#include "main/Unit1.h"
#include "platform/CodePage.h"
#include "platform/widgets/WrappedTextEdit.h"
#include "support/CommandSucceeds.h"
#include "support/FileContent.h"
#include "support/LocalHttpServer.h"
#include "support/LockHolder.h"
#include "support/MessageBoxCatcher.h"
#include "support/WindowDriver.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <csignal>

#include <sys/stat.h>

namespace {

bool handlesSignal(const QString &procStatus, int signal)
{
    QFile file(procStatus);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// A copy of the program in a directory, by default one of its own, keeping
// its list there.
struct ProgramCopy
{
    explicit ProgramCopy(const QString &directory = QString())
        : folder(directory.isEmpty() ? dir.path() : directory)
    {
    }
    ~ProgramCopy() { QFile::remove(program()); }

    QTemporaryDir dir;
    const QString folder;
    QProcess process;

    QString program() const { return folder + "/forumkeeper"; }
    QString listPath() const { return folder + "/my.ini"; }

    // Returns once the program handles SIGTERM itself (before the window is
    // built): from then on a request to end is acted on, not fatal.
    bool start(const QStringList &arguments = {})
    {
        if (!QFile::copy(QStringLiteral(FORUMKEEPER_EXECUTABLE), program()))
            return false;
        process.start(program(), arguments);
        if (!process.waitForStarted())
            return false;
        const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
        QElapsedTimer waited;
        waited.start();
        while (!handlesSignal(status, SIGTERM) && waited.elapsed() < 20000)
            QTest::qWait(50);
        return handlesSignal(status, SIGTERM);
    }

    // Starts it on `list`, cycling, and returns once it has opened the first
    // entry: it has read its list by then.
    bool startOn(const QStringList &list, const LocalHttpServer &server)
    {
        writeFile(listPath(), list.join(u'\n').toUtf8());
        if (!start({"--start"}))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (server.requests().isEmpty() && waited.elapsed() < 60000)
            QTest::qWait(50);
        return !server.requests().isEmpty();
    }

    // Ends it as a kill would and returns its exit code, or -1.
    int terminate()
    {
        process.terminate();
        if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
};

} // namespace

// The list file beside the executable, as the window loads and saves it.
class TestListFileWindow : public QObject
{
    Q_OBJECT
public:
    static void initMain() { setUpBrowserEngine(); } // as the program starts it

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadsAtStartAndSavesAtClose();
    void untouchedListIsWrittenBackByteForByte_data();
    void untouchedListIsWrittenBackByteForByte();
    void pastedNulNeverReachesTheFile();
    void noFileGivesEmptyListAndEmptyFile();
    void failedSaveKeepsTheWindowOpen();
    void uneditedListThatCannotBeWrittenStillCloses();
    void unreadFileIsNotReplacedSilently_data();
    void unreadFileIsNotReplacedSilently();
    void terminationSavesTheList();
    void terminationEndsTheProgramWhateverHappens_data();
    void terminationEndsTheProgramWhateverHappens();
    void sessionEndWithoutInteraction_data();
    void sessionEndWithoutInteraction();
    void anUneditedCopyLeavesTheOthersListAlone();
    void editsAreSavedSoonAfter_data();
    void editsAreSavedSoonAfter();
    void failedSaveAfterAnEditIsToldAtOnce();
    void uneditedListIsNeverRewritten_data();
    void uneditedListIsNeverRewritten();
    void failedSaveAtSessionEndIsToldAtTheNextStart();
    void listCutAtANulAsksBeforeReplacing_data();
    void listCutAtANulAsksBeforeReplacing();
    void terminationWithAnEditKeptOutIsAFailure();
    void anEditedCopyAsksBeforeReplacingTheOthersList_data();
    void anEditedCopyAsksBeforeReplacingTheOthersList();

private:
    static WrappedTextEdit *memo(const TForm1 &form) { return WindowDriver(form).listBox(); }
    // The window, shown, over a list file holding `content` ("ordinary"), the
    // same file being written by another program at start ("unread"), or a
    // directory where the list belongs ("directory"). Null if that failed.
    std::unique_ptr<TForm1> windowOver(const QString &situation, const QByteArray &content);
    QString m_path;
};

std::unique_ptr<TForm1> TestListFileWindow::windowOver(const QString &situation,
                                                       const QByteArray &content)
{
    QFile file(m_path);
    const bool made = situation == "directory" ? QDir().mkdir(m_path)
                                               : file.open(QIODevice::WriteOnly) &&
                                                     file.write(content) == content.size();
    file.close();
    if (!made)
        return nullptr;
    if (situation != "unread") {
        auto form = std::make_unique<TForm1>();
        form->show();
        return form;
    }
    MessageBoxCatcher atStart;
    LockHolder writer(m_path, true);
    auto form = std::make_unique<TForm1>();
    if (atStart.seen.size() != 1)
        return nullptr;
    form->show();
    return form;
}

void TestListFileWindow::initTestCase()
{
    prepareApplication();
    m_path = QCoreApplication::applicationDirPath() + "/my.ini";
}

void TestListFileWindow::init()
{
    QDir().rmdir(m_path);
    QFile::remove(m_path);
}

void TestListFileWindow::cleanup()
{
    init();
}

void TestListFileWindow::loadsAtStartAndSavesAtClose()
{
    writeFile(m_path, "http://a.example/1\nhttp://a.example/2\r\n");
    TForm1 form;
    QCOMPARE(memo(form)->toPlainText(), QStringLiteral("http://a.example/1\nhttp://a.example/2\n"));
    form.show();
    memo(form)->appendPlainText("http://a.example/3");
    QVERIFY(form.close());
    QCOMPARE(contentOf(m_path),
             QByteArray("http://a.example/1\r\nhttp://a.example/2\r\n\r\nhttp://a.example/3"));
}

void TestListFileWindow::untouchedListIsWrittenBackByteForByte_data()
{
    // The rows of the locale's character set: this runs under UTF-8, and
    // again under GBK as tst_list_file_window_gbk.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("lines"); // as the list shows them
    const QByteArray charset = CodePage::ofLocale().charset();
    const auto row = [&charset](const char *rowCharset, const char *name, const QByteArray &file,
                                const QByteArray &written, int lines) {
        if (charset == rowCharset)
            QTest::newRow(name) << file << written << lines;
    };
    const QByteArray mixed = "\xEF\xBB\xBFhttp://a.example/\xCD\xF8\xD6\xB7\r\n"
                             "http://b.example/?q=\xC2\xA0x\r\n\r\nhttp://c.example/";
    row("UTF-8", "GBK text, a non-breaking space, a byte-order mark", mixed, mixed, 4);
    const QByteArray breaks = "http://a.example/\xE2\x80\xA8"
                              "a\xE2\x80\xA9"
                              "b\xEF\xB7\x90"
                              "c\xEF\xB7\x91"
                              "d\r\nhttp://b.example/";
    row("UTF-8", "characters the box would break at", breaks, breaks, 2);
    // A CR and an LF right after a lead byte belong to it and are no line breaks.
    const QByteArray leadBytes = "http://a.example/\x81\r\r\nhttp://b.example/\xB0\n\r\n"
                                 "http://c.example/\xCD\xF8";
    row("GBK", "CR and LF after a lead byte", leadBytes, leadBytes, 3);
    // A lead byte and a byte the set has no character with stay together.
    row("GBK", "rejected pair, CR LF", "http://a.example/\xA1\x8B\r\nhttp://b.example/",
        "http://a.example/\xA1\x8B\r\nhttp://b.example/", 2);
    row("GBK", "rejected pair, LF", "http://a.example/\xA1\x8B\nhttp://b.example/",
        "http://a.example/\xA1\x8B\r\nhttp://b.example/", 2);
    row("GBK", "rejected pair, CR", "http://a.example/\xA1\x8B\rhttp://b.example/",
        "http://a.example/\xA1\x8B\r\nhttp://b.example/", 2);
}

void TestListFileWindow::untouchedListIsWrittenBackByteForByte()
{
    // Where the locale the environment names is missing, the character set
    // would silently be UTF-8's.
    const locale_t named = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (!named)
        QSKIP("the locale this run names is not installed");
    freelocale(named);
    QFETCH(QByteArray, file);
    QFETCH(int, lines);
    writeFile(m_path, file);
    TForm1 form;
    form.show();
    QCOMPARE(memo(form)->document()->blockCount(), lines);
    QCOMPARE(memo(form)->lineCount(), lines);
    QVERIFY(form.close());
    QTEST(contentOf(m_path), "written");
}

void TestListFileWindow::pastedNulNeverReachesTheFile()
{
    TForm1 form;
    form.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("http://a.example/") + QChar::Null + u'x');
    memo(form)->paste();
    QVERIFY(form.close());
    QCOMPARE(contentOf(m_path), QByteArray("http://a.example/x"));
}

void TestListFileWindow::noFileGivesEmptyListAndEmptyFile()
{
    MessageBoxCatcher catcher;
    TForm1 form;
    QVERIFY(memo(form)->toPlainText().isEmpty());
    QVERIFY(form.close());
    QVERIFY(catcher.seen.isEmpty());
    QVERIFY(QFile::exists(m_path));
    QCOMPARE(QFileInfo(m_path).size(), 0);
}

void TestListFileWindow::failedSaveKeepsTheWindowOpen()
{
    QVERIFY(QDir().mkdir(m_path));
    MessageBoxCatcher catcher;
    TForm1 form;
    form.show();
    memo(form)->setPlainText("http://a.example/kept");
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(catcher.seen.size(), 1);
    QCOMPARE(catcher.seen[0].text, "Cannot create file " + m_path + ".");
    QCOMPARE(catcher.seen[0].icon, QMessageBox::Critical);

    QVERIFY(QDir().rmdir(m_path)); // the cause is gone: the next close saves
    QVERIFY(form.close());
    QCOMPARE(contentOf(m_path), QByteArray("http://a.example/kept"));
}

void TestListFileWindow::uneditedListThatCannotBeWrittenStillCloses()
{
    // The file is read at start and cannot be written at close (immutable,
    // which holds even for root, as a read-only file does for a user). The
    // first close says why; nothing of the list is lost, so the next one
    // ends the program, with no box, and stderr says why.
    writeFile(m_path, "http://a.example/kept\n");
    TForm1 form;
    form.show();
    if (!commandSucceeds({"chattr", "+i", m_path}))
        QSKIP("this file system keeps no immutable files");
    const auto writable = qScopeGuard([this] { commandSucceeds({"chattr", "-i", m_path}); });
    MessageBoxCatcher catcher;
    QVERIFY(!form.close());
    QCOMPARE(catcher.seen.size(), 1);
    QCOMPARE(catcher.seen[0].text, "Cannot create file " + m_path + ".");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot create file"));
    QVERIFY(form.close());
    QCOMPARE(catcher.seen.size(), 1);
    QCOMPARE(contentOf(m_path), QByteArray("http://a.example/kept\n"));
}

void TestListFileWindow::unreadFileIsNotReplacedSilently_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("untouched list leaves the file alone")
        << false << int(QMessageBox::Yes) << false;
    QTest::newRow("edited, user says no") << true << int(QMessageBox::No) << false;
    QTest::newRow("edited, user says yes") << true << int(QMessageBox::Yes) << true;
}

void TestListFileWindow::unreadFileIsNotReplacedSilently()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    writeFile(m_path, "http://a.example/precious");
    MessageBoxCatcher catcher{QMessageBox::StandardButton(answer)};
    auto writer = std::make_unique<LockHolder>(m_path, true); // another program writes it
    TForm1 form;
    writer.reset();
    QCOMPARE(catcher.seen.size(), 1);
    QCOMPARE(catcher.seen[0].text, "Cannot open file " + m_path + ".");
    QVERIFY(memo(form)->toPlainText().isEmpty());

    form.show();
    if (edited)
        QTest::keyClicks(memo(form), "http://a.example/new");
    QVERIFY(form.close());
    QCOMPARE(catcher.seen.size(), edited ? 2 : 1);
    if (edited)
        QCOMPARE(catcher.seen[1].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(contentOf(m_path), replaced ? QByteArray("http://a.example/new")
                                         : QByteArray("http://a.example/precious"));
}

void TestListFileWindow::terminationSavesTheList()
{
    // A list whose LF line breaks only a save turns into CR LF.
    ProgramCopy copy;
    writeFile(copy.listPath(), "http://a.example/1\nhttp://a.example/2");
    QVERIFY(copy.start());
    copy.process.terminate();
    QVERIFY(copy.process.waitForFinished(15000));
    QCOMPARE(copy.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process.exitCode(), 0);
    QCOMPARE(contentOf(copy.listPath()), QByteArray("http://a.example/1\r\nhttp://a.example/2"));
}

void TestListFileWindow::terminationEndsTheProgramWhateverHappens_data()
{
    // What stands in the way of an ordinary close when the request comes,
    // and the exit code: a failed save is not reported as success.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the save fails while cycling") << "directory" << 1;
    QTest::newRow("the error box of an unread list is up") << "unread" << 0;
    QTest::newRow("the history is a FIFO nobody reads") << "fifo history" << 0;
}

void TestListFileWindow::terminationEndsTheProgramWhateverHappens()
{
    QFETCH(QString, situation);
    QFETCH(int, exitCode);
    ProgramCopy copy;
    writeFile(copy.listPath(), "about:blank");
    std::unique_ptr<LockHolder> writer;
    if (situation == "unread")
        writer = std::make_unique<LockHolder>(copy.listPath(), true); // another program writes it
    if (situation == "fifo history") {
        const QString state = copy.folder + QStringLiteral("/state");
        QVERIFY(QDir().mkpath(state + QStringLiteral("/forumkeeper")));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(state + QStringLiteral("/forumkeeper/history.log")), 0600),
            0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        copy.process.setProcessEnvironment(environment);
    }
    QVERIFY(copy.start({"--start"}));
    QTest::qWait(1500); // the window is up, and the first entry opened or a box shown
    if (situation == "directory") {
        QVERIFY(QFile::remove(copy.listPath()));
        QVERIFY(QDir().mkdir(copy.listPath()));
    }
    QByteArray said;
    if (situation == "fifo history") {
        // The first opening has ended and gone to the history: the cycle runs.
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += copy.process.readAllStandardError()).contains("the history is not written"),
            30000);
    }
    copy.process.terminate();
    QVERIFY2(copy.process.waitForFinished(15000), "still running after SIGTERM");
    QCOMPARE(copy.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process.exitCode(), exitCode);
    if (situation == "directory") {
        QVERIFY(QFileInfo(copy.listPath()).isDir());
        QVERIFY(copy.process.readAllStandardError().contains("Cannot create file"));
    } else if (situation == "fifo history") {
        QVERIFY2(said.contains("not a regular file"), said.constData());
    } else {
        QCOMPARE(contentOf(copy.listPath()), QByteArray("about:blank"));
    }
}

void TestListFileWindow::sessionEndWithoutInteraction_data()
{
    // What is there when the session ends, what the file then holds, and
    // whether the window is gone. No box ever comes up.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("closed");
    QTest::newRow("list saved") << "ordinary" << QByteArray("http://a.example/edited") << true;
    QTest::newRow("unread file is kept, not asked about")
        << "unread" << QByteArray("http://a.example/precious") << true;
    QTest::newRow("failed save shows nothing")
        << "directory" << QByteArray("<unreadable>") << false;
}

void TestListFileWindow::sessionEndWithoutInteraction()
{
    QFETCH(QString, situation);
    const std::unique_ptr<TForm1> form = windowOver(situation, "http://a.example/precious");
    QVERIFY(form);
    memo(*form)->selectAll();
    QTest::keyClicks(memo(*form), "http://a.example/edited");

    MessageBoxCatcher catcher;
    commitSessionData(*form); // which has no way to hold the log-off up
    QTest::qWait(100);
    QVERIFY(catcher.seen.isEmpty());
    QTEST(contentOf(m_path), "content");
    QTEST(!form->isVisible(), "closed");
}

void TestListFileWindow::anUneditedCopyLeavesTheOthersListAlone()
{
    // Two copies from this folder: the program started first, untouched, and
    // this window, where the list is edited and saved in the meantime.
    LocalHttpServer server;
    ProgramCopy first(QCoreApplication::applicationDirPath());
    QVERIFY(first.startOn({server.url("/page/1").toString(), server.url("/page/2").toString()},
                          server));
    {
        TForm1 form;
        form.show();
        QTest::keyClick(memo(form), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(memo(form), Qt::Key_Return);
        QTest::keyClicks(memo(form), "http://a.example/added");
        QVERIFY(form.close());
    }
    const QByteArray edited = contentOf(m_path);
    QVERIFY(edited.endsWith("\r\nhttp://a.example/added"));
    QCOMPARE(first.terminate(), 0);
    QCOMPARE(contentOf(m_path), edited);
}

void TestListFileWindow::anEditedCopyAsksBeforeReplacingTheOthersList_data()
{
    // How this window closes (the answer to its question, or a session end
    // with nobody to ask), and whether its list then replaces the one that
    // the other copy saved in the meantime.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("user says no") << int(QMessageBox::No) << false;
    QTest::newRow("user says yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("session ends") << int(QMessageBox::NoButton) << false;
}

void TestListFileWindow::anEditedCopyAsksBeforeReplacingTheOthersList()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    // This window reads the list first and is edited; then the program,
    // started from the same folder, reads it too and saves it on its way out,
    // with the CR LF line breaks it writes.
    LocalHttpServer server;
    const QStringList list = {server.url("/page/1").toString(), server.url("/page/2").toString()};
    writeFile(m_path, list.join(u'\n').toUtf8());
    MessageBoxCatcher catcher{QMessageBox::StandardButton(answer)};
    TForm1 form;
    form.show();
    QTest::keyClick(memo(form), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo(form), "?edited");
    ProgramCopy other(QCoreApplication::applicationDirPath());
    QVERIFY(other.startOn(list, server));
    QCOMPARE(other.terminate(), 0);
    const QByteArray theirs = list.join(QStringLiteral("\r\n")).toUtf8();
    QCOMPARE(contentOf(m_path), theirs);

    if (answer == QMessageBox::NoButton) {
        // Said on the standard error output instead: the file changed.
        const QString path = QRegularExpression::escape(QDir::toNativeSeparators(m_path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(path + ".*改动"));
        commitSessionData(form);
        QVERIFY(catcher.seen.isEmpty());
    } else {
        QVERIFY(form.close());
        QCOMPARE(catcher.seen.size(), 1);
        QVERIFY(catcher.seen[0].text.contains(QDir::toNativeSeparators(m_path)));
        QCOMPARE(catcher.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(contentOf(m_path), replaced ? theirs + "?edited" : theirs);
}

void TestListFileWindow::editsAreSavedSoonAfter_data()
{
    // What stands at the list's place, and what it holds a little after an
    // edit, with the window still open. No box ever comes up.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("ordinary") << "ordinary"
                              << QByteArray("http://a.example/1\r\nhttp://a.example/2");
    QTest::newRow("unread file waits for the close to ask")
        << "unread" << QByteArray("http://a.example/1");
    QTest::newRow("failed save waits for the close to say so")
        << "directory" << QByteArray("<unreadable>");
}

void TestListFileWindow::editsAreSavedSoonAfter()
{
    QFETCH(QString, situation);
    const std::unique_ptr<TForm1> form = windowOver(situation, "http://a.example/1");
    QVERIFY(form);
    MessageBoxCatcher catcher;
    memo(*form)->selectAll();
    QTest::keyClicks(memo(*form), "http://a.example/1");
    QTest::keyClick(memo(*form), Qt::Key_Return);
    QTest::keyClicks(memo(*form), "http://a.example/2");
    QTest::qWait(std::chrono::milliseconds(TForm1::saveAfterEditDelay).count() + 1500);
    QTEST(contentOf(m_path), "content");
    QVERIFY(catcher.seen.isEmpty());
    QVERIFY(form->isVisible());
}

void TestListFileWindow::failedSaveAfterAnEditIsToldAtOnce()
{
    // In the status line, in red, and on stderr; the next edit tries again.
    const std::unique_ptr<TForm1> form = windowOver("directory", {});
    QVERIFY(form);
    MessageBoxCatcher catcher;
    const QLabel *status = WindowDriver(*form).statusLine();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot create file"));
    QTest::keyClicks(memo(*form), "http://a.example/1");
    QTRY_VERIFY_WITH_TIMEOUT(
        status->text().startsWith(QStringLiteral("列表没有保存（Cannot create file ")),
        std::chrono::milliseconds(TForm1::saveAfterEditDelay).count() + 2000);
    QVERIFY(status->styleSheet().contains(u"color"));
    QVERIFY(catcher.seen.isEmpty());

    QVERIFY(QDir().rmdir(m_path)); // the cause is gone
    QTest::keyClicks(memo(*form), "/kept");
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(m_path), QByteArray("http://a.example/1/kept"),
                              std::chrono::milliseconds(TForm1::saveAfterEditDelay).count() + 2000);
    QTRY_VERIFY(!status->text().contains(QStringLiteral("列表没有保存")));
    QVERIFY(status->styleSheet().isEmpty());
}

void TestListFileWindow::uneditedListIsNeverRewritten_data()
{
    // Lists that any write would change: LF line breaks become CR LF, and
    // what follows a NUL is not in the list. A long list is taken into the
    // box in slices after the window is up, which is no edit either.
    QTest::addColumn<QByteArray>("file");
    QByteArray longList;
    for (int line = 0; line < 3000; ++line)
        longList += "http://a.example/thread-" + QByteArray::number(100000 + line) + "\n";
    QTest::newRow("3,000 lines with LF") << longList;
    QTest::newRow("one 70,000-character line")
        << "http://a.example/?" + QByteArray(70000, 'q') + "\n";
    QTest::newRow("a NUL after the first address")
        << QByteArray("http://a.example/1\r\n\0http://a.example/2\r\n", 41);
    QTest::newRow("a long list with a NUL") << longList + '\0' + "http://a.example/rest";
}

void TestListFileWindow::uneditedListIsNeverRewritten()
{
    QFETCH(QByteArray, file);
    writeFile(m_path, file);
    MessageBoxCatcher catcher;
    TForm1 form;
    form.show();
    QTest::qWait(std::chrono::milliseconds(TForm1::saveAfterEditDelay).count() + 2500);
    QCOMPARE(contentOf(m_path), file);
    if (file.contains('\0')) {
        QVERIFY(form.close()); // nothing asked: the list was not edited
        QCOMPARE(contentOf(m_path), file);
    }
    QVERIFY(catcher.seen.isEmpty());
}

void TestListFileWindow::failedSaveAtSessionEndIsToldAtTheNextStart()
{
    {
        const std::unique_ptr<TForm1> form = windowOver("directory", {});
        QVERIFY(form);
        memo(*form)->selectAll();
        QTest::keyClicks(memo(*form), "http://a.example/edited");
        MessageBoxCatcher catcher;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot create file"));
        commitSessionData(*form);
        QVERIFY(catcher.seen.isEmpty());
        QVERIFY(form->isVisible());
        QVERIFY(QDir().rmdir(m_path));
        // Ended by the session all the same.
    }
    TForm1 next;
    next.show();
    const QString status = WindowDriver(next).statusLine()->text();
    QVERIFY2(status.startsWith(QStringLiteral("上次退出时列表没有保存（Cannot create file ")),
             qPrintable(status));
    QVERIFY(next.close()); // saved: said no more
    TForm1 third;
    QVERIFY(!WindowDriver(third).statusLine()->text().contains(QStringLiteral("上次退出")));
}

void TestListFileWindow::listCutAtANulAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("user says no") << int(QMessageBox::No) << false;
    QTest::newRow("user says yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("session ends") << int(QMessageBox::NoButton) << false;
}

void TestListFileWindow::listCutAtANulAsksBeforeReplacing()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    const QByteArray file("http://a.example/1\0http://a.example/2", 37);
    writeFile(m_path, file);
    MessageBoxCatcher catcher{QMessageBox::StandardButton(answer)};
    TForm1 form;
    form.show();
    QCOMPARE(memo(form)->toPlainText(), "http://a.example/1");
    QTest::keyClick(memo(form), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo(form), "?edited");
    // The save soon after an edit does not ask, and keeps the file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NUL"));
    QTest::qWait(std::chrono::milliseconds(TForm1::saveAfterEditDelay).count() + 1500);
    QCOMPARE(contentOf(m_path), file);
    QVERIFY(catcher.seen.isEmpty());
    if (answer == QMessageBox::NoButton) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NUL"));
        commitSessionData(form);
        QVERIFY(catcher.seen.isEmpty());
    } else {
        QVERIFY(form.close());
        QCOMPARE(catcher.seen.size(), 1);
        QVERIFY(catcher.seen[0].text.contains("NUL"));
        QCOMPARE(catcher.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(contentOf(m_path), replaced ? QByteArray("http://a.example/1?edited") : file);
}

void TestListFileWindow::terminationWithAnEditKeptOutIsAFailure()
{
    // A request to end while the file holds a NUL: nobody can be asked, so
    // the file is kept and the edit is not in it, which the exit code says.
    const QByteArray file("http://a.example/1\0http://a.example/2", 37);
    writeFile(m_path, file);
    TForm1 form;
    form.show();
    QTest::keyClick(memo(form), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo(form), "?edited");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NUL"));
    QVERIFY(!form.saveWithoutAsking());
    QCOMPARE(contentOf(m_path), file);
    // Nothing edited: nothing is missing from the file.
    TForm1 unedited;
    QVERIFY(unedited.saveWithoutAsking());
}

QTEST_MAIN(TestListFileWindow)
#include "tst_ListFileWindow.moc"
