// scale-image: writes one square PNG icon from the application's SVG icon.
// The build makes the hicolor icon sizes with it, so no image tool is needed
// beyond Qt and its SVG image plug-in.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fputs("usage: scale-image SOURCE SIZE TARGET.png\n", stderr);
        return 2;
    }
    // The SVG reader is a plug-in, found through the application's library paths.
    QCoreApplication application(argc, argv);
    const int size = std::atoi(argv[2]);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    // Drawn at the size asked for, not scaled from another size: small icons stay sharp.
    reader.setScaledSize(QSize(size, size));
    const QImage icon = reader.read();
    if (icon.isNull() || size <= 0) {
        std::fprintf(stderr,
                     "scale-image: cannot read %s (%s; Qt's SVG image plug-in comes with the Debian "
                     "package libqt5svg5) or bad size %s\n",
                     argv[1], qPrintable(reader.errorString()), argv[2]);
        return 1;
    }
    return icon.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
