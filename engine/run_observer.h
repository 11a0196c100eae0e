// How a run tells its progress and is asked to stop.
#pragma once

namespace osc {

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Fraction of the run done, 0 to 1: after every record interval of a time
  // history, after every finished period of a sweep.
  virtual void OnProgress(double fraction) { (void)fraction; }
  // How far the integration has come inside the record, told with every
  // stop question (every few hundred substeps), so that a run whose record
  // intervals are long is never silent: `seconds` of record time of
  // `recordSeconds`, and the fraction of the whole run that makes.
  virtual void OnRecordTime(double seconds, double recordSeconds, double fraction) {
    (void)seconds;
    (void)recordSeconds;
    (void)fraction;
  }
  // Asked every few hundred substeps on the calling thread (and every 20 ms
  // while sweep workers run). Returning true stops the run with a
  // "cancelled" error; files written so far stay whole.
  virtual bool ShouldStop() { return false; }
};

}  // namespace osc
