#include "platform/SingleInstance.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/InputHold.h"

#include <QApplication>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long one attempt to reach the running copy may take to connect, the
// pause between attempts, and the step in which an answer is waited for.
constexpr int kConnectMs = 500;
constexpr int kAnswerMs = 2000;
constexpr uint32_t kRetryPauseMs = 50;
constexpr int kAnswerStepMs = 100;
// How often a handed command line that found the window thread busy is
// offered again.
constexpr uint32_t kDeliveryRetryMs = 250;
// The running copy's answer once it has read a command line whole, and the
// sender's confirmation that it ends as handed over.
constexpr char kTaken = 'K';
constexpr char kConfirmed = 'C';
// The length a null byte array writes: no message.
constexpr quint32 kNullLength = 0xFFFFFFFFu;

// The lock of this process's running copy, which DescribeRunningCopy
// rewrites.
InstanceLock* runningCopyLock = nullptr;

std::string LockFilePath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + ".lock";
}

QString SocketPath(const std::string& folder, const std::string& name)
{
    return QString::fromStdString(AnsiToFileName(folder + "/" + name + ".socket"));
}

// Whether path fits the address of a local socket (with its closing zero).
bool FitsSocketAddress(const QString& path)
{
    return static_cast<std::size_t>(path.toLocal8Bit().size()) < sizeof(sockaddr_un::sun_path);
}

