// Running the files of `zephwmf convert` on several threads, with a
// progress bar on a terminal and a JSON line per file for pipelines.
#pragma once
#include <vector>

#include "convert_job.h"

struct BatchSettings {
    unsigned jobs = 1;      // threads
    bool json = false;      // one JSON object per file on standard output
    bool progress = false;  // a progress bar and a summary on standard error
};

// Converts every task; a failed file is reported (one line on standard
// error naming the file and why) and the rest go on.  True when every file
// was converted.
bool RunBatch(const std::vector<FileTask> &tasks, const ConvertSettings &convert, const BatchSettings &batch);
