// oscilab-spectra-mpi: oscilab-spectra's study spread over the ranks of an
// MPI job. Rank 0 checks the study, hands out tasks (record x damping x
// period) costliest first to whichever rank asks, computes tasks on its own
// threads between messages, gathers the rows and writes the files. Every
// other rank asks for tasks whenever it has fewer than two per thread (one
// running, one waiting), reads the records
// of its tasks itself and sends the rows back. Only the main thread of a rank
// calls MPI, and no collective call happens while tasks run. Rank 0 watches
// the others (app/rank_watch.h): a rank that stays silent too long ends the
// job with a message and no file. A rank that waits, waits asleep: the
// collective calls at the start and the end are polled with pauses.
#include <mpi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/cli_common.h"
#include "app/param_listing.h"
#include "app/polite_bcast.h"
#include "app/rank_watch.h"
#include "app/spectra_options.h"
#include "app/spectra_output.h"
#include "app/stderr_progress.h"
#include "engine/task_scheduler.h"
#include "model/envelope_check.h"
#include "model/error.h"
#include "model/number_text.h"
#include "study/study.h"
#include "study/study_task.h"
#include "study/task_codec.h"
#include "study/task_pool.h"

namespace {

constexpr const char* kProgram = "oscilab-spectra-mpi";
constexpr int kTagRequest = 1;  // worker -> 0: int64 number of idle threads
constexpr int kTagTasks = 2;    // 0 -> worker: int64 task indices; none: no more work
constexpr int kTagResult = 3;   // worker -> 0: an encoded TaskOutcome
constexpr double kDefaultRankTimeoutS = 300;

// A failure that must end every rank at once (a rank that cannot go on).
[[noreturn]] void AbortJob(const std::string& msg) {
  std::fprintf(stderr, "%s: %s\n", kProgram, msg.c_str());
  std::fflush(stderr);
  MPI_Abort(MPI_COMM_WORLD, 1);
  std::abort();
}

// The process count the launcher announced, 0 when none is known.
long LauncherWorldSize() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE", "PMIX_SIZE", "MPI_LOCALNRANKS"}) {
    if (const char* v = std::getenv(name)) {
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (end != v && !*end && n > 0) return n;
    }
  }
  return 0;
}

std::string EncodeOutcome(const osc::TaskOutcome& o) {
  osc::ByteWriter w;
  w.Int(static_cast<std::int64_t>(o.task));
  w.Int(o.failed ? 1 : 0);
  w.Int(static_cast<std::int64_t>(o.errorKind));
  w.Text(o.message);
  w.Text(o.failed ? std::string() : osc::EncodeTaskRows(o.rows));
  return w.bytes();
}

osc::TaskOutcome DecodeOutcome(const std::string& bytes, int from) {
  const std::string what = "the rows from rank " + std::to_string(from);
  osc::ByteReader r(bytes, what);
  osc::TaskOutcome o;
  o.task = static_cast<std::size_t>(r.Int());
  o.failed = r.Int() != 0;
  o.errorKind = static_cast<osc::Error::Kind>(r.Int());
  o.message = r.Text();
  const std::string rows = r.Text();
  if (!o.failed) o.rows = osc::DecodeTaskRows(rows, what);
  return o;
}

double RankTimeoutOf(const osc::SpectraOptions& opts) {
  return opts.rankTimeoutS.value_or(kDefaultRankTimeoutS);
}

unsigned ThreadsOf(const osc::Study& study) {
  return study.threads ? study.threads : osc::HardwareThreads();
}

