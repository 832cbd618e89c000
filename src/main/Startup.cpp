#include "Startup.h"

#include "AppIcon.h"
#include "AppTitle.h"
#include "ErrorDisplay.h"
#include "TerminationSignals.h"
#include "Unit1.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QSessionManager>

#include <algorithm>

namespace {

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

void centreOnVirtualDesktop(QWidget &window)
{
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    window.move(std::max(0, (desktop.width() - window.width()) / 2),
                std::max(0, (desktop.height() - window.height()) / 2));
}

void runMainWindow(QApplication &app)
{
    // Ending the session or the process politely closes the window as the
    // user would, so the list is saved; a request that comes while the window
    // is still being built waits for it.
    TerminationSignals terminationSignals;
    bool terminationRequested = false;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app,
                     [&terminationRequested] { terminationRequested = true; });
    TForm1 form;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &form, &QWidget::close);
    if (terminationRequested) // while the window was being built, e.g. during an error box
        QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager &manager) {
                         // The session manager is asked before any box comes up.
                         const bool mayAsk = manager.allowsInteraction();
                         if (!form.close() && mayAsk)
                             manager.cancel();
                         manager.release();
                     });
    centreOnVirtualDesktop(form);
    form.show();
    app.exec();
}

} // namespace

void prepareApplication()
{
    // Set as the name, not the display name: Qt would append a display name
    // to every window caption.
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    QApplication::setWindowIcon(applicationIcon());
    useWindowFont();
}

int startUp(QApplication &app)
{
    prepareApplication();
    ErrorDisplay::guard([&app] { runMainWindow(app); });
    return 0;
}
