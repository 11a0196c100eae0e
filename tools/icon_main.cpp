// oscilab-icon OUTDIR: the desktop icon files of the program, drawn with the
// window's own icon (ui/icons.h, a 32 x 32 design): oscilab.svg for the
// scalable size and oscilab-48.png, oscilab-256.png. Needs no display.
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cstdio>
#include <cstdlib>

#include "ui/icons.h"

namespace {

constexpr double kDesign = 32.0;  // the side of the square PaintWindowIcon draws

bool Save(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);  // written under a staging name, renamed when complete
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

QByteArray Png(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.scale(side / kDesign, side / kDesign);
  osc::ui::PaintWindowIcon(p);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray Svg() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(256, 256));
  svg.setViewBox(QRectF(0, 0, kDesign, kDesign));
  svg.setTitle(QStringLiteral("OSCILAB"));
  svg.setDescription(QStringLiteral("The OSCILAB program icon"));
  QPainter p(&svg);
  osc::ui::PaintWindowIcon(p);
  p.end();
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs("Usage: oscilab-icon OUTDIR\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(dir.path())) {
    std::fprintf(stderr, "oscilab-icon: cannot create %s\n", argv[1]);
    return 1;
  }
  const bool ok = Save(dir.filePath(QStringLiteral("oscilab.svg")), Svg()) &&
                  Save(dir.filePath(QStringLiteral("oscilab-48.png")), Png(48)) &&
                  Save(dir.filePath(QStringLiteral("oscilab-256.png")), Png(256));
  if (!ok) {
    std::fprintf(stderr, "oscilab-icon: cannot write the icons into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
