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
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/record.h"
#include "model/params.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/param_boxes.h"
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
// Both sizes follow from Picture4, placed at 3885, 9000 and 3615 by 810 in size: 3885 + 3615 =
// 7500 and 9000 + 810 = 9810. A twip is 1/1440 inch, so at 96 dots per inch this is 500 by 654
// pixels.
constexpr double kSurfaceHeight = 9810;  // 9795, and Picture4 reaches 9810
constexpr double kBoxWidth = 975, kBoxHeight = 375;

// An invalid colour, as made by QColor(), leaves that part of the palette alone. A child widget
// does not paint its Window colour unless autoFillBackground is on. The text colour goes to
// WindowText, which labels use; the contents of a line edit use the Text role and need their own
// palette entry.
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
  // `left` and `top` must be the panel's own place on the surface, because Row subtracts `left`
  // from surface positions. The builder owns nothing: the widgets are children of the panel and
  // outlive it, so it can be copied and dropped freely.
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
    // From surface to panel twips. With kLeftBoxes = 2760, a panel at left 0 puts its box at 2760
    // and the loop panel, at left -15, puts it at 2775, so both land on the same line of the
    // surface.
    const double boxLeft = boxLeftOnSurface - left_;
    // The caption starts at 120 and is boxLeft - 150 wide, so it ends 30 twips before the box: for
    // boxLeft 2760 that is at 2730.
    QLabel* label = Label(caption, 120, t, boxLeft - 150, kBoxHeight, colour);
    auto* box = new QLineEdit(text, panel_);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(Rect(boxLeft, t, boxWidth, kBoxHeight));
    // Ties the caption to its box, for a mnemonic key in the caption and for accessibility tools.
    label->setBuddy(box);
    return box;
  }

  QRadioButton* Option(const char* name, double l, double t) {
    // The button carries no text of its own; its caption is a separate label, and callers add a
    // tooltip to say what it chooses.
    auto* o = new QRadioButton(panel_);
    o->setObjectName(QString::fromLatin1(name));
    o->setGeometry(Rect(l, t, 300, 300));
    return o;
  }

 private:
  QWidget* panel_;
  double left_, top_;
};

// A panel's name and place on the surface, in twips.
struct PanelPlace {
  const char* name;
  double left, top, width, height;
};

QFrame* Panel(QWidget* surface, const PanelPlace& at, const QColor& background = kFormColour) {
  auto* p = new QFrame(surface);
  p->setObjectName(QString::fromLatin1(at.name));
  p->setGeometry(TwipsRect(at.left, at.top, at.width, at.height, surface));
  SetColours(p, background, QColor());
  return p;
}

// A panel of parameter boxes under a heading, one row per box from the top
// down. Each box's caption and starting text come from kParamBoxes.
struct ParamPanel {
  PanelPlace place;
  const char* heading;
  std::vector<const char*> boxes;
  double firstRowTop;  // in the panel's twips
  // From the top of one row to the top of the next. It may be 0 where the panel has a single row.
  double rowPitch;
  double boxLeft;  // in the surface's twips, so that a column's boxes line up
  double boxWidth = kBoxWidth;
};

constexpr double kLeftBoxes = 2760;  // the boxes' left edge in the left column

// Rows start at 420, 870 and 1320. BuildStructurePanel goes on from 1770 with three result fields,
// the last ending at 2670 + 375 = 3045, inside the height of 3225. Adding a box here pushes those
// fields down by 450 and past the bottom.
const ParamPanel kStructurePanel = {{"Frame3D1", 0, 2865, 3975, 3225},
                                    "STRUCTURAL PROPERTIES:-",
                                    {"Text1", "Text2", "Text3"},
                                    420,
                                    450,
                                    kLeftBoxes};
// Starts where the structure panel ends, 2865 + 3225 = 6090, and ends where the loop panel starts,
// 6090 + 1845 = 7935. A change of height has to be carried down the column.
const ParamPanel kEnvelopePanel = {{"Frame3D2", 0, 6090, 3855, 1845},
                                   "ENVELOPE PROPERTIES:-",
                                   {"Text4", "Text5", "Text6"},
                                   420,
                                   450,
                                   kLeftBoxes};
