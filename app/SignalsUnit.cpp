/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary event of the Qt message loop. The handler
 * writes one byte into a socket pair, a notifier on the other end wakes the loop, and the program
 * is closed from there, where Qt calls are allowed. The pair is shared by the whole process, so
 * two watches must not exist at once.
 */
#include "SignalsUnit.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int SignalPipe[2] = {-1, -1};

// Only an async-signal-safe write here: the message loop does the rest.
void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[0], &c, 1);
}
} // namespace

TTerminationWatch::TTerminationWatch(std::function<void()> beforeClose, QObject* parent)
    : QObject(parent), FBeforeClose(std::move(beforeClose))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    ::fcntl(SignalPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(SignalPipe[1], F_SETFL, O_NONBLOCK);
    FNotifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationWatch::Arrived);
    // Handlers go in last, when the pair and its notifier are ready to receive a byte.
    Reclaim();
}

void TTerminationWatch::Reclaim()
{
    if (!FNotifier)
        return;
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}

TTerminationWatch::~TTerminationWatch()
{
    // The default actions come back before the descriptors close, so OnSignal cannot write to a
    // closed one.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
    delete FNotifier;
    for (int& fd : SignalPipe)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

void TTerminationWatch::Arrived()
{
    char buf[16];
    // Several signals may have queued several bytes; the non-blocking end makes the read fail once
    // it is empty, which ends the loop.
    while (::read(SignalPipe[1], buf, sizeof buf) > 0) {
    }
    FNotifier->setEnabled(false);
    FRequested = true;
    if (FBeforeClose)
        FBeforeClose();
    QApplication::closeAllWindows();
    // Leaves every running message loop, modal windows included.
    QCoreApplication::exit(0);
}
