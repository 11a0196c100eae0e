#include "tools/record_table.h"

namespace osc::gen {

namespace {
constexpr Envelope J = Envelope::Jennings;
constexpr Envelope SH = Envelope::SaragoniHart;
}  // namespace

// Firm ground: Tg 0.25-0.45 s, zeta_g 0.45, high-pass 0.15-0.2 Hz, Jennings
// envelope, 30-54 s. Near-source (PACOIMA, NRIDGE1 and 2, S_MONIC1): 20-25 s,
// Saragoni-Hart envelope with its peak at 2.5-4 s, Tg 0.25-0.35 s, zeta_g 0.5.
// Oakland wharf: soft soil, Tg 0.8 and 0.95 s, zeta_g 0.3, high-pass 0.1 Hz.
// Mexico City: soft clay, Tg 1.9 and 2 s, zeta_g 0.1 (a narrow band), high-pass
// 0.05 Hz, three minutes with a long strong phase.
// The band is where the peak of the 5 % linear acceleration spectrum is meant
// to fall: 0.5-1.6 Tg for the broad firm-ground filters, 0.7-1.4 Tg on soft
// soil, 0.85-1.2 Tg on the clay, widened to the 0.05 s grid of the spectrum.
// Every record ends at kEnvelopeEndLevel of its envelope's peak.
// clang-format off
const std::array<RecordParams, 20> kRecordTable = {{
//  name            PGA  dt   dur.  env  t1    t2    Tg    zg    fHP   zf   band (s)    seed
  {"IMPVAL1-35",    35,  1,  40.0,  J,   2.0, 12.0, 0.30, 0.45, 0.20, 0.7, 0.15, 0.50,  101},
  {"IMPVAL2-21",    21,  1,  40.0,  J,   3.0, 14.0, 0.40, 0.45, 0.20, 0.7, 0.20, 0.65,  102},
  {"KERN1-16",      16,  2,  54.0,  J,   3.0, 18.0, 0.35, 0.45, 0.15, 0.7, 0.15, 0.60,  103},
  {"KERN2-18",      18,  2,  54.0,  J,   3.0, 16.0, 0.30, 0.45, 0.15, 0.7, 0.15, 0.50,  104},
  {"LOMA-P1-26",    26,  2,  40.0,  J,   2.5, 12.0, 0.35, 0.45, 0.15, 0.7, 0.15, 0.60,  105},
  {"MEXCIT1-10",    10,  2, 180.0,  J,  20.0, 75.0, 2.00, 0.10, 0.05, 0.7, 1.70, 2.40,  106},
  {"MEXCIT2-17",    17,  2, 180.0,  J,  15.0, 70.0, 1.90, 0.10, 0.05, 0.7, 1.60, 2.30,  107},
  {"NRIDGE1-60",    60,  1,  25.0, SH,   4.0,  0.0, 0.30, 0.50, 0.15, 0.7, 0.15, 0.50,  108},
  {"NRIDGE2-88",    88,  1,  25.0, SH,   3.5,  0.0, 0.35, 0.50, 0.15, 0.7, 0.15, 0.60,  109},
  {"NRIDGE3-34",    34,  1,  30.0,  J,   2.0, 10.0, 0.40, 0.45, 0.20, 0.7, 0.20, 0.65,  110},
  {"OAKWH1-28",     28,  2,  40.0,  J,   3.0, 15.0, 0.80, 0.30, 0.10, 0.7, 0.55, 1.15,  111},
  {"OAKWH2-22",     22,  2,  40.0,  J,   3.0, 15.0, 0.95, 0.30, 0.10, 0.7, 0.65, 1.35,  112},
  {"PACOIMA1-108", 108,  1,  20.0, SH,   3.0,  0.0, 0.30, 0.50, 0.15, 0.7, 0.15, 0.50,  113},
  {"PACOIMA2-117", 117,  1,  20.0, SH,   2.5,  0.0, 0.25, 0.50, 0.15, 0.7, 0.10, 0.40,  114},
  {"PARK040-24",    24,  1,  30.0,  J,   1.5,  8.0, 0.25, 0.45, 0.20, 0.7, 0.10, 0.40,  115},
  {"PARK130-27",    27,  1,  30.0,  J,   1.5,  8.0, 0.35, 0.45, 0.20, 0.7, 0.15, 0.60,  116},
  {"SANFERN1-25",   25,  2,  40.0,  J,   2.0, 12.0, 0.35, 0.45, 0.20, 0.7, 0.15, 0.60,  117},
  {"SANFERN2-13",   13,  2,  40.0,  J,   3.0, 14.0, 0.45, 0.45, 0.20, 0.7, 0.20, 0.75,  118},
  {"S_MONIC1-88",   88,  1,  25.0, SH,   3.0,  0.0, 0.30, 0.50, 0.15, 0.7, 0.15, 0.50,  119},
  {"S_MONIC2-37",   37,  1,  30.0,  J,   2.0, 10.0, 0.40, 0.45, 0.20, 0.7, 0.20, 0.65,  120},
}};
// clang-format on

}  // namespace osc::gen
