// inkrider-demo-sites [--port N]: the demo article directories on 127.0.0.1 until stopped.

#include "DemoSites.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    quint16 port = DemoSitesDefaultPort;
    if (!args.isEmpty()) {
        bool ok = false;
        // Arguments must be exactly "--port" and a number; otherwise ok stays false and the usage
        // text follows. Reading an int lets the range check below reject 0 and 70000 alike.
        const int value =
            args.size() == 2 && args[0] == QLatin1String("--port") ? args[1].toInt(&ok) : 0;
        if (!ok || value < 1 || value > 65535) {
            QTextStream(stderr) << "usage: inkrider-demo-sites [--port N]\n";
            return 2;
        }
        port = quint16(value);
    }
    TDemoSites sites;
    if (!sites.Listen(port)) {
        QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // The line is flushed before exec() blocks, so a waiting script can read the address.
    QTextStream(stdout) << "Demo directory sites on " << sites.BaseUrl() << "/" << Qt::endl;
    return app.exec();
}
