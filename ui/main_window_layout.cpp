// The main window's surface: panels, labels, boxes, options, pictures, the
// toolbar and the menus, placed in twips.
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "data/record.h"
#include "ui/form_font.h"
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/twips.h"

namespace osc::ui {

namespace {

const QColor kFormColour(128, 128, 255);
const QColor kHeadingColour(128, 64, 0);
const QColor kDarkRed(192, 0, 0);
const QColor kToolbarGrey(192, 192, 192);

// The surface in twips: the window's client area, widened just enough to show
// the elements at its right and bottom edges whole.
constexpr double kSurfaceWidth = 7500;   // 7425, and Picture4 reaches 7500
constexpr double kSurfaceHeight = 9810;  // 9795, and Picture4 reaches 9810
constexpr double kBoxWidth = 975, kBoxHeight = 375;

void SetColours(QWidget* w, const QColor& background, const QColor& text) {
  QPalette pal = w->palette();
  if (background.isValid()) {
    pal.setColor(QPalette::Window, background);
    w->setAutoFillBackground(true);
  }
  if (text.isValid()) pal.setColor(QPalette::WindowText, text);
  w->setPalette(pal);
}

// Builds widgets on one panel, with positions in twips relative to it.
class PanelBuilder {
 public:
  PanelBuilder(QWidget* panel, double left, double top) : panel_(panel), left_(left), top_(top) {}

  QWidget* panel() const { return panel_; }

  QRect Rect(double l, double t, double w, double h) const { return TwipsRect(l, t, w, h, panel_); }

  QLabel* Heading(const QString& text, double t) {
    auto* l = new QLabel(text, panel_);
    l->setFont(FormFont(9.75, true));
    SetColours(l, QColor(), kHeadingColour);
    l->setGeometry(Rect(120, t, 3300, 300));
    return l;
  }

  QLabel* Label(const QString& text, double l, double t, double w, double h,
                const QColor& colour = Qt::black) {
    auto* label = new QLabel(text, panel_);
    SetColours(label, QColor(), colour);
    label->setGeometry(Rect(l, t, w, h));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
  }

  // A row "caption = [box]"; boxLeft is in the surface's twips so that boxes
  // of one column line up across panels.
  QLineEdit* Row(const QString& caption, const char* name, const QString& text, double t,
                 double boxLeftOnSurface, double boxWidth = kBoxWidth,
                 const QColor& colour = Qt::black) {
    const double boxLeft = boxLeftOnSurface - left_;
    QLabel* label = Label(caption, 120, t, boxLeft - 150, kBoxHeight, colour);
    auto* box = new QLineEdit(text, panel_);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(Rect(boxLeft, t, boxWidth, kBoxHeight));
    label->setBuddy(box);
    return box;
  }

  QRadioButton* Option(const char* name, double l, double t) {
    auto* o = new QRadioButton(panel_);
    o->setObjectName(QString::fromLatin1(name));
    o->setGeometry(Rect(l, t, 300, 300));
    return o;
  }

