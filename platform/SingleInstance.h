#pragma once

#include "platform/Descriptor.h"

#include <QLocalServer>

/// Tells the user's first running instance of the program from later starts, and lets those call it to the front.
/// Needs the application object.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    /// Takes the lock in the data folder if it is free. It is held until this object or the process ends, however that
    /// happens, and no started program inherits it.
    explicit TSingleInstance(QObject* owner = nullptr);

    /// False only when another instance holds the lock: a lock that cannot be created keeps nobody from starting.
    bool IsFirst() const { return First; }

    /// For a later start: has the first instance emit RaiseRequested, without waiting for that. False when it cannot be
    /// reached.
    bool RaiseFirst() const;

signals:
    void RaiseRequested();

private:
    QString SocketPath() const;
    void Listen();

    // The server removes its socket through Folder and while Lock is held, so it must go first.
    TDescriptor Folder;
    TDescriptor Lock;
    QLocalServer Server;
    bool First = true;
};
