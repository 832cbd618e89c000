#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// A home of its own for a benchmark run by hand, removed when it ends, so that
// no browser profile, cache or lock file lands in the user's home. Must exist
// before the application object.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        const QByteArray home = QFile::encodeName(m_dir.path());
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_CACHE_HOME", home + "/.cache");
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_STATE_HOME", home + "/.local/state");
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/forumkeeper-bench-XXXXXX")};
};