 private:
  QWidget* panel_;
  double left_, top_;
};

QFrame* Panel(QWidget* surface, const char* name, double l, double t, double w, double h,
              const QColor& background = kFormColour) {
  auto* p = new QFrame(surface);
  p->setObjectName(QString::fromLatin1(name));
  p->setGeometry(TwipsRect(l, t, w, h, surface));
  SetColours(p, background, QColor());
  return p;
}

}  // namespace

void MainWindow::BuildSurface() {
  auto* surface = new QWidget(this);
  surface->setObjectName(QStringLiteral("Surface"));
  SetColours(surface, kFormColour, Qt::black);
  surface->setFixedSize(TwipsToPixels(kSurfaceWidth, surface),
                        TwipsToPixels(kSurfaceHeight, surface));
  setCentralWidget(surface);

  // Left column.
  {  // 1. Analysis type.
    QFrame* f = Panel(surface, "Frame3D7", -15, 420, 3990, 1590);
    PanelBuilder b(f, -15, 420);
    b.Heading(QStringLiteral("ANALYSIS TYPE:-"), 60);
    const double tileLeft[2] = {600, 2580};
    const char* tiles[2] = {"Panel3D2", "Panel3D3"};
    const char* pictures[2] = {"Picture2", "Picture3"};
    const char* captions[2] = {"NONLINEAR", "LINEAR"};
    const char* options[2] = {"Option1", "Option2"};
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < 2; ++k) {
      const double centre = tileLeft[k] + 735 / 2.0;
      QLabel* caption = b.Label(QString::fromLatin1(captions[k]), centre - 750, 360, 1500, 270);
      caption->setAlignment(Qt::AlignCenter);
      auto* tile = new QFrame(f);
      tile->setObjectName(QString::fromLatin1(tiles[k]));
      tile->setFrameStyle(QFrame::Box | QFrame::Plain);
      tile->setLineWidth(1);
      tile->setGeometry(b.Rect(tileLeft[k], 630, 735, 645));
      SetColours(tile, kToolbarGrey, QColor());
      auto* picture = new PictureBox(k == 0 ? PaintHysteresisLoop : PaintLinearLine, tile);
      picture->setObjectName(QString::fromLatin1(pictures[k]));
      picture->setFrameStyle(QFrame::Box | QFrame::Plain);
      picture->setLineWidth(1);
      picture->setGeometry(TwipsRect(75, 60, 735 - 150, 645 - 120, tile));
      SetColours(picture, Qt::white, QColor());
      caption->setBuddy(tile);
      QRadioButton* o = b.Option(options[k], centre - 150, 1290);
      o->setToolTip(QString::fromLatin1(captions[k]));
      group->addButton(o);
      option_[k + 1] = o;
    }
    option_[1]->setChecked(true);
  }
  {  // 2. Spectrum options.
    QFrame* f = Panel(surface, "Picture5", -15, 2025, 3990, 960);
    PanelBuilder b(f, -15, 2025);
    auto* group = new QButtonGroup(this);
    const char* captions[2] = {"RESPONSE SPECTRA - LO RES:", "RESPONSE SPECTRA - HI RES:"};
    for (int k = 0; k < 2; ++k) {
      const double t = 180 + 390 * k;
      QLabel* l = b.Label(QString::fromLatin1(captions[k]), 120, t, 3000, 300);
      QRadioButton* o = b.Option(k == 0 ? "Option3" : "Option4", 3300, t);
      o->setToolTip(QString::fromLatin1(captions[k]).chopped(1));
      l->setBuddy(o);
      group->addButton(o);
      option_[k + 3] = o;
    }
  }
  constexpr double kLeftBoxes = 2760;  // the boxes' left edge in the left column
  {  // 3. Structural properties.
    QFrame* f = Panel(surface, "Frame3D1", 0, 2865, 3975, 3225);
    PanelBuilder b(f, 0, 2865);
    b.Heading(QStringLiteral("STRUCTURAL PROPERTIES:-"), 60);
    struct Row { const char* caption; const char* box; };
    const Row inputs[3] = {{"Stiffness (MN/m) =", "Text1"},
                           {"Mass (kg) = ", "Text2"},
                           {"Damping Ratio (%) = ", "Text3"}};
    double t = 420;
    for (const Row& r : inputs) {
      boxes_[r.box] = b.Row(QString::fromLatin1(r.caption), r.box, QString(), t, kLeftBoxes);
      t += 450;
    }
    const Row outputs[3] = {{"T (s) =", "Text22"},
                            {"f (Hz) = ", "Text21"},
                            {"Cir. f (rad/s) = ", "Text20"}};
    QLineEdit** fields[3] = {&text22_, &text21_, &text20_};
    for (int k = 0; k < 3; ++k) {
      QLineEdit* e = b.Row(QString::fromLatin1(outputs[k].caption), outputs[k].box, QString(), t,
                           kLeftBoxes, kBoxWidth, kDarkRed);
      e->setFrame(false);
      e->setReadOnly(true);
      e->setFocusPolicy(Qt::ClickFocus);
      QPalette pal = e->palette();
      pal.setColor(QPalette::Base, kFormColour);
      pal.setColor(QPalette::Text, kDarkRed);
      e->setPalette(pal);
      *fields[k] = e;
      t += 450;
    }
  }
  {  // 4. Envelope properties.
    QFrame* f = Panel(surface, "Frame3D2", 0, 6090, 3855, 1845);
    PanelBuilder b(f, 0, 6090);
    b.Heading(QStringLiteral("ENVELOPE PROPERTIES:-"), 60);
    boxes_["Text4"] = b.Row(QStringLiteral("Peak Resistance (MN) = "), "Text4", {}, 420, kLeftBoxes);
    boxes_["Text5"] = b.Row(QStringLiteral("Displacement @ Peak (m) = "), "Text5", {}, 870, kLeftBoxes);
    boxes_["Text6"] = b.Row(QStringLiteral("Displacement @ Yield (m) = "), "Text6", {}, 1320, kLeftBoxes);
  }
  {  // 5. Loop properties.
    QFrame* f = Panel(surface, "Frame3D3", -15, 7935, 3870, 1845);
    PanelBuilder b(f, -15, 7935);
    b.Heading(QStringLiteral("LOOP PROPERTIES:-"), 60);
    boxes_["Text7"] = b.Row(QStringLiteral("Resistance SF = "), "Text7", {}, 420, kLeftBoxes);
    boxes_["Text8"] = b.Row(QStringLiteral("Shape Property # 1 = "), "Text8", {}, 870, kLeftBoxes);
    boxes_["Text9"] = b.Row(QStringLiteral("Shape Property # 2 = "), "Text9", {}, 1320, kLeftBoxes);
  }

