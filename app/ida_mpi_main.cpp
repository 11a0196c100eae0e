// oscilab-ida-mpi: oscilab-ida's study spread over the ranks of an MPI job.
// Every rank reads the study and traces its own block of records (part
// rank + 1 of the ranks, as --shard would) on its threads; rank 0 gathers
// the blocks as part texts, merges them and writes the files, the same bytes
// as one process writes. Records are handed out in fixed blocks: a record's
// runs depend on each other, and the blocks need no messages while they run.
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/cli_common.h"
#include "app/ida_options.h"
#include "app/ida_shard.h"
#include "app/ida_study.h"
#include "app/stderr_progress.h"
#include "app/stop_signals.h"
#include "model/error.h"

namespace {

constexpr const char* kProgram = "oscilab-ida-mpi";

int ExitCodeFor(const osc::Error& e) { return e.kind() == osc::Error::Kind::Input ? 2 : 1; }

// The largest status of all ranks, on every rank.
int AgreedStatus(int mine) {
  int all = 0;
  MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  return all;
}

// Rank 0 receives every rank's text, in rank order.
std::vector<std::string> GatherTexts(const std::string& mine, int rank, int size) {
  int length = static_cast<int>(mine.size());
  std::vector<int> lengths(rank == 0 ? size : 0);
  MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
  std::vector<int> offsets(lengths.size());
  int total = 0;
  for (size_t r = 0; r < lengths.size(); ++r) {
    offsets[r] = total;
    total += lengths[r];
  }
  std::string all(static_cast<size_t>(total), '\0');
  MPI_Gatherv(mine.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR,
              0, MPI_COMM_WORLD);
  std::vector<std::string> texts;
  for (size_t r = 0; r < lengths.size(); ++r)
    texts.push_back(all.substr(static_cast<size_t>(offsets[r]), static_cast<size_t>(lengths[r])));
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  osc::BlockStopSignals();
  MPI_Init(&argc, &argv);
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

  const size_t m = study.records.size();
  const size_t ranks = static_cast<size_t>(size);
  const auto [first, count] = osc::IdaShardRecords(m, static_cast<size_t>(rank) + 1, ranks);
  std::string text;
  osc::StderrProgress progress(opts.quiet || rank != 0);
  try {
    const std::vector<osc::IdaRecord> mine(study.records.begin() + first,
                                           study.records.begin() + first + count);
    const auto results = osc::RunIda(
        study.setup, mine, [&progress] { return progress.ShouldStop(); },
        [&](size_t done) {
          progress.OnProgress(static_cast<double>(done) / static_cast<double>(count ? count : 1));
        });
    progress.Finish();
    text = osc::IdaPartText(opts, static_cast<size_t>(rank) + 1, ranks, first, m, results);
  } catch (const osc::Error& e) {
    progress.Finish(false);
    status = e.kind() == osc::Error::Kind::Cancelled && progress.Signal() != 0
                 ? 128 + progress.Signal()
                 : ExitCodeFor(e);
    message = e.what();
  }
  if (const int agreed = AgreedStatus(status); agreed != 0) {
    if (!message.empty())
      std::fprintf(stderr, "%s: rank %d: %s\n", kProgram, rank, message.c_str());
    return finish(agreed);
  }
  const std::vector<std::string> texts = GatherTexts(text, rank, size);
  if (rank != 0) return finish(0);
  try {
    std::vector<std::pair<std::string, std::string>> named;
    for (size_t r = 0; r < texts.size(); ++r)
      named.emplace_back("the block of rank " + std::to_string(r), texts[r]);
    return finish(osc::MergeIdaParts(opts, named, kProgram));
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return finish(ExitCodeFor(e));
  }
}
