// oscilab-ida-mpi: oscilab-ida's study spread over the ranks of an MPI job.
// Every rank reads the study. Rank 0 hands out the records, longest first,
// to whichever rank asks (itself included) as the run goes: as many as the
// rank has lanes free and one waiting, fewer as the records run out, so that
// a rank that draws costly records takes fewer of them. Each rank traces its
// records on its threads and lanes and asks for more between its runs; told
// that there are none left, it sends its traces to rank 0, which merges them
// and writes the files, the same bytes as one process writes. Only the main
// thread of a rank calls MPI; a rank that waits for a message waits asleep.
#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/cli_common.h"
#include "app/ida_options.h"
#include "app/ida_record_queue.h"
#include "app/ida_shard.h"
#include "app/ida_study.h"
#include "app/polite_bcast.h"
#include "app/stderr_progress.h"
#include "app/stop_signals.h"
#include "model/error.h"
#include "study/task_codec.h"

namespace {

constexpr const char* kProgram = "oscilab-ida-mpi";
constexpr int kTagRequest = 1;  // rank -> 0: int64 records wanted, int64 records traced
constexpr int kTagRecords = 2;  // 0 -> rank: int64 record indices; none: no more
constexpr int kTagTraces = 3;   // rank -> 0: int64 status, int64 count, count part texts

int ExitCodeFor(const osc::Error& e) { return e.kind() == osc::Error::Kind::Input ? 2 : 1; }

// The largest status of all ranks, on every rank.
int AgreedStatus(int mine) {
  int all = 0;
  MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  return all;
}

std::string Receive(const MPI_Status& st) {
  int count = 0;
  MPI_Get_count(&st, MPI_BYTE, &count);
  std::string bytes(static_cast<size_t>(count), '\0');
  MPI_Recv(bytes.data(), count, MPI_BYTE, st.MPI_SOURCE, st.MPI_TAG, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  return bytes;
}

void Send(const std::string& bytes, int to, int tag) {
  MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

// Rank 0's records not yet handed out, longest first.
class Dispenser {
 public:
  Dispenser(const std::vector<osc::IdaRecord>& records, size_t ranks) : ranks_(ranks) {
    for (size_t i = 0; i < records.size(); ++i) order_.push_back(i);
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
      return records[a].raw.time.size() > records[b].raw.time.size();
    });
  }
  // Up to `want` records: at most a share of those left (half of them over
  // the ranks), at least one while any is left.
  std::vector<size_t> Give(long want) {
    const size_t left = order_.size() - next_;
    const size_t share = std::max<size_t>(1, left / (2 * ranks_));
    const size_t n = std::min({static_cast<size_t>(std::max(want, 0L)), share, left});
    std::vector<size_t> out(order_.begin() + static_cast<long>(next_),
                            order_.begin() + static_cast<long>(next_ + n));
    next_ += n;
    return out;
  }
  bool Empty() const { return next_ == order_.size(); }
  void Close() { next_ = order_.size(); }

 private:
  std::vector<size_t> order_;
  size_t next_ = 0;
  size_t ranks_;
};

// What one rank traces: the records its queue receives, on its threads and
// lanes; `poll` runs on this thread between the runs (the rank's messages).
struct RankRun {
  int status = 0;
  std::string message;
  std::vector<osc::IdaRecordResult> results;
};

RankRun TraceRank(const osc::IdaStudy& study, osc::IdaRecordQueue& queue, int rank,
                  osc::StderrProgress& progress, const std::function<void()>& poll,
                  size_t& traced) {
  RankRun out;
  try {
    out.results = osc::RunIda(
        study.setup, study.records, queue,
        [&] {
          poll();
          if (!progress.ShouldStop()) return false;
          queue.End();
          return true;
        },
        [&](size_t n) { traced = n; });
  } catch (const osc::Error& e) {
    queue.End();
    out.status = e.kind() == osc::Error::Kind::Cancelled && progress.Signal() != 0
                     ? 128 + progress.Signal()
                     : ExitCodeFor(e);
    out.message = e.what();
    std::fprintf(stderr, "%s: rank %d: %s\n", kProgram, rank, e.what());
  }
  return out;
}

// Records a rank asks for: its lanes not busy, and one waiting.
long Wanted(const osc::IdaStudy& study, const osc::IdaRecordQueue& queue, size_t traced) {
  const long capacity =
      static_cast<long>(std::max(study.setup.threads, 1u)) * osc::IdaLaneWidth(study.setup);
  const long busy = static_cast<long>(queue.Taken()) - static_cast<long>(traced);
  return capacity + 1 - busy - static_cast<long>(queue.Queued());
}

// Any other rank: asks rank 0 for records while it has room, traces them,
// then sends every trace back.
int Work(const osc::IdaOptions& opts, const osc::IdaStudy& study, int rank) {
  osc::IdaRecordQueue queue;
  osc::StderrProgress progress(true);
  size_t traced = 0;
  bool asked = false;
  const auto receive = [&](bool wait) {
    int flag = 0;
    MPI_Status st;
    while (!flag) {
      MPI_Iprobe(0, kTagRecords, MPI_COMM_WORLD, &flag, &st);
      if (!wait) break;
      if (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!flag) return;
    const std::string bytes = Receive(st);
    osc::ByteReader r(bytes, "the records from rank 0");
    std::vector<size_t> records;
    while (!r.AtEnd()) records.push_back(static_cast<size_t>(r.Int()));
    asked = false;
    if (records.empty()) queue.End();
    else queue.Add(records);
  };
  const auto poll = [&] {
    if (asked) receive(false);
    if (asked || queue.Ended()) return;
    const long want = Wanted(study, queue, traced);
    if (want < 1) return;
    osc::ByteWriter w;
    w.Int(want);
    w.Int(static_cast<std::int64_t>(traced));
    Send(w.bytes(), 0, kTagRequest);
    asked = true;
  };
  const RankRun run = TraceRank(study, queue, rank, progress, poll, traced);
  if (asked) receive(true);  // rank 0 answers every request
  osc::ByteWriter w;
  w.Int(run.status);
  const std::vector<size_t> mine = run.status == 0 ? queue.TakenRecords() : std::vector<size_t>{};
  w.Int(static_cast<std::int64_t>(mine.size()));
  const size_t m = study.records.size();
  for (size_t i : mine) w.Text(osc::IdaPartText(opts, 1, 1, i, m, {run.results[i]}));
  Send(w.bytes(), 0, kTagTraces);
  return run.status;
}

// Rank 0: hands out the records, traces its own share, gathers the traces
// and writes the files.
int Lead(const osc::IdaOptions& opts, const osc::IdaStudy& study, int size) {
  const size_t m = study.records.size();
  Dispenser dispenser(study.records, static_cast<size_t>(size));
  osc::IdaRecordQueue queue;
  osc::StderrProgress progress(opts.quiet);
  std::vector<std::optional<osc::IdaRecordResult>> all(m);
  std::vector<size_t> tracedBy(static_cast<size_t>(size), 0);
  int open = size - 1;  // ranks that have not sent their traces
  int status = 0;
  size_t traced = 0;

  const auto serve = [&] {
    for (;;) {
      int flag = 0;
      MPI_Status st;
      MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &st);
      if (!flag) return;
      const std::string bytes = Receive(st);
      const std::string from = "rank " + std::to_string(st.MPI_SOURCE);
      osc::ByteReader r(bytes, "a message from " + from);
      if (st.MPI_TAG == kTagRequest) {
        const long want = static_cast<long>(r.Int());
        tracedBy[static_cast<size_t>(st.MPI_SOURCE)] = static_cast<size_t>(r.Int());
        osc::ByteWriter w;
        for (size_t i : dispenser.Give(want)) w.Int(static_cast<std::int64_t>(i));
        Send(w.bytes(), st.MPI_SOURCE, kTagRecords);
      } else if (st.MPI_TAG == kTagTraces) {
        --open;
        const int theirs = static_cast<int>(r.Int());
        status = std::max(status, theirs);
        if (theirs != 0) dispenser.Close();  // the job fails: no more records for anyone
        const size_t count = static_cast<size_t>(r.Int());
        for (size_t k = 0; k < count; ++k) {
          auto [first, results] = osc::ReadIdaPartRecords("the traces of " + from, r.Text());
          for (size_t j = 0; j < results.size() && first + j < m; ++j)
            all[first + j] = std::move(results[j]);
        }
        tracedBy[static_cast<size_t>(st.MPI_SOURCE)] = count;
      } else {
        throw osc::Error(osc::Error::Kind::File, "an unexpected message from " + from);
      }
    }
  };
  const auto poll = [&] {
    serve();
    if (!queue.Ended()) {
      const std::vector<size_t> mine = dispenser.Give(Wanted(study, queue, traced));
      if (!mine.empty()) queue.Add(mine);
      else if (dispenser.Empty()) queue.End();
    }
    size_t done = traced;
    for (size_t n : tracedBy) done += n;
    progress.OnProgress(static_cast<double>(std::min(done, m)) / static_cast<double>(m ? m : 1));
  };

  const RankRun run = TraceRank(study, queue, 0, progress, poll, traced);
  status = std::max(status, run.status);
  if (run.status != 0) dispenser.Close();  // the others are told there is no more
  for (size_t i : queue.TakenRecords())
    if (run.status == 0) all[i] = run.results[i];
  while (open > 0) {  // the other ranks finish their records
    serve();
    if (open > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  progress.Finish(status == 0);
  if (status != 0) return status;

  std::vector<osc::IdaRecordResult> results;
  for (size_t i = 0; i < m; ++i) {
    if (!all[i])
      throw osc::Error(osc::Error::Kind::File,
                       "no rank sent the traces of record " + std::to_string(i + 1));
    results.push_back(std::move(*all[i]));
  }
  const std::string text = osc::IdaPartText(opts, 1, 1, 0, m, results);
  return osc::MergeIdaParts(opts, {{"the traces of the ranks", text}}, kProgram);
}

}  // namespace

int main(int argc, char** argv) {
  osc::BlockStopSignals();
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  const auto finish = [](int status) {
    MPI_Finalize();
    return status;
  };

  osc::IdaOptions opts;
  osc::IdaStudy study;
  int status = 0;
  std::string message;
  try {
    opts = osc::ParseIdaOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (opts.help || opts.version) {
      if (rank == 0) {
        if (opts.help) std::fputs(osc::kIdaUsage, stdout);
        else std::printf("%s\n", osc::cli::VersionLine(kProgram).c_str());
      }
      return finish(0);
    }
    if (opts.merge || opts.shard || opts.shardFromEnv)
      throw osc::Error(osc::Error::Kind::Input,
                       "--shard and --merge are options of oscilab-ida (the ranks split the "
                       "records among themselves)");
    if (rank == 0) osc::CheckRunFiles(osc::IdaInputs(opts), osc::IdaOutputs(opts));
    study = osc::PrepareIdaStudy(opts);
    osc::IdaLaneWidth(study.setup);  // a bad OSCILAB_SIMD_WIDTH is refused here
  } catch (const osc::Error& e) {
    status = ExitCodeFor(e);
    message = e.what();
  }
  // Every rank reads the same inputs; the first rank's message is shown.
  if (const int agreed = AgreedStatus(status); agreed != 0) {
    if (rank == 0)
      std::fprintf(stderr, "%s: %s\n", kProgram,
                   message.empty() ? "another rank could not read the study" : message.c_str());
    return finish(agreed);
  }

  if (rank != 0) {
    status = Work(opts, study, rank);
  } else {
    try {
      status = Lead(opts, study, size);
    } catch (const osc::Error& e) {
      std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
      status = ExitCodeFor(e);
    }
    std::fflush(stdout);
  }
  // Every rank ends with rank 0's status.
  osc::PoliteBcast(&status);
  return finish(status);
}
