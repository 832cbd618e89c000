/*
 * Holds the table of engines, with the functions that build each one and the lookups by choice and
 * by name. A caller finds a row, then calls its `make` with the window to get an engine and the
 * widget that stands in the pages' place.
 */
#include "main/Engines.h"

#include "addresslist/ListFilePath.h"
#include "browsing/chromium/ChromiumEngine.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/PaneEngine.h"
#include "main/ChromiumView.h"

#include <QLocale>

#include <algorithm>

namespace {

// As a desktop browser under the user's locale asks for pages: zh-CN,zh
// under a Chinese one; Chromium's own choice under C or POSIX.
QString preferredLanguages()
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        return {};
    // Under zh_CN the name becomes "zh-CN", its first section is "zh", and the result is
    // "zh-CN,zh". A name with no territory is returned alone, not twice.
    const QString name = locale.name().replace(u'_', u'-');
    const QString language = name.section(u'-', 0, 0);
    return name == language ? name : name + u',' + language;
}

Engine::Made makePane(QWidget *window)
{
    auto *pane = new BrowserPane(window);
    return {new PaneEngine(pane), pane};
}

// The engine is made first, because the view is built on it.
Engine::Made makeChromium(QWidget *window)
{
    ChromiumProcess::Settings settings;
    settings.profileFolder = userDataFolder() + QStringLiteral("/chromium");
    settings.userAgent = ChromiumProcess::ordinaryUserAgent();
    settings.languages = preferredLanguages();
    auto *chromium = new ChromiumEngine(settings, window);
    return {chromium, new ChromiumView(chromium, window)};
}

} // namespace

// The table is constant and lives until the program ends, so references and pointers to its rows
// stay valid.
const QList<Engine> &Engine::all()
{
    static const QList<Engine> table{
        {EngineChoice::Embedded, QLatin1StringView("embedded"), "内置，默认", "the default",
         makePane, [] {}},
        {EngineChoice::Chromium, QLatin1StringView("chromium"),
         "Debian 的 Chromium，网页显示在本窗口里；以 root 运行时设 "
         "QTWEBENGINE_DISABLE_SANDBOX=1 才关闭它的沙盒",
         "Debian's Chromium, its pages shown in this window; its sandbox goes off only with "
         "QTWEBENGINE_DISABLE_SANDBOX=1 set, as root needs",
         makeChromium, [] { ChromiumProcess::executable(); }},
    };
    return table;
}

const Engine &Engine::of(EngineChoice choice)
{
    // Relies on a row for each EngineChoice: the iterator is dereferenced without a test for the
    // end.
    return *std::find_if(all().begin(), all().end(),
                         [choice](const Engine &row) { return row.choice == choice; });
}

const Engine *Engine::named(QStringView name)
{
    // The match is exact, case included: "Chromium" finds nothing.
    for (const Engine &row : all()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}