  // Right column.
  {  // 7. Degradation properties.
    QFrame* f = Panel(surface, "Frame3D4", 3990, 1905, 3435, 4365);
    PanelBuilder b(f, 3990, 1905);
    b.Heading(QStringLiteral("DEGRADATION PROPERTIES:-"), 60);
    const char* rows[8][2] = {{"In-Cycle (alpha) = ", "Text23"}, {"Cyclic = ", "Text12"},
                              {"Global Stiffness = ", "Text13"}, {"Pinching # 1 = ", "Text15"},
                              {"Pinching # 2 = ", "Text16"},    {"Pinching # 3 = ", "Text17"},
                              {"Pinching # 4 = ", "Text18"},    {"Pinching # 5 = ", "Text19"}};
    double t = 420;
    for (const auto& r : rows) {
      boxes_[r[1]] = b.Row(QString::fromLatin1(r[0]), r[1], {}, t, 3990 + 2340);
      t += 480;
    }
  }
  {  // 8. Ground record.
    QFrame* f = Panel(surface, "Frame3D5", 3930, 6255, 3525, 1695);
    PanelBuilder b(f, 3930, 6255);
    b.Heading(QStringLiteral("GROUND ACC. FILES:-"), 60);
    auto* group = new QButtonGroup(this);
    QLabel* cat = b.Label(QStringLiteral("CATALOGUE:"), 120, 390, 1500, 300);
    option_[5] = b.Option("Option5", 1680, 390);
    option_[5]->setToolTip(QStringLiteral("CATALOGUE"));
    cat->setBuddy(option_[5]);
    combo1_ = new QComboBox(f);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(false);
    combo1_->setGeometry(b.Rect(360, 690, 2895, 315));
    QLabel* user = b.Label(QStringLiteral("USER-SUPPLIED:"), 120, 1050, 1500, 300);
    option_[6] = b.Option("Option6", 1680, 1050);
    option_[6]->setToolTip(QStringLiteral("USER-SUPPLIED"));
    user->setBuddy(option_[6]);
    text10_ = new QLineEdit(f);
    text10_->setObjectName(QStringLiteral("Text10"));
    text10_->setGeometry(b.Rect(360, 1350, 2895, 315));
    text10_->setEnabled(false);
    text10_->setToolTip(QStringLiteral("A record file of your own: pairs of time (s) and ground "
                                       "acceleration (m/s²), or a PEER NGA .AT2 file"));
    group->addButton(option_[5]);
    group->addButton(option_[6]);
    option_[5]->setChecked(true);
  }
  {  // 9. Integration control.
    QFrame* f = Panel(surface, "Frame3D6", 3930, 7905, 3525, 1155);
    PanelBuilder b(f, 3930, 7905);
    b.Heading(QStringLiteral("INTEGRATION CONTROL:-"), 60);
    boxes_["Text14"] = b.Row(QStringLiteral("Time Step (sec) = "), "Text14", {}, 390, 3930 + 2280, 1095);
    b.Heading(QStringLiteral("PEAK RESPONSES:-"), 840);
  }
  {  // 10. Peak responses.
    QFrame* f = Panel(surface, "Picture4", 3885, 9000, 3615, 810);
    PanelBuilder b(f, 3885, 9000);
    b.Label(QStringLiteral("Displacement (mm) = "), 120, 90, 2200, 300, kDarkRed);
    b.Label(QStringLiteral("Ductility demand = "), 120, 450, 2200, 300, kDarkRed);
    label41_ = b.Label(QString(), 2400, 90, 1150, 300, kDarkRed);
    label41_->setObjectName(QStringLiteral("Label41"));
    label42_ = b.Label(QString(), 2400, 450, 1150, 300, kDarkRed);
    label42_->setObjectName(QStringLiteral("Label42"));
  }
  {  // 6. The picture at the top right, over the panels it touches.
    auto* pic = new PictureBox(PaintOscillatorSketch, surface);
    pic->setObjectName(QStringLiteral("Picture1"));
    pic->setFrameStyle(QFrame::Box | QFrame::Plain);
    pic->setLineWidth(1);
    pic->setGeometry(TwipsRect(4005, 405, 3450, 1515, surface));
    SetColours(pic, QColor(255, 128, 0), QColor());
  }

  for (const auto& info : kParamBoxes) boxes_.at(info.box)->setText(QString::fromLatin1(info.defaultText));