// A local socket bound (listen) or connected to the socket file name in
// folder, however long the folder's path is: the address goes through this
// process's descriptor of the folder ("/proc/self/fd/N/name"), which the
// system follows to the folder itself. A home whose path is too long for
// the address then still keeps its socket where every start looks for it.
// -1 when it could not be done (connect: nobody listens, or the queue is
// full; the caller tries again).
int SocketThroughFolder(const std::string& folder, const std::string& name, bool listen)
{
    const int folderFd = ::open(AnsiToFileName(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path =
        "/proc/self/fd/" + std::to_string(folderFd) + "/" + AnsiToFileName(name + ".socket");
    int fd = -1;
    if (path.size() < sizeof address.sun_path)
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) {
        path.copy(address.sun_path, path.size());
        const auto* raw = reinterpret_cast<const sockaddr*>(&address);
        const bool done = listen ? ::bind(fd, raw, sizeof address) == 0 && ::chmod(path.c_str(), 0600) == 0
                                       && ::listen(fd, SOMAXCONN) == 0
                                 : ::connect(fd, raw, sizeof address) == 0;
        if (!done) {
            ::close(fd);
            fd = -1;
        }
    }
    ::close(folderFd);
    return fd;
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

// The user's home: $HOME where it names a folder, else the one the user
// database gives.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// A folder of the user's own, made when missing: no link, owned by the user,
// open to nobody else (made so when it was not).
bool PrivateFolder(const std::string& path, mode_t mode)
{
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if ((status.st_mode & 077) != 0 && (mode & 077) == 0)
        return ::chmod(path.c_str(), 0700) == 0;
    return true;
}

bool WriteHolderText(int fd, const std::string& programFolder, const std::string& settingsStore)
{
    // The lines are written over the old ones and the rest cut off: a reader
    // in between reads whole lines of the one or the other.
    const std::string text = programFolder + "\n" + settingsStore + "\n";
    return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())
           && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

} // namespace

// One connection of a later start to the running copy: its message is read
// as it comes (its length first, so that one longer than any command line
// is refused before it is read), answered once it is whole, and taken only
// when the sender confirms that it ends as handed over. A connection that
// does not get there in time goes.
class IncomingCommandLine : public QObject {
public:
    IncomingCommandLine(SingleInstance& owner, QLocalSocket* socket)
        : QObject(socket), owner_(owner), socket_(socket),
          deadline_(CurrentClock().NewTimer([this] { TimeUp(); }))
    {
        connect(socket, &QLocalSocket::readyRead, this, [this] { Read(); });
        connect(socket, &QLocalSocket::disconnected, this, [this] { deadline_->Stop(); });
        deadline_->Start(SingleInstance::MessageWaitMs);
        Read();
    }

private:
    enum class Stage { Length, Message, Confirmation, Done };

    void Read()
    {
        while (stage_ != Stage::Done && socket_->bytesAvailable() > 0) {
            switch (stage_) {
            case Stage::Length: {
                if (socket_->bytesAvailable() < 4)
                    return;
                QDataStream in(socket_);
                quint32 length = 0;
                in >> length;
                if (length == kNullLength || length > SingleInstance::LongestMessage)
                    return Drop();
                length_ = length;
                stage_ = Stage::Message;
                break;
            }
            case Stage::Message: {
                const qint64 wanted = static_cast<qint64>(length_) - message_.size();
                message_.append(socket_->read(std::min(wanted, socket_->bytesAvailable())));
                if (message_.size() < static_cast<qint64>(length_))
                    return;
                if (!Parse())
                    return Drop();
                stage_ = Stage::Confirmation;
                socket_->putChar(kTaken);
                socket_->flush();
                break;
            }
            case Stage::Confirmation: {
                char confirmation = 0;
                if (!socket_->getChar(&confirmation) || confirmation != kConfirmed || socket_->bytesAvailable() > 0)
                    return Drop();
                stage_ = Stage::Done;
                deadline_->Stop();
                socket_->disconnectFromServer();
                owner_.Take(std::move(workingFolder_), std::move(arguments_));
                return;
            }
            case Stage::Done: return;
            }
        }
    }

    bool Parse()
    {
        QDataStream fields(message_);
        QString workingFolder;
        QStringList arguments;
        fields >> workingFolder >> arguments;
        if (fields.status() != QDataStream::Ok || !fields.atEnd())
            return false;
        workingFolder_ = FileNameToAnsi(workingFolder.toStdString());
        for (const QString& argument : arguments)
            arguments_.push_back(QStringToFileName(argument));
        QByteArray().swap(message_);
        return true;
    }

    // What has arrived by the end of the wait still counts (the window
    // thread may have been busy while it came); a message that is not whole
    // and confirmed then goes.
    void TimeUp()
    {
        socket_->waitForReadyRead(0);
        Read();
        if (stage_ != Stage::Done)
            Drop();
    }

    // Too long, malformed, unconfirmed or too slow: nothing of it is taken.
    void Drop()
    {
        stage_ = Stage::Done;
        deadline_->Stop();
        socket_->abort();
        socket_->deleteLater();
    }

    SingleInstance& owner_;
    QLocalSocket* socket_;
    std::unique_ptr<ClockTimer> deadline_;
    Stage stage_ = Stage::Length;
    quint32 length_ = 0;
    QByteArray message_;
    std::string workingFolder_;
    std::vector<std::string> arguments_;
};

std::string UserLockFolder()
{
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    // The folders on the way are made as the user's own, the last one for
    // the user alone.
    const std::string local = home + "/.local";
    const std::string state = local + "/state";
    const std::string folder = state + "/Quendra";
    for (const std::string& step : {local, state}) {
        if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    if (!PrivateFolder(folder, 0700))
        return {};
    return FileNameToAnsi(folder);
}

void DescribeRunningCopy(const std::string& programFolder, const std::string& settingsStore)
{
    if (runningCopyLock)
        runningCopyLock->Describe(programFolder, settingsStore);
}

void HoldProgramFile(const std::string& programFile)
{
    // Kept open until the process ends, which lets go of the lock.
    static int held = -1;
    if (held >= 0)
        return;
    const int fd = ::open(AnsiToFileName(programFile).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    held = fd;
}

bool ProgramFileInUse(const std::string& programFile)
{
    const int fd = ::open(AnsiToFileName(programFile).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat status {};
    bool inUse = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        inUse = !LockWithoutWaiting(fd) && errno == EWOULDBLOCK;
    }
    ::close(fd); // also lets go of the lock taken just now
    return inUse;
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
    WriteHolderText(fd, programFolder, "");
    fd_ = fd;
    return true;
}

void InstanceLock::Describe(const std::string& programFolder, const std::string& settingsStore)
{
    if (fd_ >= 0)
        WriteHolderText(fd_, programFolder, settingsStore);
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

bool InstanceLock::HeldElsewhere(const std::string& folder, const std::string& name, std::string* holderFolder,
                                 std::string* holderStore)
{
    for (std::string* text : {holderFolder, holderStore}) {
        if (text)
            text->clear();
    }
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
    if (held && (holderFolder || holderStore)) {
        char buffer[8192];
        const ssize_t count = ::pread(fd, buffer, sizeof buffer, 0);
        if (count > 0) {
            // Only whole lines count: the first names the folder, the second
            // the settings store.
            const std::string text(buffer, static_cast<std::size_t>(count));
            const std::size_t first = text.find('\n');
            if (first != std::string::npos) {
                if (holderFolder)
                    *holderFolder = text.substr(0, first);
                const std::size_t second = text.find('\n', first + 1);
                if (holderStore && second != std::string::npos)
                    *holderStore = text.substr(first + 1, second - first - 1);
            }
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
    if (runningCopyLock == &lock_)
        runningCopyLock = nullptr;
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
            runningCopyLock = &lock_;
            Listen();
            return Start::First;
        }
        // A folder where no lock can be made must not keep the program from
        // starting at all: it runs as it did before there was a lock.
        if (!lock_.HeldByOther())
            return Start::First;
        if (HandOver(arguments, workingFolder, end))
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
    if (FitsSocketAddress(path))
        return server_->listen(path);
    const int fd = SocketThroughFolder(folder_, name_, true);
    if (fd >= 0 && server_->listen(fd))
        return true;
    if (fd >= 0)
        ::close(fd);
    return false;
}

bool SingleInstance::HandOver(const QStringList& arguments, const QString& workingFolder, uint64_t endMs)
{
    QLocalSocket socket;
    const QString path = SocketPath(folder_, name_);
    if (FitsSocketAddress(path)) {
        socket.connectToServer(path);
        if (!socket.waitForConnected(kConnectMs))
            return false;
    } else {
        const int fd = SocketThroughFolder(folder_, name_, false);
        if (fd < 0)
            return false;
        if (!socket.setSocketDescriptor(fd)) {
            ::close(fd);
            return false;
        }
    }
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
    // One message per start: a running copy that is stalled reads it when it
    // runs again, so this connection is waited on to the end of the wait
    // rather than the message sent anew. A copy that ended meanwhile closes
    // it, and the lock is free to take.
    while (socket.bytesAvailable() < 1) {
        if (socket.state() != QLocalSocket::ConnectedState || TickMs() >= endMs)
            return false;
        socket.waitForReadyRead(kAnswerStepMs);
    }
    char answer = 0;
    if (!socket.getChar(&answer) || answer != kTaken)
        return false;
    // Past the wait, this start has said (or is about to say) that it was
    // not taken: the running copy must not open it then.
    if (TickMs() > endMs)
        return false;
    // The confirmation decides: once it is on its way, the running copy
    // opens the command line and this start ends as handed over.
    return socket.putChar(kConfirmed) && socket.waitForBytesWritten(kAnswerMs);
}

void SingleInstance::TakeConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        new IncomingCommandLine(*this, socket);
    }
}

void SingleInstance::Take(std::string workingFolder, std::vector<std::string> arguments)
{
    pending_.push_back({std::move(workingFolder), std::move(arguments)});
    // Opened after the socket's handler has returned, not inside its signal.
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