const ParamPanel kLoopPanel = {{"Frame3D3", -15, 7935, 3870, 1845},
                               "LOOP PROPERTIES:-",
                               {"Text7", "Text8", "Text9"},
                               420,
                               450,
                               kLeftBoxes};
// Eight rows 480 apart: the last starts at 420 + 7 * 480 = 3780 and ends at 4155, inside the
// height of 4365. The names stand in the order of the rows, which is also their Tab order.
const ParamPanel kDegradationPanel = {
    {"Frame3D4", 3990, 1905, 3435, 4365},
    "DEGRADATION PROPERTIES:-",
    {"Text23", "Text12", "Text13", "Text15", "Text16", "Text17", "Text18", "Text19"},
    420,
    480,
    3990 + 2340};
// The single row ends at 390 + 375 = 765, leaving room for the second heading that
// BuildIntegrationPanel puts at 840.
const ParamPanel kIntegrationPanel = {{"Frame3D6", 3930, 7905, 3525, 1155},
                                      "INTEGRATION CONTROL:-",
                                      {"Text14"},
                                      390,
                                      0,
                                      3930 + 2280,
                                      1095};

// Builds a parameter panel with its heading and rows; returns its builder for
// anything placed below the rows.
PanelBuilder BuildParamPanel(QWidget* surface, const ParamPanel& panel,
                             std::map<std::string, QLineEdit*>& boxes) {
  PanelBuilder b(Panel(surface, panel.place), panel.place.left, panel.place.top);
  b.Heading(QString::fromLatin1(panel.heading), 60);
  double t = panel.firstRowTop;
  for (const char* name : panel.boxes) {
    // Looks the box up by its widget name, so each name listed in a ParamPanel must be known to
    // ParamBoxOfBox.
    const ParamBox& info = ParamBoxOfBox(name);
    // This entry is what MainWindow::box later finds. Names must be unique across the panels: a
    // repeated one would replace the earlier pointer, and that box would no longer be read or
    // filled.
    boxes[name] =
        b.Row(QString::fromLatin1(info.label), name, QString::fromLatin1(DefaultBoxText(info)), t,
              panel.boxLeft, panel.boxWidth);
    t += panel.rowPitch;
  }
  return b;
}

// A picture drawn by `paint` in a framed box.
PictureBox* Picture(QWidget* parent, const char* name, PictureBox::Painter paint, const QRect& r,
                    const QColor& background) {
  auto* picture = new PictureBox(std::move(paint), parent);
  picture->setObjectName(QString::fromLatin1(name));
  picture->setFrameStyle(QFrame::Box | QFrame::Plain);
  picture->setLineWidth(1);
  picture->setGeometry(r);
  SetColours(picture, background, QColor());
  return picture;
}

}  // namespace

void MainWindow::BuildSurface() {
  auto* surface = new QWidget(this);
  surface->setObjectName(QStringLiteral("Surface"));
  SetColours(surface, kFormColour, Qt::black);
  // The window's layout is held to a fixed size, so this size also determines that of the whole
  // window.
  surface->setFixedSize(TwipsToPixels(kSurfaceWidth, surface),
                        TwipsToPixels(kSurfaceHeight, surface));
  setCentralWidget(surface);

  // Creation order is stacking order (later panels cover earlier ones where
  // they overlap) and the order of the Tab key.
  BuildAnalysisTypePanel(surface);
  BuildSpectrumPanel(surface);
  BuildStructurePanel(surface);
  // These panels have nothing below their rows, so the returned builder is dropped. Their boxes
  // are reached through boxes_ alone.
  BuildParamPanel(surface, kEnvelopePanel, boxes_);
  BuildParamPanel(surface, kLoopPanel, boxes_);
  BuildParamPanel(surface, kDegradationPanel, boxes_);
  BuildRecordPanel(surface);
  BuildIntegrationPanel(surface);
  BuildPeakResponsePanel(surface);
  QWidget* sketch = Picture(surface, "Picture1", PaintOscillatorSketch,
                            TwipsRect(4005, 405, 3450, 1515, surface), QColor(255, 128, 0));
  // Needs the actions to exist already, since the buttons are given their pointers.
  BuildToolbar(surface);
  // The sketch starts at 405 and the toolbar is 435 high, so they share 30 twips. The toolbar was
  // created later and would otherwise cover the sketch's top edge.
  sketch->raise();  // the sketch overlaps the toolbar's lower edge
}

