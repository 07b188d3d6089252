#include "platform/SingleInstance.h"

#include "platform/Shell.h"

#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>

namespace {

constexpr int ConnectLimitMs = 2000;

} // namespace

TSingleInstance::TSingleInstance(QObject* owner)
    : QObject(owner),
      Folder(open(DataFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      Lock(openat(Folder.Get(), "Tessaro.lock", O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR))
{
    if (flock(Lock.Get(), LOCK_EX | LOCK_NB) == 0)
        Listen();
    else
        First = errno != EWOULDBLOCK;
}

bool TSingleInstance::RaiseFirst() const
{
    // Connecting is the whole request.
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    return socket.waitForConnected(ConnectLimitMs);
}

// A socket's path is limited to 107 bytes; by way of the open folder it is always short. The folder's mode keeps other
// users out.
QString TSingleInstance::SocketPath() const
{
    return QString("/proc/self/fd/%1/Tessaro.socket").arg(Folder.Get());
}

void TSingleInstance::Listen()
{
    connect(&Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* caller = Server.nextPendingConnection())
            caller->deleteLater();
        emit RaiseRequested();
    });
    QLocalServer::removeServer(SocketPath()); // Left by a crash.
    Server.listen(SocketPath());
}
