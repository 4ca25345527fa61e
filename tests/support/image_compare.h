// Comparing pictures with ImageMagick's compare, as the screenshot tests
// judge what a person would see.
#pragma once

#include "tests/support/run_tool.h"

#include <cstdlib>
#include <string>

namespace testing_support {

// Pixels of picture a that differ from picture b by more than a small
// colour distance (compare prints the count); -1 when there is no count.
// Either name may carry an ImageMagick region, e.g. "shot.png[240x294+0+26]".
inline long differing_pixels(const std::string& a, const std::string& b) {
    const auto r = run_tool({"compare", "-metric", "AE", "-fuzz", "6%", a, b, "null:"});
    char* end = nullptr;
    const double count = std::strtod(r.out.c_str(), &end);
    return end == r.out.c_str() ? -1 : long(count);
}

}  // namespace testing_support