// The NONLINEAR and LINEAR tiles, each a captioned picture over its option.
void MainWindow::BuildAnalysisTypePanel(QWidget* surface) {
  const PanelPlace at{"Frame3D7", -15, 420, 3990, 1590};
  QFrame* f = Panel(surface, at);
  PanelBuilder b(f, at.left, at.top);
  b.Heading(QStringLiteral("ANALYSIS TYPE:-"), 60);
  struct Tile {
    double left;
    const char* tile;
    const char* picture;
    PictureBox::Painter paint;
    const char* caption;
    const char* option;
  };
  const Tile tiles[2] = {{600, "Panel3D2", "Picture2", PaintHysteresisLoop, "NONLINEAR", "Option1"},
                         {2580, "Panel3D3", "Picture3", PaintLinearLine, "LINEAR", "Option2"}};
  // A button group is exclusive by default, so choosing one type releases the other. The main
  // window is its parent and deletes it.
  auto* group = new QButtonGroup(this);
  for (int k = 0; k < 2; ++k) {
    const Tile& t = tiles[k];
    // Caption, tile and option share this centre line. For the first tile it is 600 + 367.5 =
    // 967.5, so the caption, 1500 wide, starts at 217.5 and the option, 300 wide, at 817.5.
    const double centre = t.left + 735 / 2.0;
    QLabel* caption = b.Label(QString::fromLatin1(t.caption), centre - 750, 360, 1500, 270);
    caption->setAlignment(Qt::AlignCenter);
    auto* tile = new QFrame(f);
    tile->setObjectName(QString::fromLatin1(t.tile));
    tile->setFrameStyle(QFrame::Box | QFrame::Plain);
    tile->setLineWidth(1);
    tile->setGeometry(b.Rect(t.left, 630, 735, 645));
    SetColours(tile, kToolbarGrey, QColor());
    // Placed relative to the tile, not the panel. The picture is inset by 75 twips at the sides
    // and 60 at top and bottom, leaving 585 by 525, and the grey tile shows around it as a border.
    Picture(tile, t.picture, t.paint, TwipsRect(75, 60, 735 - 150, 645 - 120, tile), Qt::white);
    caption->setBuddy(tile);
    QRadioButton* o = b.Option(t.option, centre - 150, 1290);
    o->setToolTip(QString::fromLatin1(t.caption));
    group->addButton(o);
    (k == 0 ? nonlinearOption_ : linearOption_) = o;
  }
  nonlinearOption_->setChecked(true);
}

// The LO RES and HI RES response-spectrum options.
void MainWindow::BuildSpectrumPanel(QWidget* surface) {
  const PanelPlace at{"Picture5", -15, 2025, 3990, 960};
  PanelBuilder b(Panel(surface, at), at.left, at.top);
  // Neither option is checked at the start, so the window opens set for a single time history.
  // OnSingleTimeHistory finds this group through loResOption_ and suspends its exclusiveness to
  // get back to that state.
  auto* group = new QButtonGroup(this);
  const char* captions[2] = {"RESPONSE SPECTRA - LO RES:", "RESPONSE SPECTRA - HI RES:"};
  for (int k = 0; k < 2; ++k) {
    const double t = 180 + 390 * k;
    QLabel* l = b.Label(QString::fromLatin1(captions[k]), 120, t, 3000, 300);
    QRadioButton* o = b.Option(k == 0 ? "Option3" : "Option4", 3300, t);
    // Drops the final colon: the tooltip reads "RESPONSE SPECTRA - LO RES".
    o->setToolTip(QString::fromLatin1(captions[k]).chopped(1));
    l->setBuddy(o);
    group->addButton(o);
    (k == 0 ? loResOption_ : hiResOption_) = o;
  }
}