  // The toolbar strip across the top, with its picture buttons.
  auto* bar = new QFrame(surface);
  bar->setObjectName(QStringLiteral("Panel3D1"));
  bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bar->setLineWidth(1);
  bar->setGeometry(0, 0, surface->width(), TwipsToPixels(435, surface));
  SetColours(bar, kToolbarGrey, QColor());
  struct Tool { int number; double left; QAction* action; };
  const Tool tools[6] = {{1, 60, actOldFile_},  {2, 435, actChangePara_}, {6, 825, actExit_},
                         {5, 1590, actDoAna_},  {3, 2325, actDisRes_},    {4, 2715, actAnimation_}};
  for (const Tool& t : tools) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("Command3D%1").arg(t.number));
    button->setDefaultAction(t.action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    const QRect r = TwipsRect(t.left, 30, 375, 375, surface);
    button->setGeometry(r);
    button->setIconSize(r.size() - QSize(4, 4));
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, Qt::white);
    button->setPalette(pal);
    tool_[t.number] = button;
  }
  // The picture at the top right overlaps the strip's lower edge.
  surface->findChild<QWidget*>(QStringLiteral("Picture1"))->raise();
}

void MainWindow::BuildMenus() {
  const auto action = [this](const char* name, const char* caption, QKeySequence key = {}) {
    auto* a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
  };
  actOldFile_ = action("OldFile", "Last Input Data File");
  actOldFile_->setIcon(MakeToolIcon(ToolIcon::OpenFolder));
  actChangePara_ = action("ChangePara", "Save Input Data");
  actChangePara_->setIcon(MakeToolIcon(ToolIcon::SaveFolder));
  actExit_ = action("exit", "Exit");
  actExit_->setIcon(MakeToolIcon(ToolIcon::Exit));
  actDoAna_ = action("DoAna", "Perform Dynamic Analysis", QKeySequence(Qt::Key_F2));
  actDoAna_->setIcon(MakeToolIcon(ToolIcon::Computer));
  actSingle_ = action("SingleTimeHistory", "Single Time History");
  // F2, F3 and F6 work from the chart and animation windows too.
  for (QAction* a : {actDoAna_}) a->setShortcutContext(Qt::ApplicationShortcut);
  actDisRes_ = action("DisRes", "Display Results", QKeySequence(Qt::Key_F3));
  actDisRes_->setIcon(MakeToolIcon(ToolIcon::Chart));
  actAnimation_ = action("Animation", "Play Animation", QKeySequence(Qt::Key_F6));
  actAnimation_->setIcon(MakeToolIcon(ToolIcon::Animation));
  actDisRes_->setShortcutContext(Qt::ApplicationShortcut);
  actAnimation_->setShortcutContext(Qt::ApplicationShortcut);
  actAbout_ = action("about", "About ...");
  actManual_ = action("Manual", "OSCILAB Help", QKeySequence(Qt::Key_F1));
  actManual_->setShortcutContext(Qt::ApplicationShortcut);
  addAction(actManual_);  // F1 works without a menu entry

  QMenuBar* bar = menuBar();
  const auto menu = [bar](const char* name, const char* title, std::initializer_list<QAction*> as) {
    QMenu* m = bar->addMenu(QString::fromLatin1(title));
    m->setObjectName(QString::fromLatin1(name));
    for (QAction* a : as) m->addAction(a);
  };
  menu("InData", "File", {actOldFile_, actChangePara_, actExit_});
  menu("Analyse", "Analysis", {actDoAna_, actSingle_});
  menu("Results", "Results", {actDisRes_, actAnimation_});
  menu("Help", "Help", {actAbout_});

  connect(actOldFile_, &QAction::triggered, this, &MainWindow::OldFile_Click);
  connect(actChangePara_, &QAction::triggered, this, &MainWindow::ChangePara_Click);
  connect(actExit_, &QAction::triggered, this, &MainWindow::exit_Click);
  connect(actDoAna_, &QAction::triggered, this, &MainWindow::DoAna_Click);
  connect(actSingle_, &QAction::triggered, this, &MainWindow::SingleTimeHistory_Click);
  connect(actDisRes_, &QAction::triggered, this, &MainWindow::DisRes_Click);
  connect(actAnimation_, &QAction::triggered, this, &MainWindow::Animation_Click);
  connect(actAbout_, &QAction::triggered, this, &MainWindow::about_Click);
  connect(actManual_, &QAction::triggered, this, &MainWindow::ShowManual);
}

void MainWindow::FillCatalogue() {
  for (const char* name : kCatalogue) combo1_->addItem(QString::fromLatin1(name));
  combo1_->setCurrentText(QString::fromLatin1(kDefaultRecord));
}

}  // namespace osc::ui
