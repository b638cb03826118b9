#pragma once
// Ctrl-C (SIGINT) and SIGTERM for a command that runs for a while: while an object of this
// class lives, each such signal is delivered as Received() through the event loop (any nested
// loop too), so the command ends the way its own Stop ends it. A second signal of the same kind
// ends the process the default way, for a command that does not stop.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

class TStopSignals : public QObject {
    Q_OBJECT
public:
    explicit TStopSignals(QObject* parent = nullptr);
    ~TStopSignals() override;

    bool Installed() const { return FNotifier != nullptr; }
    // A signal came, whether or not anyone was connected then.
    bool Seen() const { return FSeen; }

Q_SIGNALS:
    void Received(int signal);

private:
    std::unique_ptr<QSocketNotifier> FNotifier;
    bool FSeen = false;
};
