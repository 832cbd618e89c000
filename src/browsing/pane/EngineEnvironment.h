#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <utility>

// How the browser engine is set to run, decided before the application
// object exists, as a list of environment variables to set.
//
// Without a GPU every OpenGL call of the engine and of Qt Quick lands on
// Mesa's software renderer, loaded into our own process with its compiler:
// the largest part of the program's memory, for nothing users see. So where
// no GPU is present, the window takes no OpenGL at all (xcb and Wayland
// without GL, Qt Quick's software backend) and the engine draws in software, which is what
// it would end up doing anyway. Where a GPU is present, the defaults stay.
//
// The engine's JavaScript always runs without its just-in-time compiler, the
// way most engine exploits get in: the engine loads third-party pages
// unattended for days and gets no security fixes from the distribution.
//
// What the user has set in the environment is kept: flags are added after
// theirs, and variables they set are left alone.
QList<std::pair<QByteArray, QByteArray>>
browserEngineEnvironment(const QProcessEnvironment &current, bool gpuPresent);
