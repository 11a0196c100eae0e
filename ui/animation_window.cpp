#include "ui/animation_window.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "ui/animation_elements.h"
#include "ui/fonts.h"
#include "ui/messenger.h"
#include "ui/twips.h"

namespace osc::ui {

namespace {

const QColor kCyan(0, 255, 255);
const QColor kMagenta(255, 0, 255);

// Pixels for a position in twips; a position far off the window (a huge
// displacement) is held at a distance the painter can handle.
double Px(double twips, const QPaintDevice* device) {
  return std::clamp(twips * device->logicalDpiX() / 1440.0, -1e5, 1e5);
}

QPointF PxPoint(const QPointF& twips, const QPaintDevice* device) {
  return QPointF(Px(twips.x(), device), Px(twips.y(), device));
}

QLabel* MakeLabel(const char* name, const QString& text, QRect geometry, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  return label;
}

}  // namespace

// Every line is checked when the window loads, so nothing can go wrong
// during a replay and the messenger is not needed once the window exists.
AnimationWindow::AnimationWindow(const std::filesystem::path& dyndispFile, Messenger*)
    : QWidget(nullptr), model_(AnimationModel::FromFile(dyndispFile)) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Earthquake Animation"));
  setFont(ChartFont(8.25, true));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kCyan);
  setPalette(pal);
  setAutoFillBackground(true);
  move(TwipsToPixels(1320, this), TwipsToPixels(1545, this));
  resize(TwipsToPixels(13065, this), TwipsToPixels(9195, this));

  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setObjectName(QStringLiteral("HScroll1"));
  scroll_->setGeometry(TwipsRect(1050, 225, 3420, 375, this));
  scroll_->setRange(0, 32767);
  // An arrow changes the interval by about 1 ms, a page by about 100 ms.
  scroll_->setSingleStep(33);
  scroll_->setPageStep(3277);
  scroll_->setValue(1);
  MakeLabel("Label2", QStringLiteral("Faster"), TwipsRect(1080, 690, 1365, 420, this), this);
  MakeLabel("Label3", QStringLiteral("Slower"), TwipsRect(3885, 705, 1470, 420, this), this);

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(1);
  connect(timer_, &QTimer::timeout, this, &AnimationWindow::Tick);
  connect(scroll_, &QScrollBar::valueChanged, this, &AnimationWindow::ScrollChanged);

  // The ground and its hatching, the strokes above the mass, the mass and
  // the two columns, in the order they are painted.
  new LineElement(QStringLiteral("Line2"), QLineF(4500, 5790, 7980, 5790), Qt::black, 1, this);
  for (int k = 0; k <= 8; ++k) {
    new LineElement(QStringLiteral("Line3_%1").arg(k),
                    QLineF(4860 + 360 * k, 5790, 4620 + 360 * k, 6030), Qt::black, 1, this);
  }
  new LineElement(QStringLiteral("Line4_0"), QLineF(4995, 3174, 4995, 2730), Qt::black, 1, this);
  new LineElement(QStringLiteral("Line4_1"), QLineF(7485, 3192, 7485, 2760), Qt::black, 1, this);
  mass_ = new ShapeElement(QStringLiteral("Mass"),
                           QRectF(AnimationModel::kMassLeftAtRest, 3270, 2535, 375), this);
  columns_[0] = new LineElement(QStringLiteral("Line1_0"),
                                QLineF(AnimationModel::kLeftColumnTopDrawn, 3630, 4995, 5775),
                                kMagenta, 4, this);
  columns_[1] = new LineElement(QStringLiteral("Line1_1"),
                                QLineF(AnimationModel::kRightColumnTopDrawn, 3630, 7470, 5760),
                                kMagenta, 4, this);
}

void AnimationWindow::ScrollChanged(int value) {
  timer_->setInterval(AnimationModel::TimerInterval(value));
  // The first move starts the replay; once every line is shown there is
  // nothing left to play and the timer stays off.
  if (!timer_->isActive() && !model_.isFinished()) timer_->start();
}

void AnimationWindow::Tick() {
  if (!model_.Tick()) return;
  mass_->setLeft(model_.massLeft());
  columns_[0]->setX1(model_.leftColumnTopX());
  columns_[1]->setX1(model_.rightColumnTopX());
  if (model_.isFinished()) timer_->stop();  // the picture stays as the last line left it
  update();
}

void AnimationWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const QObject* child : children()) {
    if (const auto* line = qobject_cast<const LineElement*>(child)) {
      QPen pen(line->colour());
      pen.setWidth(line->widthPixels());
      painter.setPen(pen);
      painter.drawLine(PxPoint(line->twips().p1(), this), PxPoint(line->twips().p2(), this));
    } else if (const auto* shape = qobject_cast<const ShapeElement*>(child)) {
      const QRectF r(PxPoint(shape->twips().topLeft(), this),
                     PxPoint(shape->twips().bottomRight(), this));
      painter.fillRect(r, Qt::white);
      painter.fillRect(r, QBrush(kMagenta, Qt::FDiagPattern));
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
}

}  // namespace osc::ui
