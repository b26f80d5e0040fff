// Built only by the layering tests, once per layer and forbidden header:
// it must not compile.
#include PROBE_HEADER
