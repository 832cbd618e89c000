#include "main/AppIcon.h"

QIcon applicationIcon()
{
    // Drawn from the SVG at whatever size the desktop asks for.
    return QIcon(QStringLiteral(":/forumkeeper.svg"));
}
