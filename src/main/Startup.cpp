#include "main/Startup.h"

#include "main/AppIcon.h"
#include "main/CommandLine.h"
#include "main/Unit1.h"
#include "main/WindowPlacement.h"
#include "platform/AppTitle.h"
#include "platform/TerminationSignals.h"
#include "platform/widgets/ErrorDisplay.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTranslator>

namespace {

void useQtTranslations()
{
    // Qt's own texts (the boxes' buttons, the edit and page menus) in the
    // user's language, from the translations the distribution ships.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString &catalogue : {QStringLiteral("qt"), QStringLiteral("qtwebengine")}) {
        auto *translator = new QTranslator(qApp);
        if (translator->load(QLocale(), catalogue, QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

void useWindowFont()
{
    // The layout was made for an 11-pixel sans font; where that face is missing
    // one with the Chinese glyphs stands in, at the same size.
    const QString face = QStringLiteral("MS Sans Serif");
    QFont::insertSubstitutions(
        face, {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
               QStringLiteral("Source Han Sans SC"), QStringLiteral("Droid Sans Fallback"),
               QStringLiteral("Sans")});
    QFont font(face);
    font.setPixelSize(11);
    QApplication::setFont(font);
}

int runMainWindow(QApplication &app, const StartOptions &options)
{
    // A request to end the process (kill, Ctrl+C, a service manager's stop)
    // saves what needs nobody's say and ends the program, whatever box is up:
    // nobody may be there to answer it. A request that comes while the window
    // is still being built ends any box of the start-up and waits for the window.
    TerminationSignals terminationSignals;
    bool terminationRequested = false;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app,
                     [&terminationRequested] {
                         terminationRequested = true;
                         QCoreApplication::exit(); // leaves the box's loop, if one runs
                     });
    QFile standardOutput; // for the history's lines with --log; outlives the window
    TForm1 form(options.engine);
    const bool echo =
        options.logToStandardOutput && standardOutput.open(stdout, QIODevice::WriteOnly);
    form.applyStartOptions(options, echo ? &standardOutput : nullptr);
    const auto saveAndEnd = [&form] { QCoreApplication::exit(form.saveWithoutAsking() ? 0 : 1); };
    terminationSignals.disconnect(&app);
    QObject::connect(&terminationSignals, &TerminationSignals::received, &form, saveAndEnd);
    if (terminationRequested)
        QMetaObject::invokeMethod(&form, saveAndEnd, Qt::QueuedConnection);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager &manager) {
                         // A log-off is never held up: where the list could
                         // not be saved (which the next start tells), the
                         // program ends all the same, with exit code 1.
                         if (!commitSessionData(form))
                             QCoreApplication::exit(1);
                         manager.release();
                     });
    centreAtFirstShow(form);
    form.show();
    if (options.startCycle)
        QMetaObject::invokeMethod(&form, &TForm1::Button2Click, Qt::QueuedConnection);
    return app.exec();
}

} // namespace

bool commitSessionData(TForm1 &form)
{
    return form.closeWithoutAsking();
}

void prepareApplicationIdentity()
{
    // Set as the name, not the display name: Qt would append a display name
    // to every window caption.
    QCoreApplication::setApplicationName(applicationTitle(QCoreApplication::applicationFilePath()));
    QCoreApplication::setApplicationVersion(QStringLiteral(FORUMKEEPER_VERSION));
    // The menu entry's name: docks, task switchers and Wayland compositors
    // find the window's icon and group it with its entry by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillfen.forumkeeper"));
}

void prepareApplication()
{
    prepareApplicationIdentity();
    useQtTranslations();
    QApplication::setWindowIcon(applicationIcon());
    useWindowFont();
}

int startUp(QApplication &app, const StartOptions &options)
{
    prepareApplication();
    int exitCode = 0;
    ErrorDisplay::guard([&] { exitCode = runMainWindow(app, options); });
    return exitCode;
}