// Rank 0: validates and broadcasts the outcome (0: go on; else the exit
// status every rank returns; -1: --help, stop with 0).
int Validate(osc::SpectraOptions& opts, std::vector<osc::RecordInfo>& records,
             const std::vector<std::string>& args) {
  try {
    opts = osc::ParseSpectraOptions(args);
    if (opts.help) {
      std::fputs(osc::SpectraMpiUsage().c_str(), stdout);
      return -1;
    }
    if (opts.version) {
      std::printf("%s\n", osc::cli::VersionLine(kProgram).c_str());
      return -1;
    }
    if (opts.plotFile)
      throw osc::Error(osc::Error::Kind::Input,
                       "--plot is an option of oscilab-spectra; draw the file with oscilab-plot");
    if (opts.merge || opts.shard || opts.shardFromEnv)
      throw osc::Error(osc::Error::Kind::Input,
                       "--shard, --shard-from-env and --merge are options of oscilab-spectra; "
                       "an MPI run spreads the whole study over its ranks");
    if (opts.design.sliding)
      throw osc::Error(osc::Error::Kind::Input,
                       "--oscillator sliding is an option of oscilab-spectra (the sliding "
                       "block runs in one process)");
    for (const std::string& w : opts.warnings)
      std::fprintf(stderr, "%s: warning: %s\n", kProgram, w.c_str());
    osc::PrepareStudy(opts);
    osc::CheckSpectraFiles(opts, osc::StudyOutputs(opts));
    if (opts.study.kind != osc::OscillatorKind::Elastic) {
      const std::string envelope = osc::EnvelopeWarning(opts.study.params);
      if (!envelope.empty()) std::fprintf(stderr, "%s: warning: %s\n", kProgram, envelope.c_str());
    }
    // Every record read once, one at a time, so that a bad record stops the
    // job before any work.
    for (const auto& r : opts.study.records) records.push_back(osc::InspectRecord(r, opts.study));
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return osc::ExitCodeFor(e);
  }
  return 0;
}

class Master {
 public:
  Master(const osc::Study& study, const std::vector<osc::RecordInfo>& records, int worldSize,
         double rankTimeoutS, osc::StderrProgress& progress)
      : study_(study),
        records_(records),
        order_(osc::TasksCostliestFirst(study, records)),
        pool_(study, ThreadsOf(study), static_cast<std::size_t>(worldSize) * ThreadsOf(study)),
        openWorkers_(worldSize - 1),
        watch_(worldSize, rankTimeoutS, osc::RankWatch::Clock::now()),
        progress_(progress) {
    result_.records = records;
    osc::LayOutStudyRows(study, result_);
  }

  // Runs every task; returns the exit status (the earliest failed task's).
  int Run() {
    const std::size_t total = order_.size();
    while (true) {
      bool busy = false;
      // A group of tasks queued behind each running one, so that no thread
      // waits for this loop; whole groups, so that the lanes stay full.
      while (pool_.InFlight() + pool_.groupSize() <= 2 * pool_.threads() * pool_.groupSize()) {
        const std::vector<std::size_t> group = NextGroup();
        if (group.empty()) break;
        pool_.Submit(group);
        for (std::size_t k : group)
          watch_.HandedOut(0, k, osc::StudyTaskCost(study_, records_, k), Clock::now());
        busy = true;
      }
      busy |= ServeMessages();
      while (auto o = pool_.Next(std::chrono::milliseconds(0))) {
        Take(0, std::move(*o));
        busy = true;
      }
      CheckRanks();
      progress_.OnProgress(static_cast<double>(done_) / static_cast<double>(total));
      if (next_ >= order_.size() && pool_.InFlight() == 0 && remote_ == 0 && openWorkers_ == 0)
        break;
      if (!busy) {
        if (auto o = pool_.Next(std::chrono::milliseconds(2))) Take(0, std::move(*o));
      }
    }
    progress_.Finish();
    if (failAt_ != kNone) {
      std::fprintf(stderr, "%s: %s\n", kProgram, failure_.message.c_str());
      return osc::ExitCodeFor(osc::Error(failure_.errorKind, failure_.message));
    }
    for (const auto& row : result_.ductility) result_.unconverged += row.converged ? 0 : 1;
    return 0;
  }

  const osc::StudyResult& result() const { return result_; }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  using Clock = osc::RankWatch::Clock;

  // Ends the job when a rank has been silent beyond its limit: its tasks
  // would never come back. Looked at a few times a second.
  void CheckRanks() {
    const auto now = Clock::now();
    if (now - lastCheck_ < std::chrono::milliseconds(200)) return;
    lastCheck_ = now;
    if (const auto why = watch_.Overdue(now)) {
      progress_.Finish(false);
      AbortJob(*why + "; ending the job (no file written)");
    }
  }

