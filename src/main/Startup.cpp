#include "Startup.h"

#include "AppIcon.h"
#include "AppTitle.h"
#include "ErrorDisplay.h"
#include "Unit1.h"

#include <QApplication>
#include <QFont>
#include <QScreen>

#include <algorithm>

namespace {

void useWindowFont()
{
    // The layout was made for an 11-pixel sans font; where that face is missing
    // one with the Chinese glyphs stands in, at the same size.
    const QString face = QStringLiteral("MS Sans Serif");
    QFont::insertSubstitutions(face, {QStringLiteral("WenQuanYi Micro Hei"),
                                      QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Source Han Sans SC"),
                                      QStringLiteral("Droid Sans Fallback"), QStringLiteral("Sans")});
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
    TForm1 form;
    centreOnVirtualDesktop(form);
    form.show();
    app.exec();
}

} // namespace

int startUp(QApplication &app)
{
    // Set as the name, not the display name: Qt would append a display name
    // to every window caption.
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    QApplication::setWindowIcon(applicationIcon());
    useWindowFont();
    ErrorDisplay::guard([&app] { runMainWindow(app); });
    return 0;
}
