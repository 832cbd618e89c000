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
    void gpuIsARenderNode();
};

void TestEngineEnvironment::settings_data()
{
    // The environment before, as NAME=value lines, and the settings made.
    QTest::addColumn<bool>("gpu");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("settings");
    QTest::newRow("GPU") << true << QStringList()
                         << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--js-flags=--jitless"};
    QTest::newRow("no GPU") << false << QStringList()
                            << QStringList{"QT_XCB_GL_INTEGRATION=none",
                                           "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none",
                                           "QT_QUICK_BACKEND=software",
                                           "QTWEBENGINE_CHROMIUM_FLAGS=--js-flags=--jitless "
                                           "--disable-gpu"};
    QTest::newRow("the user's flags come first")
        << true << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--lang=zh-CN"}
        << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--lang=zh-CN --js-flags=--jitless"};
    QTest::newRow("the user's choices stay")
        << false
        << QStringList{"QT_XCB_GL_INTEGRATION=xcb_egl",
                       "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl", "QT_QUICK_BACKEND=rhi"}
        << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--js-flags=--jitless --disable-gpu"};
}

void TestEngineEnvironment::settings()
{
    QFETCH(bool, gpu);
    QFETCH(QStringList, before);
    QProcessEnvironment environment;
    for (const QString &line : before)
        environment.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    QStringList made;
    for (const auto &[name, value] : browserEngineEnvironment(environment, gpu))
        made << QString::fromLatin1(name + '=' + value);
    QTEST(made, "settings");
}

void TestEngineEnvironment::gpuIsARenderNode()
{
    QTemporaryDir dri;
    QVERIFY(!gpuPresent(dri.path()));
    QFile card(dri.filePath("card0")); // a display controller alone renders nothing
    QVERIFY(card.open(QIODevice::WriteOnly));
    QVERIFY(!gpuPresent(dri.path()));
    QFile node(dri.filePath("renderD128"));
    QVERIFY(node.open(QIODevice::WriteOnly));
    QVERIFY(gpuPresent(dri.path()));
}

QTEST_GUILESS_MAIN(TestEngineEnvironment)
#include "tst_EngineEnvironment.moc"
