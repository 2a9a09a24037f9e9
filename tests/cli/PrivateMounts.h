#pragma once

#include <QString>

// A mount namespace of this test's own, so that it can mount small tmpfs
// file systems (a full disk, a read-only one) without touching the machine.
// Children (the command-line tool) share it. Must be called before any
// thread is started; as an ordinary user it needs unprivileged user
// namespaces. Empty on success, otherwise why not.
QString enterPrivateMounts();

// Mounts a tmpfs of sizeKiB on folder (which exists), read-only or not.
// Empty on success, otherwise the error.
QString mountTmpfs(const QString &folder, int sizeKiB, bool readOnly);
QString remountReadOnly(const QString &folder);
QString unmount(const QString &folder);
