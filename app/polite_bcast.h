// MPI_Bcast of one int from rank 0, waited for with pauses: a blocking
// collective call spins on its core for as long as rank 0 takes (waiting for
// the slowest rank, merging and writing the files), taking the core from the
// threads that still compute.
#pragma once

#include <mpi.h>

#include <chrono>
#include <thread>

namespace osc {

inline void PoliteBcast(int* value) {
  MPI_Request request;
  MPI_Ibcast(value, 1, MPI_INT, 0, MPI_COMM_WORLD, &request);
  for (int done = 0;;) {
    MPI_Test(&request, &done, MPI_STATUS_IGNORE);
    if (done) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace osc
