#include "support/FileContent.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A headless Weston of the test's own, drawing in software, its socket in a
// runtime folder of its own.
struct Compositor
{
    QTemporaryDir runtime; // made 0700, as Wayland wants
    QProcess process;
    static constexpr const char *socket = "forumkeeper-test";

    bool start(const QString &weston)
    {
        // What it and its own clients say (no cursor theme in a bare system)
        // is nothing to the test; its socket shows that it serves.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        process.setProcessEnvironment(environment);
        process.start(weston, {"--backend=headless-backend.so", "--use-pixman",
                               QStringLiteral("--socket=%1").arg(socket)});
        if (!process.waitForStarted())
            return false;
        return QTest::qWaitFor([this] { return QFile::exists(runtime.filePath(socket)); }, 20000);
    }

    void end()
    {
        process.terminate();
        process.waitForFinished(15000);
    }
};

// A program in a folder of its own, where it keeps its list, run on the
// compositor as a Wayland session starts it: no X server, nothing chosen,
// and the protocol trace on its standard error output.
struct ClientProgram
{
    QTemporaryDir folder;
    QProcess process;
    QByteArray trace;
    QByteArray output;

    QString listPath() const { return folder.filePath("my.ini"); }

    bool start(const QString &executable, const Compositor &compositor,
               const QStringList &arguments = {}, const QStringList &settings = {})
    {
        const QString copy = folder.filePath(QFileInfo(executable).fileName());
        if (!QFile::copy(executable, copy))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("DISPLAY");
        environment.insert("XDG_SESSION_TYPE", "wayland");
        environment.insert("XDG_RUNTIME_DIR", compositor.runtime.path());
        environment.insert("WAYLAND_DISPLAY", Compositor::socket);
        environment.insert("WAYLAND_DEBUG", "1");
        for (const QString &setting : settings)
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        process.setProcessEnvironment(environment);
        process.start(copy, arguments);
        return process.waitForStarted();
    }

    const QByteArray &traceSoFar()
    {
        trace += process.readAllStandardError();
        return trace;
    }

    bool said(const QByteArray &line)
    {
        output += process.readAllStandardOutput();
        return output.contains(line + '\n');
    }

    ~ClientProgram()
    {
        process.terminate(); // its engine processes end with it
        if (!process.waitForFinished(15000))
            process.kill();
        process.waitForFinished();
    }
};

// The protocol object of the first window the client made: its main window.
// libwayland names objects "xdg_toplevel@16", from Debian 13 on "xdg_toplevel#16".
QByteArray firstToplevel(const QByteArray &trace)
{
    static const QRegularExpression created(R"(get_toplevel\(new id (xdg_toplevel[@#]\d+)\))");
    return created.match(QString::fromLatin1(trace)).captured(1).toLatin1();
}

} // namespace

// The program on Qt's Wayland platform, under a headless Weston, as a desktop
// with Wayland alone runs it.
class TestWaylandSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void appIdIsTheMenuEntrysName();
    void errorBoxBelongsToTheMainWindow();
    void editOutlivesTheCompositor();

private:
    QString m_weston;
    std::unique_ptr<Compositor> m_compositor;
};

void TestWaylandSession::initTestCase()
{
    m_weston = QStandardPaths::findExecutable("weston");
    if (m_weston.isEmpty())
        QSKIP("weston is not installed");
}

void TestWaylandSession::init()
{
    m_compositor = std::make_unique<Compositor>();
    QVERIFY(m_compositor->start(m_weston));
}

void TestWaylandSession::cleanup()
{
    m_compositor->end();
    m_compositor.reset();
}

void TestWaylandSession::appIdIsTheMenuEntrysName()
{
    const QStringList entries = QDir(FORUMKEEPER_DATA_DIR).entryList({"*.desktop.in"});
    QCOMPARE(entries.size(), 1);
    const QString menuEntry = entries.first().chopped(QStringLiteral(".desktop.in").size());

    ClientProgram program;
    QVERIFY(program.start(FORUMKEEPER_EXECUTABLE, *m_compositor));
    static const QRegularExpression appId(R"re(xdg_toplevel[@#]\d+\.set_app_id\("([^"]*)"\))re");
    QTRY_VERIFY_WITH_TIMEOUT(appId.match(QString::fromLatin1(program.traceSoFar())).hasMatch(),
                             60000);
    QCOMPARE(appId.match(QString::fromLatin1(program.trace)).captured(1), menuEntry);
}

void TestWaylandSession::errorBoxBelongsToTheMainWindow()
{
    ClientProgram program;
    QVERIFY(QDir().mkdir(program.listPath())); // the save at close fails
    QVERIFY(program.start(FORUMKEEPER_DRIVEN_EXECUTABLE, *m_compositor, {"close"}));
    QTRY_VERIFY_WITH_TIMEOUT(program.said("done"), 60000);
    QVERIFY2(program.said("active window: none"), "the case of an unfocused window");
    const QByteArray window = firstToplevel(program.traceSoFar());
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(program.traceSoFar().contains(".set_parent(" + window + ")"), 30000);
}

void TestWaylandSession::editOutlivesTheCompositor()
{
    ClientProgram program;
    writeFile(program.listPath(), "http://a.example/1");
    // Qt 6.4's Wayland input method dereferences the seat, and a headless
    // Weston has none: the keys go through the plain compose input method,
    // as on a desktop without an input method framework.
    QVERIFY(program.start(FORUMKEEPER_DRIVEN_EXECUTABLE, *m_compositor,
                          {"type", "http://b.example/2"}, {"QT_IM_MODULE=compose"}));
    QTRY_VERIFY_WITH_TIMEOUT(program.said("done"), 60000);
    const QByteArray edited("http://a.example/1\r\nhttp://b.example/2");
    // Saved a few seconds after the last key, with the window still up.
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(program.listPath()), edited, 30000);
    QVERIFY(program.process.state() == QProcess::Running);

    m_compositor->end();
    QVERIFY2(program.process.waitForFinished(30000), "still running without its compositor");
    QCOMPARE(contentOf(program.listPath()), edited);
}

QTEST_GUILESS_MAIN(TestWaylandSession)
#include "tst_WaylandSession.moc"
