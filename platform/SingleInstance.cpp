#include "platform/SingleInstance.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/InputHold.h"

#include <QApplication>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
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
// The running copy's answer once it has read a command line whole (the
// second when the start settings it carried differ from the copy's own),
// and the sender's confirmation that it ends as handed over.
constexpr char kTaken = 'K';
constexpr char kTakenOtherSettings = 'S';
constexpr char kConfirmed = 'C';
// The length a null byte array writes: no message.
constexpr quint32 kNullLength = 0xFFFFFFFFu;
// The entries of a handed message that say which version sent it: the
// program's version and the number of the exchange it speaks.
const QString kVersionEntry = QStringLiteral("version=");
const QString kExchangeEntry = QStringLiteral("exchange=");

// The lock of this process's running copy, which DescribeRunningCopy
// rewrites.
InstanceLock* runningCopyLock = nullptr;

std::string LockFilePath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + ".lock";
}

std::string SocketFileName(const std::string& name)
{
    return AnsiToFileName(name + ".socket");
}

// The beginning of the address under which running copies hold a program
// file: it names the file's device and inode; each copy adds its own
// process number.
std::string HoldAddressPrefix(const struct stat& file)
{
    char text[64];
    std::snprintf(text, sizeof text, "Quendra-program-hold/%llx:%llx/", static_cast<unsigned long long>(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    return text;
}

// The identity of the socket file name in folder (without following a
// link); false when there is none.
bool SocketFileIdentity(const std::string& folder, const std::string& name, unsigned long long& device,
                        unsigned long long& inode)
{
    const int folderFd = ::open(AnsiToFileName(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    struct stat status {};
    const bool found = ::fstatat(folderFd, SocketFileName(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                       && S_ISSOCK(status.st_mode);
    ::close(folderFd);
    if (found) {
        device = status.st_dev;
        inode = status.st_ino;
    }
    return found;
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

// A local socket connected to the socket file name in folder, however long
// the folder's path is: the address goes through this process's descriptor
// of the folder ("/proc/self/fd/N/name"), which the system follows to the
// folder itself. -1 when it could not be done (nobody listens, or the queue
// is full; the caller tries again).
int ConnectThroughFolder(const std::string& folder, const std::string& name)
{
    const int folderFd = ::open(AnsiToFileName(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + SocketFileName(name);
    int fd = -1;
    if (path.size() < sizeof address.sun_path)
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) {
        path.copy(address.sun_path, path.size());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::close(folderFd);
    return fd;
}

// A listening local socket put in place as the socket file name in folder,
// which it replaces in one step: it is bound under a name of this process
// beside it (through the folder's descriptor, as above, so that a home too
// long for a socket's address still keeps it where every start looks for
// it), open to the user alone, then renamed over the socket file name. The
// name it was bound under is gone then, so closing it never removes the
// socket file, which may belong to another copy by then. Only the copy that
// holds the lock does this. -1 when it could not be done.
int ListenThroughFolder(const std::string& folder, const std::string& name)
{
    const int folderFd = ::open(AnsiToFileName(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return -1;
    const std::string own = SocketFileName(name) + "." + std::to_string(::getpid());
    const std::string path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + own;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    int fd = -1;
    if (path.size() < sizeof address.sun_path)
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) {
        ::unlinkat(folderFd, own.c_str(), 0); // left by an earlier process of this number
        path.copy(address.sun_path, path.size());
        const bool done = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                          && ::chmod(path.c_str(), 0600) == 0 && ::listen(fd, SOMAXCONN) == 0
                          && ::renameat(folderFd, own.c_str(), folderFd, SocketFileName(name).c_str()) == 0;
        if (!done) {
            ::unlinkat(folderFd, own.c_str(), 0);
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
// open to nobody else (made so when it was not). False with errno telling
// why (ENOTDIR: something else has its name; EACCES: another user's).
bool PrivateFolder(const std::string& path, mode_t mode)
{
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        errno = EACCES;
        return false;
    }
    if ((status.st_mode & 077) != 0 && (mode & 077) == 0)
        return ::chmod(path.c_str(), 0700) == 0;
    return true;
}

// The folders on the way to path that are missing are made for the user
// alone, the last one as PrivateFolder makes it. False with errno telling
// why, failed the folder that could not be made.
bool MakeLockFolder(const std::string& path, std::string& failed)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
            failed = path.substr(0, slash);
            return false;
        }
    }
    failed = path;
    return PrivateFolder(path, 0700);
}

bool WriteHolderText(int fd, const InstanceLock::Holder& holder)
{
    // The lines are written over the old ones and the rest cut off: a reader
    // in between reads whole lines of the one or the other. Readers that
    // know fewer lines read the ones they know.
    const std::string text = holder.ProgramFolder + "\n" + holder.SettingsStore + "\n" + holder.Version + "\n"
                             + std::to_string(holder.Exchange) + "\n";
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
        ++owner_.connections_;
        connect(socket, &QLocalSocket::readyRead, this, [this] { Read(); });
        connect(socket, &QLocalSocket::disconnected, this, [this] {
            deadline_->Stop();
            Uncount();
        });
        deadline_->Start(SingleInstance::MessageWaitMs);
        Read();
    }
    ~IncomingCommandLine() override { Uncount(); }

private:
    // The connection no longer counts among those the copy holds once it is
    // done with, whenever the socket object itself goes.
    void Uncount()
    {
        if (counted_)
            --owner_.connections_;
        counted_ = false;
    }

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
                socket_->putChar(owner_.DiffersFromOwnSettings(settings_) ? kTakenOtherSettings : kTaken);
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
                Uncount();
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
        // What a later version sends behind the three fields is passed by.
        fields >> workingFolder >> arguments >> settings_;
        if (fields.status() != QDataStream::Ok)
            return false;
        workingFolder_ = QStringToFileName(workingFolder);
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
        Uncount();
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
    QStringList settings_;
    bool counted_ = true;
};

std::string UserLockFolder(LockFailure* failure)
{
    const auto fail = [failure](const std::string& path, int error) {
        if (failure)
            *failure = {FileNameToAnsi(path), error};
        return std::string();
    };
    const std::string home = HomeFolder();
    if (home.empty())
        return fail("~", ENOENT);
    // The folders on the way are made as the user's own, the last one for
    // the user alone.
    const std::string folder = home + "/.local/state/Quendra";
    std::string failed;
    if (!MakeLockFolder(folder, failed))
        return fail(failed, errno);
    return FileNameToAnsi(folder);
}

void DescribeRunningCopy(const std::string& programFolder, const std::string& settingsStore)
{
    if (runningCopyLock)
        runningCopyLock->Describe(programFolder, settingsStore);
}

void HoldProgramFile(const std::string& programFile)
{
    // Kept open until the process ends, which gives the address up.
    static int held = -1;
    if (held >= 0)
        return;
    struct stat file {};
    if (::stat(AnsiToFileName(programFile).c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // An address of the abstract namespace: no file, no rights, gone with
    // the last descriptor. The process number tells the copies apart; a
    // name someone else took meanwhile is passed by.
    const std::string prefix = HoldAddressPrefix(file) + std::to_string(::getpid());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = attempt == 0 ? prefix : prefix + "." + std::to_string(attempt);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (name.size() + 1 > sizeof address.sun_path)
            break;
        name.copy(address.sun_path + 1, name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            held = fd;
            return;
        }
        if (errno != EADDRINUSE)
            break;
    }
    ::close(fd);
}

bool ProgramFileInUse(const std::string& programFile)
{
    struct stat file {};
    if (::lstat(AnsiToFileName(programFile).c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    // The system lists every bound local socket with its address; those of
    // the abstract namespace begin with '@'.
    const int fd = ::open("/proc/net/unix", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string table;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        table.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    const std::string wanted = " @" + HoldAddressPrefix(file);
    for (std::size_t at = table.find(wanted); at != std::string::npos; at = table.find(wanted, at + 1)) {
        // The address is the line's last column.
        const std::size_t end = table.find('\n', at);
        const std::string rest = table.substr(at + wanted.size(), end == std::string::npos ? std::string::npos
                                                                                         : end - at - wanted.size());
        if (!rest.empty() && rest.find(' ') == std::string::npos)
            return true;
    }
    return false;
}

// ---- InstanceLock ------------------------------------------------------------

InstanceLock::InstanceLock(const std::string& folder, const std::string& name)
    : folder_(folder), path_(LockFilePath(folder, name))
{
}

void InstanceLock::SetVersion(const std::string& version, int exchange)
{
    holder_.Version = version;
    holder_.Exchange = exchange;
}

InstanceLock::~InstanceLock()
{
    Release();
}

int InstanceLock::OpenAndLock()
{
    const int fd = OpenLockFile(path_);
    if (fd < 0) {
        error_ = errno;
        return -1;
    }
    if (!LockWithoutWaiting(fd)) {
        error_ = errno;
        heldByOther_ = error_ == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool InstanceLock::TryTake(const std::string& programFolder)
{
    heldByOther_ = false;
    error_ = 0;
    if (fd_ >= 0)
        return true;
    const int fd = OpenAndLock();
    if (fd < 0)
        return false;
    // The lock is ours: the file now names this program's folder.
    holder_.ProgramFolder = programFolder;
    holder_.SettingsStore.clear();
    WriteHolderText(fd, holder_);
    fd_ = fd;
    return true;
}

bool InstanceLock::StillHeld() const
{
    struct stat held {};
    struct stat atPath {};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && held.st_nlink > 0
           && ::lstat(AnsiToFileName(path_).c_str(), &atPath) == 0 && atPath.st_dev == held.st_dev
           && atPath.st_ino == held.st_ino;
}

bool InstanceLock::TakeAgain()
{
    heldByOther_ = false;
    error_ = 0;
    std::string failed;
    if (!MakeLockFolder(AnsiToFileName(folder_), failed)) {
        error_ = errno;
        return false;
    }
    const int fd = OpenAndLock();
    if (fd < 0)
        return false;
    // The file that went is let go of; the new one tells who holds it.
    Release();
    WriteHolderText(fd, holder_);
    fd_ = fd;
    return true;
}

void InstanceLock::Describe(const std::string& programFolder, const std::string& settingsStore)
{
    holder_.ProgramFolder = programFolder;
    holder_.SettingsStore = settingsStore;
    if (fd_ >= 0)
        WriteHolderText(fd_, holder_);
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
    Holder holder;
    const bool held = HeldElsewhere(folder, name, holder);
    if (holderFolder)
        *holderFolder = holder.ProgramFolder;
    if (holderStore)
        *holderStore = holder.SettingsStore;
    return held;
}

bool InstanceLock::HeldElsewhere(const std::string& folder, const std::string& name, Holder& holder)
{
    holder = Holder {};
    const std::string path = LockFilePath(folder, name);
    // Opened the guarded way: a named pipe under the lock file's name would
    // hold the open for ever.
    struct stat st;
    int fd = -1;
    do {
        fd = OpenRegularFile(path, st);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false; // no lock file: nobody ever held it
    int result = -1;
    do {
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    if (held) {
        char buffer[8192];
        const ssize_t count = ::pread(fd, buffer, sizeof buffer, 0);
        // Only whole lines count: the program folder, the settings store,
        // the version and the exchange; a copy that wrote fewer is earlier.
        std::string text(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        std::vector<std::string> lines;
        for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n')) {
            lines.push_back(text.substr(0, end));
            text.erase(0, end + 1);
        }
        lines.resize(std::max<std::size_t>(lines.size(), 4));
        holder.ProgramFolder = lines[0];
        holder.SettingsStore = lines[1];
        holder.Version = lines[2];
        holder.Exchange = std::max(1, std::atoi(lines[3].c_str()));
    }
    ::close(fd); // also lets go of the shared lock taken just now
    return held;
}

// ---- SingleInstance ----------------------------------------------------------

SingleInstance::SingleInstance(const std::string& folder, const std::string& name, const std::string& version)
    : folder_(folder), name_(name), version_(version), lock_(folder, name)
{
    lock_.SetVersion(version, Exchange);
}

SingleInstance::~SingleInstance()
{
    if (runningCopyLock == &lock_)
        runningCopyLock = nullptr;
    listenCheck_.reset();
    // The connections go with the server, while this object still counts them.
    // Its socket file goes too, while the lock says it is this copy's.
    if (server_ && lock_.StillHeld() && Listening())
        ::unlink(AnsiToFileName(folder_ + "/" + name_ + ".socket").c_str());
    if (server_)
        server_->close();
    delete server_;
    server_ = nullptr;
    lock_.Release();
}

void SingleInstance::CarryStartSettings(const std::vector<std::string>& variables)
{
    startVariables_ = variables;
    startSettings_.clear();
    for (const std::string& variable : variables) {
        if (const char* value = std::getenv(variable.c_str()))
            startSettings_.append(QString::fromStdString(variable) + "=" + QString::fromLocal8Bit(value));
    }
}

bool SingleInstance::DiffersFromOwnSettings(const QStringList& carried) const
{
    for (const QString& setting : carried) {
        const qsizetype equals = setting.indexOf('=');
        if (equals <= 0)
            continue;
        // Only the settings this copy knows to count at its start.
        const std::string variable = setting.left(equals).toStdString();
        if (std::find(startVariables_.begin(), startVariables_.end(), variable) == startVariables_.end())
            continue;
        if (!startSettings_.contains(setting))
            return true;
    }
    return false;
}

SingleInstance::Start SingleInstance::Claim(const std::vector<std::string>& arguments, const std::string& workingFolder,
                                            const std::string& programFolder, uint32_t waitMs)
{
    const uint64_t end = TickMs() + waitMs;
    for (;;) {
        if (lock_.TryTake(programFolder)) {
            runningCopyLock = &lock_;
            // A socket that fails now (a full disk) or later (no file left to
            // accept a connection with) is made again once it can be.
            Listen();
            listenCheck_ = CurrentClock().NewTimer([this] { CheckListening(); });
            listenCheck_->Start(ListenCheckMs);
            return Start::First;
        }
        // A folder where no lock can be made must not keep the program from
        // starting at all: it runs as it did before there was a lock.
        if (!lock_.HeldByOther()) {
            failure_ = lock_.Failure();
            return Start::Unguarded;
        }
        const Delivery handed = HandOver(arguments, workingFolder, end);
        if (handed == Delivery::Taken)
            return Start::HandedOver;
        // A copy that speaks another exchange and closed the connection
        // without an answer cannot read this start's message: waiting on
        // would not change that.
        InstanceLock::Holder holder;
        if (handed == Delivery::Dropped && InstanceLock::HeldElsewhere(folder_, name_, holder)
            && holder.Exchange != Exchange) {
            runningVersion_ = holder.Version;
            return Start::OtherVersion;
        }
        if (TickMs() >= end)
            return Start::NoAnswer;
        SleepMs(kRetryPauseMs);
    }
}

bool SingleInstance::Listen()
{
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] { TakeConnection(); });
    }
    // The same server listens again, so the connections it holds stay.
    // Closing removes only the name it was bound under, which is gone.
    server_->close();
    // The socket file is replaced in one step; any socket file there
    // belongs to this copy or to one that has ended: the lock is ours.
    const int fd = ListenThroughFolder(folder_, name_);
    bool listening = fd >= 0 && server_->listen(fd);
    if (!listening && fd >= 0)
        ::close(fd);
    if (listening && !SocketFileIdentity(folder_, name_, socketDevice_, socketInode_)) {
        server_->close();
        listening = false;
    }
    return listening;
}

bool SingleInstance::Listening() const
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    return server_ && server_->isListening() && SocketFileIdentity(folder_, name_, device, inode)
           && device == socketDevice_ && inode == socketInode_;
}

void SingleInstance::CheckListening()
{
    // The lock folder cleaned away while this copy runs: the lock is made
    // again, or, where a later start took it meanwhile, that start is the
    // running copy now and this one steps back. A copy that stepped back
    // goes on looking: once the other copy has ended, it takes the lock
    // again and listens, so that the next start comes to it and does not
    // open a further copy beside it.
    if (!lock_.Held()) {
        if (lock_.TakeAgain()) {
            runningCopyLock = &lock_;
            Listen();
        }
    } else if (!lock_.StillHeld() && !lock_.TakeAgain()) {
        if (lock_.HeldByOther())
            StepBack();
    } else if (!Listening()) {
        Listen();
    }
    listenCheck_->Start(ListenCheckMs);
}

void SingleInstance::StepBack()
{
    if (runningCopyLock == &lock_)
        runningCopyLock = nullptr;
    // Its socket was bound under a name that is gone, so closing it leaves
    // the other copy's socket file as it is.
    if (server_)
        server_->close();
    lock_.Release();
}

SingleInstance::Delivery SingleInstance::HandOver(const std::vector<std::string>& arguments,
                                                const std::string& workingFolder, uint64_t endMs)
{
    QLocalSocket socket;
    const QString path = SocketPath(folder_, name_);
    if (FitsSocketAddress(path)) {
        socket.connectToServer(path);
        if (!socket.waitForConnected(kConnectMs))
            return Delivery::NotTaken;
    } else {
        const int fd = ConnectThroughFolder(folder_, name_);
        if (fd < 0)
            return Delivery::NotTaken;
        if (!socket.setSocketDescriptor(fd)) {
            ::close(fd);
            return Delivery::NotTaken;
        }
    }
    QStringList handedArguments;
    for (const std::string& argument : arguments)
        handedArguments.append(FileNameToQString(argument));
    QStringList entries = startSettings_;
    entries.append(kVersionEntry + QString::fromStdString(version_));
    entries.append(kExchangeEntry + QString::number(Exchange));
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << FileNameToQString(workingFolder) << handedArguments << entries;
    }
    QByteArray framed;
    {
        QDataStream out(&framed, QIODevice::WriteOnly);
        out << message;
    }
    socket.write(framed);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return Delivery::NotTaken;
    // One message per start: a running copy that is stalled reads it when it
    // runs again, so this connection is waited on to the end of the wait
    // rather than the message sent anew. A copy that ended meanwhile closes
    // it, and the lock is free to take; one that could not read it closes
    // it too.
    while (socket.bytesAvailable() < 1) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return Delivery::Dropped;
        if (TickMs() >= endMs)
            return Delivery::NotTaken;
        socket.waitForReadyRead(kAnswerStepMs);
    }
    char answer = 0;
    if (!socket.getChar(&answer) || (answer != kTaken && answer != kTakenOtherSettings))
        return Delivery::NotTaken;
    // Past the wait, this start has said (or is about to say) that it was
    // not taken: the running copy must not open it then.
    if (TickMs() > endMs)
        return Delivery::NotTaken;
    // The confirmation decides: once it is on its way, the running copy
    // opens the command line and this start ends as handed over.
    if (!socket.putChar(kConfirmed) || !socket.waitForBytesWritten(kAnswerMs))
        return Delivery::NotTaken;
    notApplied_.clear();
    if (answer == kTakenOtherSettings) {
        for (const QString& setting : startSettings_)
            notApplied_.push_back(FileNameToAnsi(setting.toLocal8Bit().toStdString()));
    }
    return Delivery::Taken;
}

void SingleInstance::TakeConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (connections_ >= MostConnections) {
            // Closed at once, which frees its descriptor; a start that meets
            // this tries again within its wait.
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
    if (WindowThreadBusy() || !receiver_->TakesCommandLineNow()) {
        if (!retry_)
            retry_ = CurrentClock().NewTimer([this] { Deliver(); });
        if (!retry_->Active())
            retry_->Start(kDeliveryRetryMs);
        return;
    }
    // Each one is taken off the list before it is opened: opening may show
    // a message, during which the next may arrive.
    while (!pending_.empty() && receiver_ && !WindowThreadBusy() && receiver_->TakesCommandLineNow()) {
        Handed handed = std::move(pending_.front());
        pending_.erase(pending_.begin());
        receiver_->OpenHandedCommandLine(handed.WorkingFolder, handed.Arguments);
    }
    if (!pending_.empty())
        Deliver();
}
