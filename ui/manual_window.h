// The program's manual, opened by F1: an HTML page compiled into the program
// as a Qt resource, shown in a browser window with working internal links.
#pragma once

#include <QWidget>
#include <filesystem>

class QTextBrowser;

namespace osc::ui {

class ManualWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ManualWindow(QWidget* parent);

  // Loads the manual from `file`, a Qt resource path (":/...") or a file.
  // Throws osc::Error when it cannot be read.
  void Open(const std::filesystem::path& file);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace osc::ui
