#include "main/Engines.h"

#include "addresslist/ListFilePath.h"
#include "browsing/chromium/ChromiumEngine.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/PaneEngine.h"
#include "main/ChromiumNote.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

Engine::Made makePane(QWidget *window)
{
    auto *pane = new BrowserPane(window);
    return {new PaneEngine(pane), pane};
}

Engine::Made makeChromium(QWidget *window)
{
    ChromiumProcess::Settings settings;
    settings.profileFolder = userDataFolder() + QStringLiteral("/chromium");
    // Where there is no screen (tests, a server), nothing to show it on.
    settings.headless = QGuiApplication::platformName() == u"offscreen";
    auto *chromium = new ChromiumEngine(settings, window);
    return {chromium, new ChromiumNote(chromium, window)};
}

} // namespace

const QList<Engine> &Engine::all()
{
    static const QList<Engine> table{
        {EngineChoice::Embedded, QLatin1StringView("embedded"), "内置，默认", "the default",
         makePane, [] {}},
        {EngineChoice::Chromium, QLatin1StringView("chromium"),
         "Debian 的 Chromium，在它自己的窗口里；以 root 运行时设 QTWEBENGINE_DISABLE_SANDBOX=1 "
         "才关闭它的沙盒",
         "Debian's Chromium, in a window of its own; its sandbox goes off only with "
         "QTWEBENGINE_DISABLE_SANDBOX=1 set, as root needs",
         makeChromium, [] { ChromiumProcess::executable(); }},
    };
    return table;
}

const Engine &Engine::of(EngineChoice choice)
{
    return *std::find_if(all().begin(), all().end(),
                         [choice](const Engine &row) { return row.choice == choice; });
}

const Engine *Engine::named(QStringView name)
{
    for (const Engine &row : all()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}