  // The costliest task not handed out yet and the tasks after it in the
  // order that are the next periods of its record and damping, up to a group
  // (handed out together, they share the kernel's lanes on the rank that
  // takes them); none past the earliest failure. Empty when none is left.
  std::vector<std::size_t> NextGroup() {
    const std::size_t P = study_.periods.size();
    std::vector<std::size_t> group;
    while (group.size() < pool_.groupSize()) {
      while (next_ < order_.size() && order_[next_] >= failAt_) ++next_;
      if (next_ == order_.size()) break;
      const std::size_t k = order_[next_];
      if (!group.empty() && (k != group.back() + 1 || k / P != group.front() / P)) break;
      group.push_back(k);
      ++next_;
    }
    return group;
  }

  void Take(int rank, osc::TaskOutcome o) {
    watch_.Returned(rank, o.task, Clock::now());
    ++done_;
    if (o.failed) {
      if (o.task < failAt_) {
        failAt_ = o.task;
        failure_ = std::move(o);
      }
      return;
    }
    osc::PlaceTaskRows(study_, o.task, std::move(o.rows), result_);
  }

  bool ServeMessages() {
    bool any = false;
    for (;;) {
      int flag = 0;
      MPI_Status st;
      MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &st);
      if (!flag) return any;
      any = true;
      int count = 0;
      MPI_Get_count(&st, MPI_BYTE, &count);
      std::string bytes(static_cast<std::size_t>(count), '\0');
      MPI_Recv(bytes.data(), count, MPI_BYTE, st.MPI_SOURCE, st.MPI_TAG, MPI_COMM_WORLD,
               MPI_STATUS_IGNORE);
      if (st.MPI_TAG == kTagRequest) {
        watch_.Heard(st.MPI_SOURCE, Clock::now());
        osc::ByteReader r(bytes, "a request from rank " + std::to_string(st.MPI_SOURCE));
        const std::int64_t want = r.Int();
        // Whole groups, as many as the request has room for (at least one).
        std::vector<std::int64_t> tasks;
        do {
          const std::vector<std::size_t> group = NextGroup();
          if (group.empty()) break;
          for (std::size_t k : group) tasks.push_back(static_cast<std::int64_t>(k));
        } while (static_cast<std::int64_t>(tasks.size() + pool_.groupSize()) <= want);
        remote_ += tasks.size();
        for (std::int64_t k : tasks)
          watch_.HandedOut(st.MPI_SOURCE, static_cast<std::size_t>(k),
                           osc::StudyTaskCost(study_, records_, static_cast<std::size_t>(k)),
                           Clock::now());
        if (tasks.empty()) {
          --openWorkers_;
          watch_.Closed(st.MPI_SOURCE);
        }
        MPI_Send(tasks.data(), static_cast<int>(tasks.size() * sizeof(std::int64_t)), MPI_BYTE,
                 st.MPI_SOURCE, kTagTasks, MPI_COMM_WORLD);
      } else if (st.MPI_TAG == kTagResult) {
        --remote_;
        Take(st.MPI_SOURCE, DecodeOutcome(bytes, st.MPI_SOURCE));
      } else {
        AbortJob("an unexpected message from rank " + std::to_string(st.MPI_SOURCE));
      }
    }
  }

  const osc::Study& study_;
  const std::vector<osc::RecordInfo>& records_;
  std::vector<std::size_t> order_;
  std::size_t next_ = 0;
  osc::TaskPool pool_;
  int openWorkers_;         // workers not yet told that the work is over
  std::size_t remote_ = 0;  // tasks out on other ranks
  std::size_t done_ = 0;
  std::size_t failAt_ = kNone;
  osc::TaskOutcome failure_;
  osc::RankWatch watch_;
  Clock::time_point lastCheck_{};
  osc::StudyResult result_;
  osc::StderrProgress& progress_;
};

