#include "data/input_file.h"

#include <string>

#include "data/line_format.h"
#include "data/safe_file.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

const std::array<const char*, 18> kInputFileBoxes = {
    "Text1", "Text2", "Text3",  "Text5",  "Text4",  "Text14", "Text6",  nullptr,  "Text8",
    "Text7", "Text9", "Text15", "Text16", "Text17", "Text18", "Text19", "Text13", "Text12"};

void SaveInputFile(const std::filesystem::path& path, const BoxTexts& boxes) {
  const auto text = [&](const char* box) {
    const auto it = boxes.find(box);
    return it == boxes.end() ? std::string() : it->second;
  };
  const std::string stiffness = text("Text1");
  // A quote or a line break would end the quoted item or the record early,
  // and the file could not be loaded again.
  if (stiffness.find_first_of("\"\r\n") != std::string::npos) {
    throw Error(Error::Kind::Input,
                BoxCaption("Text1") +
                    ": a text with a double quote or a line break cannot be saved in the input "
                    "data file");
  }
  // Every numeric box is converted, in the save's order, before anything is written.
  std::string line;
  for (const char* box : kInputFileBoxes) {
    if (box == nullptr) {
      AppendNumberItem(line, kBaseDegRate);
    } else if (std::string(box) == "Text1") {
      AppendTextItem(line, stiffness);
    } else {
      const std::string t = text(box);
      const auto v = ParseNumber(t);
      if (!v) {
        throw Error(Error::Kind::Input, BoxCaption(box) + ": \"" + ShownText(t, 60) +
                                            "\" is not a number; the input data file was "
                                            "not changed");
      }
      AppendNumberItem(line, *v);
    }
  }
  // The In-Cycle box is not saved, but it must still hold a number.
  const std::string alpha = text("Text23");
  if (!ParseNumber(alpha)) {
    throw Error(Error::Kind::Input, BoxCaption("Text23") + ": \"" + alpha +
                                        "\" is not a number; the input data file was not "
                                        "changed");
  }
  line += "\r\n";
  ReplaceFileAtomically(path, line);
}

BoxTexts LoadInputFile(const std::filesystem::path& path) {
  const std::string name = ShownPath(path);
  // An input data file is one short line; a larger file is not one.
  constexpr size_t kMaxInputFileBytes = size_t{1} << 20;
  const std::string contents = ReadWholeFile(path, kMaxInputFileBytes);
  const std::vector<Item> items = SplitItems(SkipByteOrderMark(contents), name);
  if (items.size() < 18) {
    throw Error(Error::Kind::File, name + " holds " + std::to_string(items.size()) +
                                       " items where 18 are needed; nothing was loaded");
  }
  BoxTexts boxes;
  for (size_t k = 0; k < 18; ++k) {
    const Item& item = items[k];
    const char* box = kInputFileBoxes[k];
    if (k == 0) {
      boxes["Text1"] = item.text;
      continue;
    }
    const auto v = item.quoted ? std::nullopt : ParseNumber(item.text);
    if (!v) {
      throw Error(Error::Kind::File,
                  name + ", line " + std::to_string(item.line) + ", item " + std::to_string(k + 1) +
                      " (" + (box ? BoxCaption(box) : std::string("degradation increment")) +
                      "): \"" + ShownText(item.text, 60) +
                      "\" is not a number; nothing was loaded");
    }
    if (box) boxes[box] = FormatNumber(*v);
  }
  return boxes;
}

}  // namespace osc
