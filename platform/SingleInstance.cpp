#include "platform/SingleInstance.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/InputHold.h"

#include <QApplication>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How long one attempt to reach the running copy may take, and the pause
// between attempts.
constexpr int kConnectMs = 500;
constexpr int kAnswerMs = 2000;
constexpr uint32_t kRetryPauseMs = 50;
// How often a handed command line that found the window thread busy is
// offered again.
constexpr uint32_t kDeliveryRetryMs = 250;
// The running copy's answer once it has taken a command line.
constexpr char kTaken = 'K';

std::string LockFilePath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + ".lock";
}

QString SocketPath(const std::string& folder, const std::string& name)
{
    return QString::fromStdString(AnsiToFileName(folder + "/" + name + ".socket"));
}

int OpenLockFile(const std::string& path)
{
    int fd = -1;
    do {
        fd = ::open(AnsiToFileName(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockWithoutWaiting(int fd)
{
    int result = -1;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The window thread is in the middle of something: a modal window or a
// popup is open, or a handler holds the user's input while it waits.
bool WindowThreadBusy()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() || UserInputHold::Active();
}

} // namespace

std::string UserRuntimeFolder()
{
    return FileNameToAnsi(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString());
}

// ---- InstanceLock ------------------------------------------------------------

InstanceLock::InstanceLock(const std::string& folder, const std::string& name)
    : path_(LockFilePath(folder, name))
{
}

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::TryTake(const std::string& programFolder)
{
    heldByOther_ = false;
    if (fd_ >= 0)
        return true;
    const int fd = OpenLockFile(path_);
    if (fd < 0)
        return false;
    if (!LockWithoutWaiting(fd)) {
        heldByOther_ = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    // The lock is ours: the file now names this program's folder.
    if (::ftruncate(fd, 0) == 0) {
        const std::string text = programFolder + "\n";
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
    }
    fd_ = fd;
    return true;
}

void InstanceLock::Release()
{
    if (fd_ < 0)
        return;
    // The file stays: removing it could let a second copy lock a new file
    // while a third still waits on this one.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool InstanceLock::HeldElsewhere(const std::string& folder, const std::string& name, std::string* holderFolder)
{
    if (holderFolder)
        holderFolder->clear();
    const std::string path = LockFilePath(folder, name);
    int fd = -1;
    do {
        fd = ::open(AnsiToFileName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false; // no lock file: nobody ever held it
    int result = -1;
    do {
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    if (held && holderFolder) {
        char buffer[4096];
        const ssize_t count = ::pread(fd, buffer, sizeof buffer, 0);
        if (count > 0) {
            std::string text(buffer, static_cast<std::size_t>(count));
            const std::size_t end = text.find('\n');
            *holderFolder = end == std::string::npos ? std::string() : text.substr(0, end);
        }
    }
    ::close(fd); // also lets go of the shared lock taken just now
    return held;
}

// ---- SingleInstance ----------------------------------------------------------

SingleInstance::SingleInstance(const std::string& folder, const std::string& name)
    : folder_(folder), name_(name), lock_(folder, name)
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
    lock_.Release();
}

SingleInstance::Start SingleInstance::Claim(const QStringList& arguments, const QString& workingFolder,
                                            const std::string& programFolder, uint32_t waitMs)
{
    const uint64_t end = TickMs() + waitMs;
    for (;;) {
        if (lock_.TryTake(programFolder)) {
            Listen();
            return Start::First;
        }
        // A folder where no lock can be made must not keep the program from
        // starting at all: it runs as it did before there was a lock.
        if (!lock_.HeldByOther())
            return Start::First;
        if (HandOver(arguments, workingFolder))
            return Start::HandedOver;
        if (TickMs() >= end)
            return Start::NoAnswer;
        SleepMs(kRetryPauseMs);
    }
}

bool SingleInstance::Listen()
{
    // Any socket file left here belongs to a copy that has ended: the lock
    // is ours.
    const QString path = SocketPath(folder_, name_);
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] { TakeConnection(); });
    return server_->listen(path);
}

bool SingleInstance::HandOver(const QStringList& arguments, const QString& workingFolder)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(folder_, name_));
    if (!socket.waitForConnected(kConnectMs))
        return false;
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << workingFolder << arguments;
    }
    QByteArray framed;
    {
        QDataStream out(&framed, QIODevice::WriteOnly);
        out << message;
    }
    socket.write(framed);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAnswerMs))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

void SingleInstance::TakeConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        ReadFrom(socket);
    }
}

void SingleInstance::ReadFrom(QLocalSocket* socket)
{
    QDataStream in(socket);
    in.startTransaction();
    QByteArray message;
    in >> message;
    if (!in.commitTransaction())
        return; // the rest is still on its way
    QDataStream fields(message);
    QString workingFolder;
    QStringList arguments;
    fields >> workingFolder >> arguments;
    if (fields.status() != QDataStream::Ok) {
        socket->disconnectFromServer();
        return;
    }
    Handed handed;
    handed.WorkingFolder = FileNameToAnsi(workingFolder.toStdString());
    for (const QString& argument : arguments)
        handed.Arguments.push_back(QStringToFileName(argument));
    pending_.push_back(std::move(handed));
    // Taken: the second start may end now; the command line is opened as
    // soon as the window thread is free for it.
    socket->putChar(kTaken);
    socket->flush();
    socket->disconnectFromServer();
    // Opened after this handler has returned, not inside the socket's signal.
    QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
}

void SingleInstance::SetReceiver(HandedCommandLineReceiver* receiver)
{
    receiver_ = receiver;
    Deliver();
}

void SingleInstance::Deliver()
{
    if (pending_.empty() || !receiver_)
        return;
    if (WindowThreadBusy()) {
        if (!retry_)
            retry_ = CurrentClock().NewTimer([this] { Deliver(); });
        if (!retry_->Active())
            retry_->Start(kDeliveryRetryMs);
        return;
    }
    // Each one is taken off the list before it is opened: opening may show
    // a message, during which the next may arrive.
    while (!pending_.empty() && receiver_ && !WindowThreadBusy()) {
        Handed handed = std::move(pending_.front());
        pending_.erase(pending_.begin());
        receiver_->OpenHandedCommandLine(handed.WorkingFolder, handed.Arguments);
    }
    if (!pending_.empty())
        Deliver();
}
