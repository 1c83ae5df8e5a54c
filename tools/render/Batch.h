#pragma once

// Renders many files at once, each worker with its own processor instance.
#include "Outputs.h"
#include "RenderFile.h"

#include <functional>
#include <vector>

// Renders every job, `workers` files at a time. onResult runs on the calling
// thread as each file finishes; with showProgress, a line on stderr tells the
// files done, the share of the audio rendered and the time left. Results come
// back in the order of the jobs.
std::vector<FileResult> renderAll (const RenderSettings&, const std::vector<Job>&, int workers, bool showProgress,
                                   const std::function<void (const FileResult&)>& onResult);
