#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringView>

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
// WebAssembly goes with the compiler; it is switched off in so many words,
// or the engine warns that it switched it off, in every page process.
//
// What the user has set in the environment is kept: flags are added after
// theirs, and variables they set are left alone.
QList<std::pair<QByteArray, QByteArray>>
browserEngineEnvironment(const QProcessEnvironment &current, bool gpuPresent);

// Whether a warning of Qt's tells of nothing wrong with the program where it
// runs, and is better left off the console (and a service's journal), where
// it reads as a fault and hides the real ones:
// - Where no GPU is present, the window system's and the engine's failed
//   attempts at OpenGL and Vulkan, and the engine not finding the GPU's maker:
//   the settings above take OpenGL away on purpose, and nothing of the program
//   draws with either. Where a GPU is present the same words are a fault.
// - Outside a login session (sudo, su, a service, a container), no
//   XDG_RUNTIME_DIR: Qt makes a folder for the user in /tmp instead, and still
//   warns if that one is not the user's alone. The program keeps nothing there.
// - On the offscreen platform, which has no window manager, that the window's
//   least size cannot be passed on to one.
// `platform` is Qt's platform name, as QGuiApplication::platformName() has it.
bool isWarningOfNoFault(QStringView message, bool gpuPresent, QStringView platform);