// Any other rank: keeps a task queued behind each running one (so that its
// threads never wait for a message), sends back rows as they come.
void Work(const osc::Study& study, int rank, int worldSize, double rankTimeoutS) {
  using Clock = std::chrono::steady_clock;
  osc::TaskPool pool(study, ThreadsOf(study),
                     static_cast<std::size_t>(worldSize) * ThreadsOf(study));
  bool more = true;    // rank 0 may still have tasks
  bool asked = false;  // a request waits for its answer
  Clock::time_point askedAt{};
  while (true) {
    // Asked for once a whole group fits, so that groups arrive whole.
    const std::size_t room = 2 * pool.threads() * pool.groupSize() - pool.InFlight();
    if (more && !asked && room >= pool.groupSize()) {
      osc::ByteWriter w;
      w.Int(static_cast<std::int64_t>(room));
      MPI_Send(w.bytes().data(), static_cast<int>(w.bytes().size()), MPI_BYTE, 0, kTagRequest,
               MPI_COMM_WORLD);
      asked = true;
      askedAt = Clock::now();
    }
    if (asked) {
      // Polled rather than waited for: a blocking receive would spin on a
      // core that the rank's threads need.
      int flag = 0;
      MPI_Status st;
      MPI_Iprobe(0, kTagTasks, MPI_COMM_WORLD, &flag, &st);
      if (flag) {
        int count = 0;
        MPI_Get_count(&st, MPI_BYTE, &count);
        std::vector<std::int64_t> tasks(static_cast<std::size_t>(count) / sizeof(std::int64_t));
        MPI_Recv(tasks.data(), count, MPI_BYTE, 0, kTagTasks, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        asked = false;
        if (tasks.empty()) more = false;
        pool.Submit(std::vector<std::size_t>(tasks.begin(), tasks.end()));
      } else if (Clock::now() - askedAt > std::chrono::duration<double>(rankTimeoutS)) {
        // Rank 0 answers a request at once between its own tasks.
        AbortJob("rank " + std::to_string(rank) + ": rank 0 has not answered a request for " +
                 "tasks within --rank-timeout " + osc::FormatNumber(rankTimeoutS) +
                 " s; rank 0 is stopped or lost; ending the job (no file written)");
      }
    }
    if (!more && !asked && pool.InFlight() == 0) return;
    if (auto o = pool.Next(std::chrono::milliseconds(asked ? 1 : 50))) {
      const std::string bytes = EncodeOutcome(*o);
      MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, 0, kTagResult,
               MPI_COMM_WORLD);
    }
  }
}

int Main(int argc, char** argv) {
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  const long announced = LauncherWorldSize();
  if (size == 1 && announced > 1) {
    std::fprintf(stderr,
                 "%s: started as one of %ld processes, but MPI sees a world of 1 process: the "
                 "program's MPI library is not the one of the launcher (mpirun/srun); stopping "
                 "instead of computing the study %ld times\n",
                 kProgram, announced, announced);
    return 1;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  osc::SpectraOptions opts;
  std::vector<osc::RecordInfo> records;
  int status = rank == 0 ? Validate(opts, records, args) : 0;
  osc::PoliteBcast(&status);
  if (status != 0) return status < 0 ? 0 : status;

  if (rank != 0) {
    try {
      opts = osc::ParseSpectraOptions(args);
      osc::PrepareStudy(opts);
    } catch (const osc::Error& e) {
      AbortJob("rank " + std::to_string(rank) +
               " cannot read the study that rank 0 read: " + e.what());
    }
    Work(opts.study, rank, size, RankTimeoutOf(opts));
  } else {
    const osc::Study& study = opts.study;
    if (!opts.quiet && study.kind != osc::OscillatorKind::Elastic)
      std::fputs(osc::ParamListing(study.params).c_str(), stdout);
    if (!opts.quiet)
      std::fprintf(stderr, "%s: %zu tasks on %d rank(s) x %u thread(s)\n", kProgram,
                   osc::StudyTaskCount(study), size, ThreadsOf(study));
    osc::StderrProgress progress(opts.quiet);
    Master master(study, records, size, RankTimeoutOf(opts), progress);
    status = master.Run();
    if (status == 0) {
      try {
        status = osc::WriteStudyFiles(opts, study, master.result(), kProgram);
      } catch (const osc::Error& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
        status = osc::ExitCodeFor(e);
      }
    }
    std::fflush(stdout);
  }
  // Every rank ends with rank 0's status.
  osc::PoliteBcast(&status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int status = 1;
  try {
    status = Main(argc, argv);
  } catch (const std::exception& e) {
    AbortJob(e.what());
  }
  MPI_Finalize();
  return status;
}
