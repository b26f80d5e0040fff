#pragma once
// The write of a batch save its check has planned: temporary files beside
// their targets, flushed, then renamed into place (or written in place) in
// request order. Until the first rename nothing of the batch is left behind.

#include "record/batch_save.h"
#include "record/save_plan.h"

// Carries out plan, into saved: its Saved, the files put in place, and its
// KeptEarlier. False when a call fails or plan.Stop is set before the first
// rename; plan.Failure then says which.
bool WriteBatch(BatchPlan& plan, BatchSave& saved);
