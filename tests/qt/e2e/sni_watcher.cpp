// A StatusNotifierWatcher for the desktop tests: the part of a desktop's panel that notification
// icons register with. It owns org.kde.StatusNotifierWatcher on the session bus, says that a host
// is there (so that Qt's tray icon speaks StatusNotifierItem rather than XEmbed), and prints
// "registered SERVICE PATH" for each item that registers, so that the test can call it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>

#include <cstdio>

namespace {

const QString kInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

class Watcher : public QDBusVirtualObject {
public:
    // handleMessage matches names by hand and is not checked against this XML, so a member added
    // or retyped in one has to be changed in the other too.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
            "</interface>");
    }

    // Returning true tells QtDBus that the call is dealt with, so each such branch must first send
    // its own reply, or the caller waits until its timeout.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (message.interface() == kInterface && member == QStringLiteral("RegisterStatusNotifierItem")) {
            // An item names its service, or only its path (then the sender is the service).
            QString arg = message.arguments().value(0).toString();
            // On a received message service() is the sender's bus name. From ":1.42", the argument
            // "/Item" gives ":1.42" and "/Item", "org.example.Tray" gives that name with the
            // default path, and an empty argument keeps both defaults.
            QString service = message.service(), path = QStringLiteral("/StatusNotifierItem");
            if (arg.startsWith(QLatin1Char('/')))
                path = arg;
            else if (!arg.isEmpty())
                service = arg;
            // Joined without a separator: the path brings its leading slash and a bus name has
            // none, so the first slash splits the two again.
            items_ << service + path;
            std::printf("registered %s %s\n", qPrintable(service), qPrintable(path));
            // Stdout to a pipe is block buffered; without the flush the reading test would not see
            // the line while this process runs.
            std::fflush(stdout);
            connection.send(message.createReply());
            connection.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), kInterface,
                                                       QStringLiteral("StatusNotifierItemRegistered"))
                            << service + path);
            return true;
        }
        // Hosts are acknowledged but not recorded, since IsStatusNotifierHostRegistered is true
        // from the start.
        if (message.interface() == kInterface && member == QStringLiteral("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")) {
            if (member == QStringLiteral("Get")) {
                // Argument 0 of Get is the interface, argument 1 the property. The QDBusVariant
                // makes the reply a D-Bus variant, which Get has to return; a plain QVariant would
                // go out as its bare content type.
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(Property(message.arguments().value(1).toString())))));
                return true;
            }
            if (member == QStringLiteral("GetAll")) {
                QVariantMap all;
                for (const char* name : {"RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered", "ProtocolVersion"})
                    all.insert(QString::fromLatin1(name), Property(QString::fromLatin1(name)));
                // A QVariantMap is already marshalled as a{sv}, so its values need no
                // QDBusVariant.
                connection.send(message.createReply(all));
                return true;
            }
        }
        // Other calls, introspection among them, are left to QtDBus.
        return false;
    }

private:
    // The C++ types decide the D-Bus types, so they must match "as", "b" and "i" in the XML. The
    // final int 0 answers ProtocolVersion and also every unknown name.
    QVariant Property(const QString& name) const {
        if (name == QStringLiteral("RegisteredStatusNotifierItems")) return items_;
        if (name == QStringLiteral("IsStatusNotifierHostRegistered")) return true;
        return 0;
    }
    QStringList items_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    // The object goes up before the name, so a client that reacts to the name appearing finds it
    // answering. registerService fails if another process holds the name.
    if (!bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
        !bus.registerService(kInterface)) {
        std::fprintf(stderr, "sni-watcher: cannot own %s on the session bus\n", qPrintable(kInterface));
        return 1;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    return app.exec();
}
