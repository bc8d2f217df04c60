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

// kMixed: messages of 3 to 40 short lines, one destination in ten
// excluded. kLong: messages of about 1 KB (24 lines of 35 to 46 bytes),
// one in four excluded, about 1.15 placeholders a message.
enum class WorkloadMode { kMixed, kLong };

// Receives the bytes in chunks of about 1 MiB.
using WorkloadSink = std::function<void(std::string_view)>;

void WriteWorkloadConfig(const WorkloadSink& sink);
// Whole messages until at least `size` bytes are written.
void WriteWorkloadMessages(unsigned long long size, const WorkloadSink& sink,
                           WorkloadMode mode = WorkloadMode::kMixed);

// The configuration (config true) or the messages, in memory.
std::string WorkloadText(unsigned long long size, bool config,
                         WorkloadMode mode = WorkloadMode::kMixed);

}  // namespace korva::bench

#endif  // KORVA_BENCH_WORKLOAD_H_
