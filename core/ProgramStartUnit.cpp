#include "ProgramStartUnit.h"

#include "VersionInfoUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TSingleInstance::TSingleInstance(const QString& name)
{
    FPath = RuntimeFolder() + QLatin1Char('/') + name;
}

TSingleInstance::~TSingleInstance()
{
    Release();
}

QString TSingleInstance::RuntimeFolder()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isWritable())
        dir = QDir::tempPath() + QStringLiteral("/zantrel-") + QString::number(getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

bool TSingleInstance::Acquire()
{
    if (FFd >= 0)
        return true;
    const QByteArray p = QFile::encodeName(FPath);
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    FFd = fd;
    return true;
}

void TSingleInstance::Release()
{
    if (FFd >= 0) {
        ::flock(FFd, LOCK_UN);
        ::close(FFd);
        FFd = -1;
    }
}

namespace {
// /proc/self/mountinfo escapes blanks and backslashes as octal.
QString unescapeMount(const QString& s)
{
    QString r;
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\\') && i + 3 < s.size()) {
            bool ok = false;
            const int v = s.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                r.append(QChar(v));
                i += 3;
                continue;
            }
        }
        r.append(s.at(i));
    }
    return r;
}
} // namespace

QString TProgramStart::FileSystemType(const QString& path)
{
    QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString best, bestType;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw);
        const int dash = line.indexOf(QStringLiteral(" - "));
        if (dash < 0)
            continue;
        const QStringList left = line.left(dash).split(QLatin1Char(' '));
        const QStringList right = line.mid(dash + 3).split(QLatin1Char(' '));
        if (left.size() < 5 || right.isEmpty())
            continue;
        const QString mount = unescapeMount(left.at(4));
        const bool under =
            target == mount || mount == QStringLiteral("/") || target.startsWith(mount + QLatin1Char('/'));
        if (under && mount.size() >= best.size()) {
            best = mount;
            bestType = right.at(0);
        }
    }
    return bestType;
}

bool TProgramStart::IsLocalFileSystem(const QString& fsType)
{
    const QString t = fsType.trimmed().toLower();
    if (t.isEmpty())
        return false;
    static const QStringList network = {QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
                                        QStringLiteral("smb"),   QStringLiteral("smb3"),      QStringLiteral("smbfs"),
                                        QStringLiteral("ncpfs"), QStringLiteral("9p"),        QStringLiteral("afs"),
                                        QStringLiteral("ceph"),  QStringLiteral("glusterfs"), QStringLiteral("davfs"),
                                        QStringLiteral("coda"),  QStringLiteral("lustre"),    QStringLiteral("gfs2"),
                                        QStringLiteral("ocfs2"), QStringLiteral("iso9660"),   QStringLiteral("udf")};
    if (network.contains(t))
        return false;
    if (t.startsWith(QStringLiteral("fuse."))) {
        static const QStringList fuseNetwork = {
            QStringLiteral("sshfs"),     QStringLiteral("glusterfs"), QStringLiteral("s3fs"),
            QStringLiteral("rclone"),    QStringLiteral("davfs"),     QStringLiteral("gvfsd-fuse"),
            QStringLiteral("curlftpfs"), QStringLiteral("cephfs"),    QStringLiteral("ceph-fuse"),
            QStringLiteral("smbnetfs"),  QStringLiteral("gcsfuse"),   QStringLiteral("goofys"),
            QStringLiteral("onedrive")};
        return !fuseNetwork.contains(t.mid(5));
    }
    return true;
}

bool TProgramStart::CheckDrive(const QString& executablePath, QString& message)
{
    message.clear();
    if (IsLocalFileSystem(FileSystemType(executablePath)))
        return true;
    message = QStringLiteral("\r\nПрограмма запущена НЕ с локального диска!!!\r\nДанный режим является "
                             "недопустимым.\r\nСвяжитесь с разработчиком.");
    return false;
}

bool TProgramStart::CheckName(const QString& executablePath, const QString& originalFileName, QString& message)
{
    message.clear();
    const QFileInfo fi(executablePath);
    const QString name = fi.fileName();
    if (name.compare(originalFileName, Qt::CaseInsensitive) == 0)
        return true;
    message = QStringLiteral("Обнаружено расхождение в именах! \r\nПуть исполняемого файла: \r\n") +
              QDir::toNativeSeparators(fi.absolutePath()) + QStringLiteral("\r\n") +
              QStringLiteral("Имя EXE-файла программы - ") + name + QStringLiteral("\r\n") +
              QStringLiteral("Оригинальное значение - ") + originalFileName + QStringLiteral("\r\n") +
              QStringLiteral("Программа будет закрыта. ");
    return false;
}

QString TProgramStart::Caption()
{
    const TFileVersionInfo v = ProgramVersionInfo();
    return v.ProductName + QStringLiteral(". v") + v.FileVersion + QStringLiteral(" от ") + v.Comments +
           QStringLiteral(" [") + v.InternalName + QStringLiteral("]");
}
