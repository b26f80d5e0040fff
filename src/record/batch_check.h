#pragma once
// The check of a batch save, before anything is written: every request's
// name, the file it finds (links followed where they are safe to follow),
// whether it may be replaced, no two requests naming one file, and the
// records each file is to hold. Its plan goes to the write (batch_write.h).

#include <string>

#include "record/save_plan.h"

// Fills plan (whose Requests and Stop are given) for the requests saved into
// directory: its directories and one planned file for each request, with
// its content. False when a request is refused, a call fails or Stop is set;
// plan.Failure then says which, and nothing was written.
bool CheckBatch(const std::string& directory, BatchPlan& plan);
