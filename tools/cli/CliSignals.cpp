#include "CliSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int Pipe[2] = {-1, -1};
constexpr int Handled[] = {SIGINT, SIGTERM};

void OnSignal(int signal) {
    // Only async-signal-safe work here; the event loop does the rest.
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = write(Pipe[1], &byte, 1);
}
} // namespace

TStopSignals::TStopSignals(QObject* parent) : QObject(parent) {
    if (pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(Pipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (read(Pipe[0], &byte, 1) == 1) {
            FSeen = true;
            Q_EMIT Received(int(byte));
        }
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // The first signal is ours; the next one of the same kind has its default effect.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : Handled)
        sigaction(signal, &action, nullptr);
}

TStopSignals::~TStopSignals() {
    if (!FNotifier)
        return;
    for (int signal : Handled)
        std::signal(signal, SIG_DFL);
    FNotifier.reset();
    close(Pipe[0]);
    close(Pipe[1]);
    Pipe[0] = Pipe[1] = -1;
}
