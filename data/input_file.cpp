/*
 * Converts between the map of input texts and a single comma-separated record, with one table
 * fixing the item order for both directions. Saving builds the complete line in memory and hands
 * it over for replacement only after every check has passed. Loading splits the file into items,
 * checks them in order and fills a local map, so an exception leaves the caller with no partial
 * result.
 */
#include "data/input_file.h"

#include <string>
#include <string_view>

#include "data/line_format.h"
#include "data/safe_file.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

// Save and load both go by position here, so moving an entry changes the meaning of files already
// written.
const std::array<const char*, 18> kInputFileItems = {
    "stiffness",  "mass",   "damping", "disp-peak",     "peak-resistance",  "time-step",
    "disp-yield", nullptr,  "shape1",  "resistance-sf", "shape2",           "pinch1",
    "pinch2",     "pinch3", "pinch4",  "pinch5",        "global-stiffness", "cyclic"};

void SaveInputFile(const std::filesystem::path& path, const ParamTexts& texts) {
  // An input absent from the map is treated as an empty text, not skipped, so the items after it
  // keep their positions.
  const auto text = [&](const char* name) {
    const auto it = texts.find(name);
    return it == texts.end() ? std::string() : it->second;
  };
  const std::string stiffness = text("stiffness");
  // A quote or a line break would end the quoted item or the record early,
  // and the file could not be loaded again.
  if (stiffness.find_first_of("\"\r\n") != std::string::npos) {
    throw Error(Error::Kind::Input,
                ParamCaption("stiffness") +
                    ": a text with a double quote or a line break cannot be saved in the input "
                    "data file");
  }
  // Every numeric text is converted, in the save's order, before anything is written.
  std::string line;
  for (const char* name : kInputFileItems) {
    if (name == nullptr) {
      AppendNumberItem(line, kBaseDegRate);
    } else if (std::string_view(name) == "stiffness") {
      // The quotes let this text contain commas without being split into several items on loading.
      AppendTextItem(line, stiffness);
    } else {
      const std::string t = text(name);
      const auto v = ParseNumber(t);
      if (!v) {
        throw Error(Error::Kind::Input, ParamCaption(name) + ": \"" + ShownText(t, 60) +
                                            "\" is not a number; the input data file was "
                                            "not changed");
      }
      // The parsed value is written, not the typed text, so the spelling of a number may change on
      // saving.
      AppendNumberItem(line, *v);
    }
  }
  // Alpha is not saved, but it must still be a number.
  const std::string alpha = text("alpha");
  if (!ParseNumber(alpha)) {
    throw Error(Error::Kind::Input, ParamCaption("alpha") + ": \"" + alpha +
                                        "\" is not a number; the input data file was not "
                                        "changed");
  }
  line += "\r\n";
  ReplaceFileAtomically(path, line);
}

ParamTexts LoadInputFile(const std::filesystem::path& path) {
  const std::string name = ShownPath(path);
  // An input data file is one short line; a larger file is not one.
  constexpr size_t kMaxInputFileBytes = size_t{1} << 20;
  const std::string contents = ReadWholeFile(path, kMaxInputFileBytes);
  const std::vector<Item> items = SplitItems(SkipByteOrderMark(contents), name);
  // Extra items are accepted and ignored, since the loop below stops after the eighteenth.
  if (items.size() < 18) {
    throw Error(Error::Kind::File, name + " holds " + std::to_string(items.size()) +
                                       " items where 18 are needed; nothing was loaded");
  }
  ParamTexts texts;
  for (size_t k = 0; k < 18; ++k) {
    const Item& item = items[k];
    const char* input = kInputFileItems[k];
    if (k == 0) {
      texts["stiffness"] = item.text;
      continue;
    }
    // Quotes are accepted around the first item only; a number in quotes is rejected like any
    // other text.
    const auto v = item.quoted ? std::nullopt : ParseNumber(item.text);
    if (!v) {
      throw Error(Error::Kind::File,
                  name + ", line " + std::to_string(item.line) + ", item " + std::to_string(k + 1) +
                      " (" + (input ? ParamCaption(input) : std::string("degradation increment")) +
                      "): \"" + ShownText(item.text, 60) +
                      "\" is not a number; nothing was loaded");
    }
    // Item 8 has to be a number, but its value is then dropped, which leaves seventeen entries.
    if (input) texts[input] = FormatNumber(*v);
  }
  return texts;
}

}  // namespace osc
