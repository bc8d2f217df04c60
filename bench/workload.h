// The benchmark's workload: a korva.cfg with a MAIL block (DEF_SIGN, 20
// SIGN_ sections, 10 boards and a _MAIL_ board, 3 excluded names) and a
// message file of mixed DW/DR/DJ/DM messages whose bodies hold placeholder
// lines. The same size always gives the same bytes: the choices come from a
// fixed-seed generator whose output the C++ standard pins down.
#ifndef KORVA_BENCH_WORKLOAD_H_
#define KORVA_BENCH_WORKLOAD_H_

#include <functional>
#include <string>
#include <string_view>

namespace korva::bench {

// Receives the bytes in chunks of about 1 MiB.
using WorkloadSink = std::function<void(std::string_view)>;

void WriteWorkloadConfig(const WorkloadSink& sink);
// Whole messages until at least `size` bytes are written.
void WriteWorkloadMessages(unsigned long long size, const WorkloadSink& sink);

// The configuration (config true) or the messages, in memory.
std::string WorkloadText(unsigned long long size, bool config);

}  // namespace korva::bench

#endif  // KORVA_BENCH_WORKLOAD_H_
