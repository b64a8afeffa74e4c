// Makes the desktop's icon files from the program's window icon:
//   rigset_icon_sizes <source.png> <output.png> <size>
// A size up to the source's is scaled down smoothly; a whole multiple of it
// repeats each pixel, so the larger icons show the same picture, sharp,
// and no detail the source lacks. Any other size is refused.

#include <QImage>
#include <QString>

#include <cstdio>
#include <string>

namespace {

int Fail(const std::string& message) {
    (void)std::fprintf(stderr, "rigset_icon_sizes: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: rigset_icon_sizes <source.png> <output.png> <size>");
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[3]).toInt(&ok);
    if (!ok || size <= 0) return Fail("the size is no positive number");

    const QImage image(source);
    if (image.isNull()) return Fail("cannot read " + source.toStdString());
    if (image.width() != image.height()) return Fail("the source is not square");

    const int from = image.width();
    Qt::TransformationMode mode = Qt::SmoothTransformation;
    if (size > from) {
        if (size % from != 0) return Fail("a larger size must be a whole multiple of the source's");
        mode = Qt::FastTransformation;
    }
    const QImage scaled = image.convertToFormat(QImage::Format_ARGB32).scaled(size, size, Qt::IgnoreAspectRatio, mode);
    if (!scaled.save(output, "PNG")) return Fail("cannot write " + output.toStdString());
    return 0;
}
