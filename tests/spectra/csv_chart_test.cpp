// The curves drawn from result files: which rows make which curve, the
// suite's median and band, quantities by their short names, captions with
// units, and malformed files named by line.
#include "study/csv_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/error.h"
#include "temp_dir.h"

namespace osc {
namespace {

// Two records (B scaled by 0.5), two dampings, two periods. SD values chosen
// so the lognormal statistics are worked by hand: at each damping and period
// the records hold 2 and 8 mm, so median = sqrt(2 * 8) = 4 mm and the sample
// standard deviation of (ln 2, ln 8) is ln(4) / sqrt(2).
constexpr const char* kSpectra =
    "# oscilab-spectra 1.1\n"
    "# dampings (%): 2,5\n"
    "record,scale,damping_pct,period_s,sd_mm,sa_g\n"
    "A,1,2,0.1,2,0.5\n"
    "A,1,2,0.2,8,0.25\n"
    "A,1,5,0.1,2,0.4\n"
    "A,1,5,0.2,8,\n"
    "/data/B.AT2,0.5,2,0.1,8,-1\n"
    "/data/B.AT2,0.5,2,0.2,2,0.5\n"
    "/data/B.AT2,0.5,5,0.1,8,0.3\n"
    "/data/B.AT2,0.5,5,0.2,2,0.2\n";

// The null third argument means no statistics table is given, and false asks for a linear axis.
// Curves come record by record in file order, with the dampings in order inside a record. The name
// takes the file name without its folders and mentions the scale when it is not 1, so
// "/data/B.AT2" at 0.5 becomes "B.AT2 x0.5" while A at 1 stays "A".
TEST(CsvChart, OneCurvePerRecordAndDampingNamedLikeTheWorkbench) {
  osctest::TempDir dir;
  const CsvTable t = ReadCsvTable(dir.Write("s.csv", kSpectra));
  const ChartData c = BuildChart(t, "sd_mm", nullptr, false);
  ASSERT_EQ(c.curves.size(), 4u);
  EXPECT_EQ(c.curves[0].name, "A, 2 %");
  EXPECT_EQ(c.curves[1].name, "A, 5 %");
  EXPECT_EQ(c.curves[2].name, "B.AT2 x0.5, 2 %");
  EXPECT_EQ(c.curves[3].name, "B.AT2 x0.5, 5 %");
  // Exact comparison is sound here: the text "0.1" and the literal 0.1 read to the same double,
  // and a curve's values are drawn as read, without arithmetic.
  EXPECT_EQ(c.curves[2].x, (std::vector<double>{0.1, 0.2}));
  EXPECT_EQ(c.curves[2].y, (std::vector<double>{8, 2}));
  EXPECT_EQ(c.xCaption, "Period (s)");
  EXPECT_EQ(c.yCaption, "SD (mm)");
}

// RotD rows: the percentile is a group of the record's curves, never a
// quantity drawn (the default quantity is the first quantity column, sd_mm).
TEST(CsvChart, RotdPercentilesAreCurvesOfTheirOwn) {
  osctest::TempDir dir;
  const CsvTable t = ReadCsvTable(
      dir.Write("r.csv",
                "record,scale,damping_pct,rotd,period_s,sd_mm,sv_mm_s,sa_g,psv_mm_s,psa_g\n"
                "A,1,5,50,0.1,2,,,1,1\n"
                "A,1,5,50,0.2,3,,,1,1\n"
                "A,1,5,100,0.1,4,,,1,1\n"
                "A,1,5,100,0.2,5,,,1,1\n"));
  // An empty request picks the default quantity. Taking rotd for a quantity would draw 50 and 100
  // as ordinates instead of 2 to 5.
  const ChartData c = BuildChart(t, ResolveQuantity(t, ""), nullptr, false);
  // Record, scale and damping are equal in all four rows, so rotd alone separates the two curves.
  // Without it a single curve would hold 0.1 s and 0.2 s twice.
  ASSERT_EQ(c.curves.size(), 2u);
  EXPECT_EQ(c.curves[0].name, "A, 5 %, RotD50");
  EXPECT_EQ(c.curves[1].name, "A, 5 %, RotD100");
  EXPECT_EQ(c.curves[1].y, (std::vector<double>{4, 5}));
  EXPECT_EQ(c.yCaption, "SD (mm)");
}

TEST(CsvChart, SuiteMedianAndBandPerDampingWorkedByHand) {
  osctest::TempDir dir;
  const CsvTable t = ReadCsvTable(dir.Write("s.csv", kSpectra));
  const ChartData c = BuildChart(t, "sd_mm", nullptr, false);
  // The statistics run across records at one damping: four curves give two medians and two bands,
  // in the order of the dampings. The sizes are asserted because the loop below indexes both
  // lists.
  ASSERT_EQ(c.means.size(), 2u);
  ASSERT_EQ(c.bands.size(), 2u);
  EXPECT_EQ(c.means[0].name, "suite mean (lognormal), 2 %");
  EXPECT_EQ(c.bands[1].name, "\u00b11\u03c3 band, 5 %");
  // About 0.980, from deviations of ln 2 either side of ln 4 and division by n - 1 = 1. The band
  // is then about 1.50 to 10.66 mm. Dividing by n = 2 would give ln 2 and a band of 2 to 8 mm,
  // which the checks below would reject.
  const double sigma = std::log(4.0) / std::sqrt(2.0);
  for (int g = 0; g < 2; ++g) {
    ASSERT_EQ(c.means[g].x, (std::vector<double>{0.1, 0.2}));
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(c.means[g].y[i], 4.0, 1e-12);
      EXPECT_NEAR(c.bands[g].lo[i], 4.0 * std::exp(-sigma), 1e-12);
      EXPECT_NEAR(c.bands[g].hi[i], 4.0 * std::exp(sigma), 1e-12);
    }
  }
}

TEST(CsvChart, EmptyNegativeAndUnconvergedValuesAreLeftOut) {
  osctest::TempDir dir;
  const CsvTable t = ReadCsvTable(dir.Write("s.csv", kSpectra));
  // sa_g: A at 5 %, 0.2 s is empty; B at 2 %, 0.1 s is -1 (kept on a linear
  // axis, dropped on a logarithmic one).
  const ChartData lin = BuildChart(t, "sa_g", nullptr, false);
  // The empty field drops the whole point, period included, so x and y stay the same length and no
  // zero is drawn at 0.2 s.
  EXPECT_EQ(lin.curves[1].x, (std::vector<double>{0.1}));
  EXPECT_EQ(lin.curves[2].y, (std::vector<double>{-1, 0.5}));
  const ChartData log = BuildChart(t, "sa_g", nullptr, true);
  EXPECT_EQ(log.curves[2].y, (std::vector<double>{0.5}));
  // Only the periods both records have make the median: 5 % keeps 0.1 s,
  // 2 % (log) keeps 0.2 s: sqrt(0.4 * 0.3), sqrt(0.25 * 0.5).
  ASSERT_EQ(log.means.size(), 2u);
  // At 2 % record A has both periods but B has lost 0.1 s to the logarithmic axis, so 0.2 s is the
  // one shared period. A median at 0.1 s would rest on A alone.
  EXPECT_EQ(log.means[0].x, (std::vector<double>{0.2}));
  EXPECT_NEAR(log.means[0].y[0], std::sqrt(0.25 * 0.5), 1e-15);
  EXPECT_EQ(log.means[1].x, (std::vector<double>{0.1}));
  EXPECT_NEAR(log.means[1].y[0], std::sqrt(0.4 * 0.3), 1e-15);

  // The quoted status holds a comma. It has to count as one field, or that row would have 11
  // fields against the header's 10.
  const CsvTable d = ReadCsvTable(
      dir.Write("d.csv",
                "record,scale,damping_pct,mu_target,period_s,eta,fy_mn,trials,converged,status\n"
                "A,1,5,2,0.2,0.1,0.5,12,1,converged\n"
                "A,1,5,2,0.4,0.3,0.9,40,0,\"no strength, 40 trials\"\n"
                "A,1,5,4,0.2,0.05,0.25,9,1,converged\n"));
  const ChartData dc = BuildChart(d, ResolveQuantity(d, "eta"), nullptr, false);
  // Record, scale and damping are the same throughout, so the ductility target in mu_target splits
  // the rows into two curves.
  ASSERT_EQ(dc.curves.size(), 2u);
  EXPECT_EQ(dc.curves[0].name, "A, 5 %, \u03bc 2");
  // The row at 0.4 s has an eta of 0.3 but converged is 0, so its value is no answer to the search
  // and is not drawn.
  EXPECT_EQ(dc.curves[0].x, (std::vector<double>{0.2}));
  EXPECT_TRUE(dc.means.empty());  // one record: no suite statistics
}

TEST(CsvChart, StatisticsFileGivesMedianAndBand) {
  osctest::TempDir dir;
  const CsvTable s =
      ReadCsvTable(dir.Write("st.csv",
                             "# statistics\n"
                             "damping_pct,period_s,quantity,mean,std,median,sigma_ln,p16,p84,n\n"
                             "5,0.1,sd_mm,5,1,4.5,0.2,3.5,6,2\n"
                             "5,0.1,sa_g,0.3,0.1,0.25,0.2,0.2,0.3,2\n"
                             "5,0.2,sd_mm,9,1,8.5,0.2,7,10,2\n"));
  // In a statistics file the quantities are values of the quantity column, not column headings.
  // They are listed once each in order of first appearance, although sd_mm fills two rows.
  EXPECT_EQ(ChartQuantities(s), (std::vector<std::string>{"sd_mm", "sa_g"}));
  const ChartData c = BuildChart(s, ResolveQuantity(s, "sd"), nullptr, false);
  EXPECT_TRUE(c.curves.empty());
  ASSERT_EQ(c.means.size(), 1u);
  EXPECT_EQ(c.means[0].name, "suite mean (lognormal), 5 %");
  // Despite the curve's name, the values come from the median column: 4.5 and 8.5, not the
  // arithmetic means 5 and 9.
  EXPECT_EQ(c.means[0].y, (std::vector<double>{4.5, 8.5}));
  // The band is read from p16 and p84 rather than rebuilt from sigma_ln, which would give 4.5 x
  // exp(-0.2) = 3.68 at 0.1 s instead of 3.5.
  EXPECT_EQ(c.bands[0].lo, (std::vector<double>{3.5, 7}));
  EXPECT_EQ(c.bands[0].hi, (std::vector<double>{6, 10}));
  // The same file as --stats of a results file replaces the computed median.
  const CsvTable t = ReadCsvTable(dir.Write("s.csv", kSpectra));
  // Computed statistics would give two medians here, one for each damping of the results. With the
  // statistics table passed in there is one, for the single damping 5 % that table holds.
  const ChartData withStats = BuildChart(t, "sd_mm", &s, false);
  ASSERT_EQ(withStats.means.size(), 1u);
  EXPECT_EQ(withStats.means[0].y, (std::vector<double>{4.5, 8.5}));
}

TEST(CsvChart, QuantityByShortNameOrRefusedWithTheList) {
  osctest::TempDir dir;
  // A header without rows is enough, because names are resolved against the columns and not the
  // data.
  const CsvTable t = ReadCsvTable(
      dir.Write("e.csv", "record,scale,damping_pct,period_s,sd_mm,sv_mm_s,sa_g,psv_mm_s,psa_g\n"));
  const struct {
    const char* asked;
    const char* column;
  } cases[] = {{"", "sd_mm"},    {"sd", "sd_mm"},     {"sv", "sv_mm_s"}, {"sa", "sa_g"},
               {"psa", "psa_g"}, {"psv", "psv_mm_s"}, {"psa_g", "psa_g"}};
  for (const auto& c : cases) EXPECT_EQ(ResolveQuantity(t, c.asked), c.column) << c.asked;
  try {
    ResolveQuantity(t, "sdd");
    ADD_FAILURE() << "sdd accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Input);
    EXPECT_NE(std::string(e.what()).find("--quantity sdd"), std::string::npos) << e.what();
    // The message offers the quantity columns in header order, leaving out record, scale,
    // damping_pct and period_s, which identify a row.
    EXPECT_NE(std::string(e.what()).find("sd_mm, sv_mm_s, sa_g, psv_mm_s, psa_g"),
              std::string::npos)
        << e.what();
  }
}

TEST(CsvChart, CaptionsCarryUnits) {
  const struct {
    const char* column;
    const char* caption;
  } cases[] = {{"sd_mm", "SD (mm)"},
               {"psv_mm_s", "PSV (mm/s)"},
               {"psa_g", "PSA (g)"},
               {"fy_mn", "Fy (MN)"},
               {"period_s", "Period (s)"},
               {"ductility", "Ductility demand (-)"},
               {"input_energy_kj", "Input energy (kJ)"},
               {"drift", "Drift (-)"},
               {"acc_m_s2", "ACC (m/s\u00b2)"}};
  // The unit is taken from the end of the column name, and a compound one has to be read whole:
  // psv_mm_s gives mm/s, not a quantity "psv_mm" in seconds. Names without a unit show (-).
  for (const auto& c : cases) EXPECT_EQ(ColumnCaption(c.column), c.caption) << c.column;
}

TEST(CsvChart, MalformedFilesNamedByLine) {
  osctest::TempDir dir;
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"# c\nrecord,period_s,sd_mm\nA,0.1\n", "line 3: 2 fields where the header has 3"},
      {"record,period_s,sd_mm\n\"A,0.1,2\n", "line 2: a quote is not closed"},
      {"# only comments\n", "no header row"},
      {"record,scale,sd_mm\nA,1,2\n", "no period_s or time_s column"},
  };
  for (const auto& c : cases) {
    const auto path = dir.Write("bad.csv", c.text);
    // Reading, resolving and building share one try block, so the test fixes what the message says
    // and not which of the three steps refuses the file.
    try {
      const CsvTable t = ReadCsvTable(path);
      BuildChart(t, ResolveQuantity(t, ""), nullptr, false);
      ADD_FAILURE() << c.text << " accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ReadCsvTable(dir / "missing.csv"), Error);
}

TEST(CsvChart, QuotedRecordPathWithCommaIsOneField) {
  osctest::TempDir dir;
  // The row combines a comma inside quotes, doubled quotes standing for one quote, and CRLF line
  // ends. A carriage return left on the last field would spoil the value 3 or the column name
  // sd_mm.
  const CsvTable t = ReadCsvTable(dir.Write(
      "q.csv",
      "record,scale,damping_pct,period_s,sd_mm\r\n\"/x/a,b \"\"c\"\".AT2\",1,5,0.5,3\r\n"));
  const ChartData c = BuildChart(t, "sd_mm", nullptr, false);
  ASSERT_EQ(c.curves.size(), 1u);
  EXPECT_EQ(c.curves[0].name, "a,b \"c\".AT2, 5 %");
  EXPECT_EQ(c.curves[0].y, (std::vector<double>{3}));
}

}  // namespace
}  // namespace osc
