// The base package's interface table, for callers inside this project that
// need it without loading the package (the fuzz targets).
#pragma once

#include "../module/pixolt.h"

namespace pixolt {

const PixoltStubs &pixoltBaseTable();

}  // namespace pixolt
