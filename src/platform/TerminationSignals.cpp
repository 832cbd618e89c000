#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int signalsHandled[] = {SIGTERM, SIGHUP, SIGINT};
int s_readEnd = -1;
int s_writeEnd = -1;

void handle(int signal)
{
    const char signalNumber = static_cast<char>(signal);
    [[maybe_unused]] const auto written = ::write(s_writeEnd, &signalNumber, 1);
}
} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // A signal handler may only write to a descriptor; the notifier reads it
    // back in the event loop.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        qFatal("socketpair failed");
    s_writeEnd = ends[0];
    s_readEnd = ends[1];
    m_notifier = new QSocketNotifier(s_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char signalNumber;
        if (::read(s_readEnd, &signalNumber, 1) == 1)
            emit received();
    });

    struct sigaction action = {};
    action.sa_handler = &handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : signalsHandled)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (int signal : signalsHandled)
        ::signal(signal, SIG_DFL);
    ::close(s_writeEnd);
    ::close(s_readEnd);
    s_writeEnd = s_readEnd = -1;
}
