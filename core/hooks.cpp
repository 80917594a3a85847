/*
 * Sets do-nothing defaults at compile time, so early calls find valid pointers.
 */
#include "core/hooks.h"

namespace {
void Nothing() {}
const char* NoName() { return ""; }
}  // namespace

constinit AppHooks appHooks = {Nothing, Nothing, Nothing, NoName};
