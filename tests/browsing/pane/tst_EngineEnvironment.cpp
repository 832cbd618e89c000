/*
 * Table-driven checks of how the engine's environment is prepared: the variables
 * browserEngineEnvironment makes, the warnings isWarningOfNoFault drops, and the folder contents
 * gpuPresent takes for a GPU. The first two tests get their rows from the _data slot of the same
 * name, which Qt Test runs first. The inputs are built here, so the results do not depend on the
 * GPU or the variables of the machine running them.
 */
#include "browsing/GpuPresent.h"
#include "browsing/pane/EngineEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestEngineEnvironment : public QObject
{
    Q_OBJECT
private slots:
    void settings_data();
    void settings();
    void warningsOfNoFault_data();
    void warningsOfNoFault();
    void gpuIsARenderNode();
};

void TestEngineEnvironment::settings_data()
{
    // The environment before, as NAME=value lines, and the settings made.
    QTest::addColumn<bool>("gpu");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("settings");
    // The inner quotes are part of the expected value: they hold the two switches together as one
    // --js-flags argument despite the space between them.
    const QString jitless = R"(--js-flags="--jitless --no-expose-wasm")";
    QTest::newRow("GPU") << true << QStringList()
                         << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=" + jitless};
    QTest::newRow("no GPU") << false << QStringList()
                            << QStringList{"QT_XCB_GL_INTEGRATION=none",
                                           "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none",
                                           "QT_QUICK_BACKEND=software",
                                           "QTWEBENGINE_CHROMIUM_FLAGS=" + jitless +
                                               " --disable-gpu"};
    // The flags variable is extended, not skipped, when already set: --lang=zh-CN stays in front
    // and the engine's own flags follow after one space.
    QTest::newRow("the user's flags come first")
        << true << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--lang=zh-CN"}
        << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--lang=zh-CN " + jitless};
    // Variables the user has set are missing from the result, so only the flags remain of the four
    // settings the row without a GPU makes.
    QTest::newRow("the user's choices stay")
        << false
        << QStringList{"QT_XCB_GL_INTEGRATION=xcb_egl",
                       "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl", "QT_QUICK_BACKEND=rhi"}
        << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=" + jitless + " --disable-gpu"};
}

void TestEngineEnvironment::settings()
{
    QFETCH(bool, gpu);
    QFETCH(QStringList, before);
    // Starts empty rather than from the system environment, so only the row's own variables count
    // as set.
    QProcessEnvironment environment;
    // Splits at the first equals sign only, so --lang=zh-CN keeps its own one inside the value.
    for (const QString &line : before)
        environment.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    QStringList made;
    // The lists are compared in order, so returning the same settings in another order fails the
    // row.
    for (const auto &[name, value] : browserEngineEnvironment(environment, gpu))
        made << QString::fromLatin1(name + '=' + value);
    QTEST(made, "settings");
}

void TestEngineEnvironment::warningsOfNoFault_data()
{
    // Qt's own words, as Qt 6.4 and 6.8 print them.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("gpu");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("leftOut");
    const QString noGl = "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor "
                         "EGL are enabled";
    QTest::newRow("no GL without a GPU") << noGl << false << "xcb" << true;
    QTest::newRow("no GL with a GPU") << noGl << true << "xcb" << false;
    QTest::newRow("the engine's no GL, ending in a line break")
        << "No suitable graphics backend found\n"
        << false << "xcb" << true;
    // "none" is the value made above when there is no GPU, so this failure is expected; the next
    // row names a real integration and must stay visible.
    QTest::newRow("Wayland without GL, as set")
        << R"(Failed to load client buffer integration: "none")" << false << "wayland" << true;
    QTest::newRow("Wayland's GL, as the user asked, failing")
        << R"(Failed to load client buffer integration: "wayland-egl")" << false << "wayland"
        << false;
    QTest::newRow("no Vulkan driver")
        << "Failed to create Vulkan instance: -9" << false << "xcb" << true;
    QTest::newRow("a GPU the engine does not know")
        << "Unknown Vendor ID: 0x1af4" << false << "xcb" << false;
    QTest::newRow("no login session") << "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting "
                                         "to '/tmp/runtime-root'"
                                      << true << "xcb" << true;
    // Shares its QStandardPaths prefix with the row before but must be shown, so matching on the
    // prefix alone would hide too much.
    QTest::newRow("a runtime folder others can write")
        << "QStandardPaths: wrong permissions on runtime directory /tmp/runtime-root, 7777 "
           "instead of 7700"
        << true << "xcb" << false;
    QTest::newRow("no window manager offscreen")
        << "This plugin does not support propagateSizeHints()" << true << "offscreen" << true;
}

void TestEngineEnvironment::warningsOfNoFault()
{
    QFETCH(QString, message);
    QFETCH(bool, gpu);
    QFETCH(QString, platform);
    QTEST(isWarningOfNoFault(message, gpu, platform), "leftOut");
}

void TestEngineEnvironment::gpuIsARenderNode()
{
    QTemporaryDir dri;
    QVERIFY(!gpuPresent(dri.path()));
    QFile card(dri.filePath("card0")); // a display controller alone renders nothing
    QVERIFY(card.open(QIODevice::WriteOnly));
    QVERIFY(!gpuPresent(dri.path()));
    // The card file is still there, so the render node is the only difference between the last two
    // checks. Opening for writing is what creates the empty file.
    QFile node(dri.filePath("renderD128"));
    QVERIFY(node.open(QIODevice::WriteOnly));
    QVERIFY(gpuPresent(dri.path()));
}

QTEST_GUILESS_MAIN(TestEngineEnvironment)
#include "tst_EngineEnvironment.moc"