// Stiffness, mass and damping, then the read-only period and frequency fields
// of the last single run.
void MainWindow::BuildStructurePanel(QWidget* surface) {
  PanelBuilder b = BuildParamPanel(surface, kStructurePanel, boxes_);
  struct Field {
    const char* caption;
    const char* box;
    QLineEdit** field;
  };
  // Each entry holds the address of a member pointer, so the loop can both create the field and
  // store it where ShowRunResult will find it. These fields are not entered in boxes_, which keeps
  // them apart from the inputs.
  const Field fields[3] = {{"T (s) =", "Text22", &periodBox_},
                           {"f (Hz) = ", "Text21", &frequencyBox_},
                           {"Cir. f (rad/s) = ", "Text20", &circFrequencyBox_}};
  // The first row below the parameter boxes: 420 + 3 * 450 = 1770. It follows the number of boxes
  // in kStructurePanel.
  double t = kStructurePanel.firstRowTop + kStructurePanel.boxes.size() * kStructurePanel.rowPitch;
  for (const Field& field : fields) {
    QLineEdit* e = b.Row(QString::fromLatin1(field.caption), field.box, QString(), t, kLeftBoxes,
                         kBoxWidth, kDarkRed);
    e->setFrame(false);
    e->setReadOnly(true);
    // Left out of the Tab order, but a click still gives the field the focus, so its value can be
    // selected and copied.
    e->setFocusPolicy(Qt::ClickFocus);
    QPalette pal = e->palette();
    // A line edit paints its background with Base and its contents with Text. The panel's own
    // colour as Base, together with the missing frame, makes the field look like plain text on the
    // panel.
    pal.setColor(QPalette::Base, kFormColour);
    pal.setColor(QPalette::Text, kDarkRed);
    e->setPalette(pal);
    *field.field = e;
    t += kStructurePanel.rowPitch;
  }
}

// CATALOGUE with its list of records, USER-SUPPLIED with its file box.
void MainWindow::BuildRecordPanel(QWidget* surface) {
  const PanelPlace at{"Frame3D5", 3930, 6255, 3525, 1695};
  QFrame* f = Panel(surface, at);
  PanelBuilder b(f, at.left, at.top);
  b.Heading(QStringLiteral("GROUND ACC. FILES:-"), 60);
  auto* group = new QButtonGroup(this);
  QLabel* cat = b.Label(QStringLiteral("CATALOGUE:"), 120, 390, 1500, 300);
  catalogueOption_ = b.Option("Option5", 1680, 390);
  catalogueOption_->setToolTip(QStringLiteral("CATALOGUE"));
  cat->setBuddy(catalogueOption_);
  catalogueList_ = new QComboBox(f);
  catalogueList_->setObjectName(QStringLiteral("Combo1"));
  // With typing ruled out, the current text is one of the items added by FillCatalogue, or empty
  // while there are none.
  catalogueList_->setEditable(false);
  catalogueList_->setGeometry(b.Rect(360, 690, 2895, 315));
  QLabel* user = b.Label(QStringLiteral("USER-SUPPLIED:"), 120, 1050, 1500, 300);
  userFileOption_ = b.Option("Option6", 1680, 1050);
  userFileOption_->setToolTip(QStringLiteral("USER-SUPPLIED"));
  user->setBuddy(userFileOption_);
  recordFileBox_ = new QLineEdit(f);
  recordFileBox_->setObjectName(QStringLiteral("Text10"));
  recordFileBox_->setGeometry(b.Rect(360, 1350, 2895, 315));
  // Must agree with the choice of CATALOGUE made below. setChecked does not emit clicked, so no
  // handler sets the starting states and they are given here directly.
  recordFileBox_->setEnabled(false);
  recordFileBox_->setToolTip(
      QStringLiteral("A record file of your own: pairs of time (s) and ground "
                     "acceleration (m/s²), or a PEER NGA .AT2 file"));
  group->addButton(catalogueOption_);
  group->addButton(userFileOption_);
  catalogueOption_->setChecked(true);
}

