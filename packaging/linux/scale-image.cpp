// scale-image: writes one square PNG icon from the logo. The build makes the
// hicolor icon sizes with it, so no image tool is needed beyond Qt itself.
#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fputs("usage: scale-image SOURCE SIZE TARGET.png\n", stderr);
        return 2;
    }
    // The JPEG reader is a plug-in, found through the application's library paths.
    QCoreApplication application(argc, argv);
    const QImage source(QString::fromLocal8Bit(argv[1]));
    const int size = std::atoi(argv[2]);
    if (source.isNull() || size <= 0) {
        std::fprintf(stderr, "scale-image: cannot read %s or bad size %s\n", argv[1], argv[2]);
        return 1;
    }
    // The logo is one pixel short of square; an icon must be square.
    const QImage icon = source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return icon.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
