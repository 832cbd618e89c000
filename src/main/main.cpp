#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the browser engine asks for it
    QApplication app(argc, argv);
    return startUp(app);
}
