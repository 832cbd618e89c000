#include "platform/AppTitle.h"

QString applicationTitle(const QString &executablePath)
{
    // Paths longer than this are cut before the rule applies: the title is
    // read back from a 255-character buffer, so a long path gives the same
    // title on every platform the program runs on.
    constexpr int maxPathLength = 255;
    const QString path = executablePath.left(maxPathLength);
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}
