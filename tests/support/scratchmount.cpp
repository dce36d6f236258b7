#include "scratchmount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <QFile>

ScratchMount::ScratchMount(const QString& options) {
    const QByteArray where = dir_.path().toLocal8Bit();
    mounted_ =
        ::mount("tmpfs", where.constData(), "tmpfs", 0, options.toLocal8Bit().constData()) == 0;
}

ScratchMount::~ScratchMount() {
    if (mounted_) {
        ::umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
}

void ScratchMount::fill() const {
    QFile f(filePath("filler"));
    if (!f.open(QIODevice::WriteOnly)) {
        return;
    }
    const QByteArray block(4096, 'f');
    while (f.write(block) == block.size() && f.flush()) {
    }
    // Whatever is left is smaller than a block: take it byte by byte.
    while (f.write("f", 1) == 1 && f.flush()) {
    }
}

bool ScratchMount::setReadOnly(bool readOnly) const {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", flags, nullptr) == 0;
}

UnwritableDir::UnwritableDir(QString path) : path_(std::move(path)) {
    const QByteArray where = path_.toLocal8Bit();
    if (::geteuid() == 0) {
        bound_ = ::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) == 0;
        ok_ = bound_ && ::mount(nullptr, where.constData(), nullptr,
                                MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    } else {
        ok_ = QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
    }
}

UnwritableDir::~UnwritableDir() {
    const QByteArray where = path_.toLocal8Bit();
    if (bound_) {
        ::umount2(where.constData(), MNT_DETACH);
    } else if (ok_) {
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
