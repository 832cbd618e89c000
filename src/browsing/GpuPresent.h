#pragma once

#include <QString>

// Whether the machine has a GPU an engine can render with: a DRM render node
// under `driDirectory`. Without one, both engines draw in software.
bool gpuPresent(const QString &driDirectory = QStringLiteral("/dev/dri"));
