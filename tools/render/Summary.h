#pragma once

// What the renderer tells the user: a few lines per file, a closing line for
// a batch. Errors and the true-peak ceiling are told even when quiet.
#include "CommandLine.h"

#include <vector>

void printResult (const FileResult&, const CommandLine&);

// The batch's closing line; the exit status: non-zero if any file failed.
int finishBatch (const std::vector<FileResult>&, const CommandLine&, double seconds);
