/*
 * Puts this process into a mount namespace of its own and mounts, remounts and unmounts tmpfs file
 * systems inside it. enterPrivateMounts has to come first. As root it unshares only the mount
 * namespace. Otherwise it also creates a user namespace and maps the effective user and group to 0
 * inside it, which gives mount the rights it needs. It then marks every mount under / private, so
 * later mounts stay inside. Each function returns an empty string on success, or the failing call
 * named with strerror's text.
 */
#include "PrivateMounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString lastError(const char *what)
{
    // Must run right after the failing call, before anything else can change errno.
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeProcFile(const char *path, const QByteArray &text)
{
    QFile file{QString::fromLatin1(path)};
    // A short write counts as failure, just as a failed open does.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

QString enterPrivateMounts()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return lastError("unshare(CLONE_NEWNS)");
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return lastError("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        // As an unprivileged user, the kernel requires setgroups to be denied before gid_map may
        // be written. Each map covers one id: for uid 1000 it is "0 1000 1", making that user 0
        // inside the namespace.
        if (!writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1"))
            return QStringLiteral("cannot map this user into its namespace");
    }
    // Mounts made here stay here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return lastError("mount --make-rprivate /");
    return QString();
}

QString mountTmpfs(const QString &folder, int sizeKiB, bool readOnly)
{
    // The size goes to tmpfs in KiB, e.g. sizeKiB 64 gives "size=64k".
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k";
    const QByteArray path = QFile::encodeName(folder);
    if (::mount("tmpfs", path.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.constData()) != 0)
        return lastError("mount tmpfs");
    return QString();
}

QString remountReadOnly(const QString &folder)
{
    // MS_REMOUNT changes the flags of the mount already on folder; its source and type arguments
    // are ignored by the kernel.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
        != 0)
        return lastError("mount -o remount,ro");
    return QString();
}

QString unmount(const QString &folder)
{
    // MNT_DETACH detaches the mount at once even while it is busy; it is cleaned up once no longer
    // used.
    if (::umount2(QFile::encodeName(folder).constData(), MNT_DETACH) != 0)
        return lastError("umount");
    return QString();
}
