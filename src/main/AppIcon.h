#pragma once

#include <QIcon>

// The program's icon, drawn from its SVG source at the sizes the desktop asks for.
QIcon applicationIcon();
