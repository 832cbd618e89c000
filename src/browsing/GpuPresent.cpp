#include "browsing/GpuPresent.h"

#include <QDir>

bool gpuPresent(const QString &driDirectory)
{
    return !QDir(driDirectory)
                .entryList({QStringLiteral("renderD*")}, QDir::AllEntries | QDir::System)
                .isEmpty();
}
