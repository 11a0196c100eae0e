/*
 * Builds one CSV row per record in memory: the way its trace ended decides how the four capacity
 * fields and the status are filled, then the number of runs and the status close the row. Nothing
 * is written to disk here; the caller gets the finished text.
 */
#include "study/ida_capacities.h"

#include "model/number_text.h"
#include "study/csv_writer.h"

namespace osc {

std::string IdaCapacitiesTable(const std::vector<std::string>& names,
                               const std::vector<IdaRecordResult>& results) {
  const auto num = [](double v) { return FormatShortest(v); };
  std::string out =
      "record,im1,scale_noncollapse,scale_collapse,im_noncollapse,im_collapse,runs,status\n";
  for (size_t i = 0; i < results.size(); ++i) {
    const IdaRecordResult& res = results[i];
    const RecordTrace& t = res.trace;
    std::string l;
    AppendCsvText(l, names[i]);
    AppendCsvNumber(l, res.im1);
    std::string status;
    switch (t.end) {
      case TraceEnd::Collapsed:
        l += "," + num(res.ScaleOf(t.imNonCollapse)) + "," + num(res.ScaleOf(t.imCollapse)) + "," +
             num(t.imNonCollapse) + "," + num(t.imCollapse);
        status = t.resurrection ? "collapsed; resurrection below the capacity" : "collapsed";
        if (!t.failure.empty()) status += "; " + t.failure;
        break;
      case TraceEnd::Censored:
        // The highest intensity without collapse fills the two noncollapse fields. The bare commas
        // hold the collapse columns open: each branch must add exactly four fields, or runs and
        // status would shift.
        l += "," + num(res.ScaleOf(t.imHighest)) + ",," + num(t.imHighest) + ",";
        status = "no collapse up to " + num(t.imHighest) + " g" +
                 (t.imHighest < res.imMax ? " (runs used up)" : "");
        break;
      case TraceEnd::Failed:
        l += ",,,,";
        status = "failed: " + t.failure;
        break;
    }
    AppendCsvNumber(l, static_cast<double>(t.runs.size()));
    AppendCsvText(l, status);
    out += l + "\n";
  }
  return out;
}

}  // namespace osc
