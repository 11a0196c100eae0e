// The manual shown by F1 comes from the program's resources: every picture it
// shows must be there too, or the reader sees a broken image.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

TEST(ManualResource, EveryPictureOfTheManualIsCompiledIn) {
  QFile manual(QStringLiteral(":/oscilab/manual.html"));
  ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(manual.readAll());
  const QRegularExpression img(QStringLiteral("<img[^>]*\\ssrc=\"([^\"]+)\""));
  int pictures = 0;
  for (auto it = img.globalMatch(html); it.hasNext();) {
    const QString src = it.next().captured(1);
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/oscilab/") + src)) << src.toStdString();
    ++pictures;
  }
  EXPECT_GE(pictures, 1);
}

}  // namespace