// The time step, and the heading of the peak responses below it.
void MainWindow::BuildIntegrationPanel(QWidget* surface) {
  PanelBuilder b = BuildParamPanel(surface, kIntegrationPanel, boxes_);
  // The heading belongs to the values in Picture4 but sits on this panel, because that one starts
  // at 9000 and has no room above its first line. Here the heading starts at 7905 + 840 = 8745.
  b.Heading(QStringLiteral("PEAK RESPONSES:-"), 840);
}

// The peak displacement and ductility demand of the last single run.
void MainWindow::BuildPeakResponsePanel(QWidget* surface) {
  const PanelPlace at{"Picture4", 3885, 9000, 3615, 810};
  PanelBuilder b(Panel(surface, at), at.left, at.top);
  b.Label(QStringLiteral("Displacement (mm) = "), 120, 90, 2200, 300, kDarkRed);
  b.Label(QStringLiteral("Ductility demand = "), 120, 450, 2200, 300, kDarkRed);
  // Empty until ShowRunResult fills it after a single run. The captions end at 120 + 2200 = 2320,
  // so the values at 2400 stand clear of them.
  displacementLabel_ = b.Label(QString(), 2400, 90, 1150, 300, kDarkRed);
  displacementLabel_->setObjectName(QStringLiteral("Label41"));
  ductilityLabel_ = b.Label(QString(), 2400, 450, 1150, 300, kDarkRed);
  ductilityLabel_->setObjectName(QStringLiteral("Label42"));
}

// The strip across the top with a picture button for each command.
void MainWindow::BuildToolbar(QWidget* surface) {
  auto* bar = new QFrame(surface);
  bar->setObjectName(QStringLiteral("Panel3D1"));
  bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bar->setLineWidth(1);
  bar->setGeometry(0, 0, surface->width(), TwipsToPixels(435, surface));
  SetColours(bar, kToolbarGrey, QColor());
  struct Tool {
    int number;
    double left;
    QAction* action;
  };
  // The number is part of the widget's name, not its position: from left to right the buttons are
  // 1, 2, 6, 5, 3 and 4. It also indexes tool_, which is why that array has seven slots and slot 0
  // stays null.
  const Tool tools[6] = {
      {1, 60, actLastInputData_},     {2, 435, actSaveInputData_},   {6, 825, actExit_},
      {5, 1590, actPerformAnalysis_}, {3, 2325, actDisplayResults_}, {4, 2715, actAnimation_}};
  for (const Tool& t : tools) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("Command3D%1").arg(t.number));
    // The button takes its icon, tooltip and enabled state from the action and triggers it when
    // clicked. ApplyCommandStates therefore greys the button and the menu entry together.
    button->setDefaultAction(t.action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A click on the toolbar leaves the focus in the box being edited, and Tab passes the buttons
    // by.
    button->setFocusPolicy(Qt::NoFocus);
    // Measured from the toolbar's corner. The surface serves for the scale, and as the bar sits at
    // 0, 0 the positions are the same on both.
    const QRect r = TwipsRect(t.left, 30, 375, 375, surface);
    button->setGeometry(r);
    // Four pixels less each way leaves a margin of two around the icon.
    button->setIconSize(r.size() - QSize(4, 4));
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, Qt::white);
    button->setPalette(pal);
    tool_[t.number] = button;
  }
}

// The commands, with their mnemonics (Alt+letter in an open menu), shortcuts
// and toolbar icons.
void MainWindow::BuildActions() {
  // Makes one action owned by the window. Without a key it gets no shortcut. The shortcut works in
  // this window alone unless its context is widened afterwards, so that has to come after the
  // call.
  const auto action = [this](const char* name, const char* caption, QKeySequence key = {}) {
    auto* a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
  };
  actLastInputData_ = action("OldFile", "&Last Input Data File");
  actLastInputData_->setIcon(MakeToolIcon(ToolIcon::OpenFolder));
  actSaveInputData_ = action("ChangePara", "&Save Input Data", QKeySequence(Qt::CTRL | Qt::Key_S));
  actSaveInputData_->setIcon(MakeToolIcon(ToolIcon::SaveFolder));
  actExit_ = action("exit", "E&xit");
  actExit_->setIcon(MakeToolIcon(ToolIcon::Exit));
  actPerformAnalysis_ = action("DoAna", "&Perform Dynamic Analysis", QKeySequence(Qt::Key_F2));
  actPerformAnalysis_->setIcon(MakeToolIcon(ToolIcon::Computer));
  actSingleTimeHistory_ =
      action("SingleTimeHistory", "Single &Time History", QKeySequence(Qt::CTRL | Qt::Key_T));
  // F2, F3 and F6 work from the chart and animation windows too.
  for (QAction* a : {actPerformAnalysis_}) a->setShortcutContext(Qt::ApplicationShortcut);
  actDisplayResults_ = action("DisRes", "&Display Results", QKeySequence(Qt::Key_F3));
  actDisplayResults_->setIcon(MakeToolIcon(ToolIcon::Chart));
  actAnimation_ = action("Animation", "Play &Animation", QKeySequence(Qt::Key_F6));
  actAnimation_->setIcon(MakeToolIcon(ToolIcon::Animation));
  actEnergy_ = action("Energy", "&Energy - Time History", QKeySequence(Qt::CTRL | Qt::Key_E));
  actDisplayResults_->setShortcutContext(Qt::ApplicationShortcut);
  actAnimation_->setShortcutContext(Qt::ApplicationShortcut);
  actAbout_ = action("about", "&About ...");
  actManual_ = action("Manual", "OSCILAB Help", QKeySequence(Qt::Key_F1));
  actManual_->setShortcutContext(Qt::ApplicationShortcut);
  // Qt ignores the shortcut of an action that no widget holds. The other actions become known
  // through their menus, while this one has none and is added to the window itself.
  addAction(actManual_);  // F1 works without a menu entry

  connect(actLastInputData_, &QAction::triggered, this, &MainWindow::OnLastInputDataFile);
  connect(actSaveInputData_, &QAction::triggered, this, &MainWindow::OnSaveInputData);
  connect(actExit_, &QAction::triggered, this, &MainWindow::OnExit);
  connect(actPerformAnalysis_, &QAction::triggered, this, &MainWindow::OnPerformAnalysis);
  connect(actSingleTimeHistory_, &QAction::triggered, this, &MainWindow::OnSingleTimeHistory);
  connect(actDisplayResults_, &QAction::triggered, this, &MainWindow::OnDisplayResults);
  connect(actAnimation_, &QAction::triggered, this, &MainWindow::OnPlayAnimation);
  connect(actEnergy_, &QAction::triggered, this, &MainWindow::OnEnergyHistory);
  connect(actAbout_, &QAction::triggered, this, &MainWindow::OnAbout);
  connect(actManual_, &QAction::triggered, this, &MainWindow::ShowManual);
}

// File, Analysis, Results and Help.
void MainWindow::BuildMenuBar() {
  QMenuBar* bar = menuBar();
  // The menus hold the same QAction objects as the toolbar, so a caption, shortcut or enabled
  // state is changed in one place for both.
  const auto menu = [bar](const char* name, const char* title, std::initializer_list<QAction*> as) {
    QMenu* m = bar->addMenu(QString::fromLatin1(title));
    m->setObjectName(QString::fromLatin1(name));
    for (QAction* a : as) m->addAction(a);
  };
  menu("InData", "&File", {actLastInputData_, actSaveInputData_, actExit_});
  menu("Analyse", "&Analysis", {actPerformAnalysis_, actSingleTimeHistory_});
  menu("Results", "&Results", {actDisplayResults_, actAnimation_, actEnergy_});
  menu("Help", "&Help", {actAbout_});
}

void MainWindow::FillCatalogue() {
  for (const char* name : kCatalogue) catalogueList_->addItem(QString::fromLatin1(name));
  // In a list that is not editable this selects the item with exactly this text. If none matched,
  // the first item would stay chosen, so kDefaultRecord has to be spelled as in kCatalogue.
  catalogueList_->setCurrentText(QString::fromLatin1(kDefaultRecord));
}

}  // namespace osc::ui
